#pragma once
// The list row: leading mark, title, subtitle, chips line, trailing mark and
// a chevron when it opens something.
#include "ui/kit/tappable.h"
#include "ui/kit/text_style.h"

#include <optional>

class ZdText;
class ZdIcon;

struct RowOptions {
    std::optional<QString> subtitle = {}; // given (even empty): the row is 64 high
    ColorFn subtitleColor = {}; // else muted
    QWidget *leading = nullptr;
    QWidget *trailing = nullptr;
    std::function<void()> onTap = {};
    std::optional<bool> chevron = {}; // absent: shown when tappable and no trailing
    ColorFn titleColor = {}; // else ink
    std::optional<int> titleWeight = {}; // else 400
    bool selected = false;
    QWidget *chips = nullptr;
    QString record = {}; // the record the row stands for (ViewState::markRecord)
};

class ZdRow : public ZdTappable {
    Q_OBJECT
public:
    static constexpr int kTitleLines = 3, kSubtitleLines = 3;
    explicit ZdRow(const QString &title, RowOptions options = {}, QWidget *parent = nullptr);

    bool showsChevron() const { return chevron_ != nullptr; }
    bool showsSubtitle() const { return subtitle_ != nullptr; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ZdText *subtitle_ = nullptr;
    ZdIcon *chevron_ = nullptr;
    bool selected_ = false;
};
