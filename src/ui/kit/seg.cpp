/*
 * Builds a strip of pills inside a scroll area whose scroll bars are hidden. The chosen pill is
 * settled at construction by comparing values; a tap only reports its value through pick. The
 * height follows the window's width class: refresh() puts the same height on the pills and on the
 * control, at construction and from the followWide callback.
 */
#include "ui/kit/seg.h"

#include "ui/kit/wide.h"

#include <QHBoxLayout>
#include <QScrollBar>

Seg::Seg(const QList<PillItem> &items, const QString &chosen, std::function<void(const QString &)> pick,
         QWidget *parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    auto *strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const PillItem &item : items) {
        const QString value = item.value;
        auto *seg = new Pill(item.label, value == chosen, Pill::Look::segment, [pick, value] {
            if (pick) pick(value);
        });
        segments_ << seg;
        row->addWidget(seg);
        row->addSpacing(8); // after every segment, the last one included
    }
    row->addStretch(1);
    setWidget(strip);
    followWide(this, [this] { refresh(); });
    refresh();
}

int Seg::segmentHeight() const { return isWideWindow(this) ? 36 : 44; }

// Pills and control must change together: a control left at 36 px would cut off pills of 44.
void Seg::refresh() {
    const int h = segmentHeight();
    for (Pill *s : segments_) s->setPillHeight(h);
    setFixedHeight(h);
    updateGeometry();
}

// The base class may ask for a hint before setWidget has run, hence the check for a strip.
QSize Seg::sizeHint() const { return {widget() ? widget()->sizeHint().width() : 0, segmentHeight()}; }

// Zero width lets a layout squeeze the control below the width of its segments, which then scroll.
QSize Seg::minimumSizeHint() const { return {0, segmentHeight()}; }
