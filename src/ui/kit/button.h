#pragma once
// The app's button in one of the Btn looks, with icon and busy state.
#include "ui/kit/fade_color.h"
#include "ui/kit/tappable.h"

#include <optional>

enum class Btn { primary, grey, outline, text, danger, dangerFill };

class QFontMetricsF;
class Spinner;

class ZdButton : public ZdTappable {
    Q_OBJECT
public:
    // No action means disabled.
    ZdButton(const QString &label, std::function<void()> action = {}, Btn look = Btn::primary, const QString &icon = {},
             QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return text(); }
    void setAction(std::function<void()> action);
    void setLook(Btn look);
    Btn look() const { return look_; }
    void setIcon(const QString &icon);
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    // A fixed height; none gives 44 on wide windows, else 52 for primary and
    // dangerFill and 48 for the other looks.
    void setFixedButtonHeight(std::optional<qreal> height);

    bool disabledLook() const { return !action_ || busy_; }
    int buttonHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *) override;
    bool event(QEvent *) override;

private:
    struct Colors {
        QColor face, label, border;
        qreal borderWidth = 0;
    };
    Colors colors() const;
    QFont labelFont() const;
    void refresh();
    void placeSpinner();
    qreal leadWidth() const;
    QString shownText(const QFontMetricsF &fm) const;
    qreal contentLeft(const QFontMetricsF &fm, const QString &shown) const;
    qreal labelAdvance(const QFont &font) const;

    std::function<void()> action_;
    Btn look_;
    QString icon_;
    bool busy_ = false;
    std::optional<qreal> height_;
    Spinner *spinner_ = nullptr;
    QColor spinnerInk_;
    FadeColor face_, labelColor_, border_;
    int lastHeight_ = -1;
    // The label's measured width, kept: layouts ask for the size hint often.
    mutable QString advanceText_;
    mutable QFont advanceFont_;
    mutable qreal advance_ = -1;
    mutable int advanceGeneration_ = -1;
};
