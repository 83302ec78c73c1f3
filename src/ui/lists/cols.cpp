/*
 * Places child widgets by hand, without a QLayout. The total width picks a mode, the mode turns
 * the specs into columns with rounded edges, and both the height calculation and the placing walk
 * those same columns. Nothing is cached: each resize or layout request computes the columns again,
 * so the reported height and the positions come from one rule.
 */
#include "ui/lists/cols.h"
#include "ui/kit/layout.h"

#include <QEvent>
#include <algorithm>
#include <cmath>

Cols::Cols(QList<ColSpec> columns, qreal gap, qreal minFlex, QWidget *parent)
    : QWidget(parent), colSpecs_(std::move(columns)), gap_(gap), minFlex_(minFlex) {
    for (ColSpec &s : colSpecs_) {
        s.children.removeAll(nullptr);
        for (QWidget *c : std::as_const(s.children)) {
            // Read before setParent, which hides the widget. A widget that was just not shown yet
            // also counts as hidden, so only an explicit hide is kept; the others are shown.
            const bool keepHidden = c->isHidden() && c->testAttribute(Qt::WA_WState_ExplicitShowHide);
            c->setParent(this);
            if (!keepHidden) c->show();
        }
    }
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// The least width for one row: a fixed 320 and one flexible column with gap 24 and minFlex 300
// need 320 + 300 + 24 = 644.
qreal Cols::need() const {
    qreal sum = 0;
    for (const ColSpec &s : colSpecs_) sum += s.width ? *s.width : minFlex_;
    return sum + gap_ * qMax<qsizetype>(0, colSpecs_.size() - 1);
}

Cols::Mode Cols::modeFor(int width) const {
    if (width >= need()) return Mode::row;
    qsizetype fixed = 0, flexible = 0;
    qreal widest = 0;
    for (const ColSpec &s : colSpecs_) {
        if (s.width) {
            ++fixed;
            widest = std::max(widest, *s.width);
        } else {
            ++flexible;
        }
    }
    // Each flexible column brings one gap, the last one standing before the stack. With fixed 320
    // and 280, one flexible, gap 24 and minFlex 300, a row needs 948, this mode 320 + 324 = 644,
    // and anything narrower becomes one column.
    if (flexible >= 1 && fixed >= 2 && width >= widest + (gap_ + minFlex_) * flexible) return Mode::flexFirst;
    return Mode::column;
}

QList<Cols::Column> Cols::columnsFor(int width) const {
    QList<Column> out;
    if (colSpecs_.isEmpty()) return out;
    // Edges are rounded from exact positions, so the widths add up to the whole.
    qreal x = 0;
    // Two shares of 100.5 with gap 24 give 0 to 101 and 125 to 225: widths 101 and 100, together
    // with the gap exactly 225.
    auto place = [&](qreal w, qreal gap, QList<QWidget *> children) {
        Column c;
        c.x = qRound(x);
        c.width = qMax(0, qRound(x + w) - c.x);
        c.gap = gap;
        c.children = std::move(children);
        out.append(c);
        x += w + gap_;
    };

    qsizetype flexible = 0;
    qreal fixedSum = 0, widest = 0;
    for (const ColSpec &s : colSpecs_) {
        if (s.width) {
            fixedSum += *s.width;
            widest = std::max(widest, *s.width);
        } else {
            ++flexible;
        }
    }

    switch (modeFor(width)) {
    case Mode::row: {
        const qreal share = flexible ? qMax<qreal>(0, width - fixedSum - gap_ * (colSpecs_.size() - 1)) / flexible : 0;
        for (const ColSpec &s : colSpecs_) place(s.width ? *s.width : share, s.gap, s.children);
        break;
    }
    case Mode::flexFirst: {
        // The mode guarantees at least one flexible column, so the division needs no check for
        // zero.
        const qreal share = qMax<qreal>(0, width - widest - gap_ * flexible) / flexible;
        for (const ColSpec &s : colSpecs_)
            if (!s.width) place(share, s.gap, s.children);
        QList<QWidget *> stacked;
        qreal stackGap = 0;
        bool first = true;
        for (const ColSpec &s : colSpecs_) {
            if (!s.width) continue;
            // The stack has one gap for all its children, taken from the first fixed column.
            if (first) stackGap = s.gap;
            first = false;
            stacked += s.children;
        }
        place(widest, stackGap, stacked);
        break;
    }
    case Mode::column: {
        QList<QWidget *> all;
        for (const ColSpec &s : colSpecs_) all += s.children;
        place(width, colSpecs_.first().gap, all);
        break;
    }
    }
    return out;
}

int Cols::heightOf(const QWidget *w, int width) { return heightAtWidth(w, width); }

// Hidden children take neither height nor gap. arrange() skips them the same way; the two must
// stay in step or children would overrun the reported height.
int Cols::columnHeight(const Column &c) {
    qreal y = 0;
    bool any = false;
    for (const QWidget *w : c.children) {
        if (w->isHidden()) continue;
        if (any) y += c.gap;
        y += heightOf(w, c.width);
        any = true;
    }
    return qRound(y);
}

int Cols::heightForWidth(int width) const {
    int h = 0;
    for (const Column &c : columnsFor(width)) h = std::max(h, columnHeight(c));
    return h;
}

QSize Cols::sizeHint() const {
    // Rounded up, since a width even slightly below need() would leave row mode and give the
    // height of another arrangement.
    const int w = int(std::ceil(need()));
    return {w, heightForWidth(w)};
}

// Lets a parent layout shrink this below need(), which is what brings in the narrower modes.
QSize Cols::minimumSizeHint() const { return {0, 0}; }

void Cols::resizeEvent(QResizeEvent *) { arrange(); }

bool Cols::event(QEvent *e) {
    // A child's size changed: the height and the placing follow.
    if (e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // Placed at once as well: if the parent leaves the size unchanged, no resize event comes
        // to do it.
        arrange();
    }
    return QWidget::event(e);
}

void Cols::arrange() {
    for (const Column &c : columnsFor(width())) {
        qreal y = 0;
        bool any = false;
        for (QWidget *w : c.children) {
            if (w->isHidden()) continue;
            if (any) y += c.gap;
            const int h = heightOf(w, c.width);
            w->setGeometry(c.x, qRound(y), c.width, h);
            y += h;
            any = true;
        }
    }
}
