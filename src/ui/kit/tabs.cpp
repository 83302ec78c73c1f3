/*
 * Draws tab labels with an underline and lines them up in a row. A tap only passes the tab's index
 * to onPick; the underline moves when the owner calls setSelected(), which updates every button.
 * Sizes are measured in the semibold font whichever font is painted, so a change of selection
 * leaves the layout alone.
 */
#include "ui/kit/tabs.h"

#include "ui/scaffold/fonts.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace {
QFont tabFont(bool selected) { return zdFont(14, selected ? 600 : 500); }
} // namespace

TabButton::TabButton(const QString &label, std::function<void()> onTap, QWidget *parent) : ZdTappable(parent) {
    setText(label);
    setAccessibleName(label);
    radius_ = 6;
    setOnTap(std::move(onTap));
    // Filling the row's height puts each underline on the row's bottom edge.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

QSize TabButton::sizeHint() const {
    // The wider, semibold form, so selecting never moves the row.
    const QFontMetricsF fm(tabFont(true));
    // A label 60.3 px wide asks for 61 + 24 = 85; the minimum below leaves it 61 + 8 = 69.
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 24, 44};
}

QSize TabButton::minimumSizeHint() const {
    const QFontMetricsF fm(tabFont(true));
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 8, 36};
}

void TabButton::paintFace(QPainter &p) {
    const ZdColors &z = zdc(this);
    const bool on = selected();
    p.setFont(tabFont(on));
    p.setPen(on ? z.ink : z.muted);
    // The bottom 3 px are kept for the underline in both states, so the label doesn't shift when
    // selected.
    p.drawText(QRectF(0, 0, width(), height() - 3), Qt::AlignCenter, text());
    if (on) {
        const QFontMetricsF fm(tabFont(true));
        // The underline reaches 4 px past the label on each side, but no further than the button
        // itself.
        const qreal w = qMin<qreal>(width(), std::ceil(fm.horizontalAdvance(text())) + 8);
        p.fillRect(QRectF((width() - w) / 2, height() - 3, w, 3), z.ink);
    }
}

TabRow::TabRow(const QStringList &labels, int selected, std::function<void(int)> onPick, bool fill, QWidget *parent)
    : QWidget(parent), fill_(fill) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(fill ? 4 : 20, 0, fill ? 4 : 12, 0);
    row->setSpacing(fill ? 0 : 8);
    for (int i = 0; i < labels.size(); ++i) {
        auto *b = new TabButton(
            labels[i],
            [onPick, i] {
                if (onPick) onPick(i);
            },
            this);
        buttons_.append(b);
        row->addWidget(b, fill ? 1 : 0);
    }
    // Takes the spare width after the tabs, so that widgets added later by addTrailing() end up at
    // the far side.
    if (!fill) row->addStretch(1);
    setSelected(selected);
}

// An index outside the list, such as -1, leaves no tab selected. Buttons whose state is unchanged
// ignore the call.
void TabRow::setSelected(int index) {
    selected_ = index;
    for (int i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == index);
}

void TabRow::addTrailing(QWidget *widget) {
    if (auto *row = qobject_cast<QHBoxLayout *>(layout())) row->addWidget(widget, 0, Qt::AlignVCenter);
}
