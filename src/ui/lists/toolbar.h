#pragma once
// The filter row above a list: filters in a row that wraps as needed, and
// the pill that shows one filter's label and chosen value.
#include "ui/kit/tappable.h"

#include <QList>
#include <QWidget>

class ZdText;

class Toolbar : public QWidget {
    Q_OBJECT
public:
    explicit Toolbar(QList<QWidget *> filters, QWidget *parent = nullptr);
    const QList<QWidget *> &filters() const { return filters_; }

private:
    QList<QWidget *> filters_;
};

// A pill 36 high: the label in muted, 6 px, the value, 2 px, a chevron.
// A tap opens the choice.
class DropFilter : public ZdTappable {
    Q_OBJECT
public:
    static constexpr int pillHeight = 36;
    DropFilter(const QString &label, const QString &value, std::function<void()> onTap, QWidget *parent = nullptr);

    ZdText *labelText() const { return label_; }
    ZdText *valueText() const { return value_; }
    QWidget *chevron() const { return chevron_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ZdText *label_;
    ZdText *value_;
    QWidget *chevron_;
};
