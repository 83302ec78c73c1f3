/*
 * Breaks items into lines in one routine, arrange(), which setGeometry() runs to move the items
 * and heightForWidth() runs without moving them, just to learn the height. Both share the same
 * line breaks, so the height reported matches the placement at that width. The layout owns its
 * items until takeAt() hands them out, and empty items take no room in sizes or lines.
 */
#include "ui/kit/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int hGap, int vGap) : QLayout(parent), hGap_(hGap), vGap_(vGap) {
    setContentsMargins(0, 0, 0, 0);
}

// takeAt(0) returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : items_)
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    int w = 0, h = 0;
    for (const QLayoutItem *item : items_) {
        if (item->isEmpty()) continue;
        // The preferred width is one unwrapped line, with gaps only between items: widths 30 and
        // 50 with a gap of 8 give 88.
        if (w > 0) w += hGap_;
        w += item->sizeHint().width();
        h = qMax(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const {
    const QRect r = rect.marginsRemoved(contentsMargins());
    const int width = qMax(1, r.width());
    int y = r.y();
    struct Placed {
        QLayoutItem *item;
        int w, h;
    };
    QList<Placed> line;
    int lineWidth = 0, lineHeight = 0;
    auto flush = [&] {
        if (apply) {
            int x = r.x();
            for (const Placed &pl : line) {
                pl.item->setGeometry(QRect(x, y + (lineHeight - pl.h) / 2, pl.w, pl.h));
                x += pl.w + hGap_;
            }
        }
        y += lineHeight;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem *item : items_) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        // At width 100 with a gap of 8, two items of 40 fill 88; a third would need 136, so it
        // starts a new line.
        if (!line.isEmpty() && lineWidth + hGap_ + s.width() > width) {
            flush();
            y += vGap_;
        }
        // Only an item that starts a line can be too wide for it.
        const int w = qMin(s.width(), width);
        const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : s.height();
        lineWidth = line.isEmpty() ? w : lineWidth + hGap_ + w;
        lineHeight = qMax(lineHeight, h);
        line.append({item, w, h});
    }
    if (!line.isEmpty()) flush();
    // y began below the top margin, so the difference already counts it and only the bottom one is
    // added.
    return y - rect.y() + contentsMargins().bottom();
}
