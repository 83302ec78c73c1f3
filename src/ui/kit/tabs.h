#pragma once
// Tabs of a page: one tab button (label with a 3 px underline when selected,
// announced as a button with its selected state) and a row of them.
#include "ui/kit/tappable.h"

#include <QList>
#include <QStringList>
#include <functional>

class TabButton : public ZdTappable {
    Q_OBJECT
public:
    TabButton(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);
    QString label() const { return text(); }
    bool selected() const { return selectedState(); }
    void setSelected(bool selected) { setSelectedState(selected); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter &p) override;
};

// The row of tab buttons. With `fill` the buttons share the width equally
// (the phone's strip under the title); else each is as wide as its label.
class TabRow : public QWidget {
    Q_OBJECT
public:
    TabRow(const QStringList &labels, int selected, std::function<void(int)> onPick, bool fill,
           QWidget *parent = nullptr);
    void setSelected(int index);
    int selected() const { return selected_; }
    const QList<TabButton *> &buttons() const { return buttons_; }
    // Where a trailing widget goes (after a stretch), for the wide band.
    void addTrailing(QWidget *widget);

private:
    QList<TabButton *> buttons_;
    int selected_ = -1;
    bool fill_;
};
