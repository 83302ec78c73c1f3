#pragma once
#include <QLayout>
#include <QLayoutItem>
#include <QList>
#include <QSize>

// A column of widgets at their heights for the width, one under the other.
// Unlike a box layout it never squeezes: while the list box still has its old
// height (the scroll area grows it a moment later), a box layout would shrink
// every message to fit and then grow them back, laying out the whole
// conversation twice for one new page. Here what is unchanged only moves.
// With `bottom`, room to spare goes above, so a short conversation stands at
// the bottom.
class MessageColumn : public QLayout {
public:
    explicit MessageColumn(QWidget *parent, bool bottom = false) : QLayout(parent), bottom_(bottom) {}
    ~MessageColumn() override {
        while (QLayoutItem *item = takeAt(0)) delete item;
    }

    void insertWidget(int index, QWidget *widget) {
        addChildWidget(widget);
        items_.insert(qBound(0, index, int(items_.size())), new QWidgetItemV2(widget));
        invalidate();
    }
    void addItem(QLayoutItem *item) override {
        items_.append(item);
        invalidate();
    }
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override {
        if (index < 0 || index >= items_.size()) return nullptr;
        QLayoutItem *item = items_.takeAt(index);
        invalidate();
        return item;
    }
    int indexOf(const QWidget *widget) const override {
        for (int i = 0; i < items_.size(); ++i)
            if (items_.at(i)->widget() == widget) return i;
        return -1;
    }

    void invalidate() override {
        hint_ = min_ = QSize();
        hfwWidth_ = -1;
        QLayout::invalidate();
    }
    Qt::Orientations expandingDirections() const override { return bottom_ ? Qt::Vertical : Qt::Orientations(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        if (width != hfwWidth_) {
            const QMargins m = contentsMargins();
            const int inner = width - m.left() - m.right();
            int h = m.top() + m.bottom();
            for (QLayoutItem *item : items_)
                if (!item->isEmpty()) h += heightOf(item, inner);
            hfwWidth_ = width;
            hfw_ = h;
        }
        return hfw_;
    }
    QSize sizeHint() const override {
        if (!hint_.isValid()) hint_ = total([](QLayoutItem *item) { return item->sizeHint(); });
        return hint_;
    }
    QSize minimumSize() const override {
        if (!min_.isValid()) min_ = total([](QLayoutItem *item) { return item->minimumSize(); });
        return min_;
    }
    void setGeometry(const QRect &rect) override {
        QLayout::setGeometry(rect);
        const QRect r = rect.marginsRemoved(contentsMargins());
        int y = r.top();
        if (bottom_)
            y += qMax(0, r.height() -
                             (heightForWidth(rect.width()) - contentsMargins().top() - contentsMargins().bottom()));
        for (QLayoutItem *item : std::as_const(items_)) {
            if (item->isEmpty()) continue;
            const int h = heightOf(item, r.width());
            item->setGeometry(QRect(r.left(), y, r.width(), h));
            y += h;
        }
    }

private:
    static int heightOf(QLayoutItem *item, int width) {
        if (!item->hasHeightForWidth()) return item->sizeHint().height();
        const int w = qBound(item->minimumSize().width(), width, item->maximumSize().width());
        return qBound(item->minimumSize().height(), item->heightForWidth(w), item->maximumSize().height());
    }
    template <typename F> QSize total(F size) const {
        QSize s(0, 0);
        for (QLayoutItem *item : items_)
            if (!item->isEmpty()) {
                const QSize one = size(item);
                s = QSize(qMax(s.width(), one.width()), s.height() + one.height());
            }
        const QMargins m = contentsMargins();
        return s + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

    QList<QLayoutItem *> items_;
    bool bottom_;
    mutable QSize hint_, min_;
    mutable int hfwWidth_ = -1;
    mutable int hfw_ = 0;
};
