/*
 * Draws rounded selectable buttons and lays out a labelled group of them. A tap only reports the
 * value through pick: a pill's chosen state is set in its constructor and has no setter, so a new
 * choice is shown by building the pills again.
 */
#include "ui/kit/pills.h"

#include "ui/scaffold/fonts.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

Pill::Pill(const QString &label, bool chosen, Look look, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent), chosen_(chosen), look_(look), height_(look == Look::pill ? 46 : 44), face_(this),
      border_(this), ink_(this) {
    setText(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(height_);
    radius_ = height_ / 2.0;
    setSelectedState(chosen);
    setOnTap(std::move(onTap));
}

void Pill::setPillHeight(int h) {
    height_ = h;
    radius_ = h / 2.0;
    setFixedHeight(h);
    // sizeHint returns height_, so the layout has to ask for it again.
    updateGeometry();
}

QFont Pill::font() const { return look_ == Look::pill ? zdFont(15, 600) : zdFont(14, 600); }

QSize Pill::sizeHint() const {
    const int pad = look_ == Look::pill ? 18 : 14;
    // Rounds the text width up so that it is not cut: an advance of 41.3 in the pill look gives 36
    // + 42 = 78.
    return {2 * pad + int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))), height_};
}

void Pill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = ZdContext::c(this);
    QColor face, border, ink;
    qreal bw;
    if (look_ == Look::pill) {
        face = chosen_ ? z.primary : z.surface;
        border = chosen_ ? z.primary : z.outline;
        ink = chosen_ ? z.onPrimary : z.ink;
        bw = 1.5;
    } else {
        face = chosen_ ? z.inverse : z.surface;
        border = chosen_ ? z.inverse : z.line;
        ink = chosen_ ? z.onInverse : z.ink;
        bw = 1;
    }
    // The colours chosen above are targets; what each FadeColor returns for its target is what
    // gets painted.
    face = face_.at(face);
    border = border_.at(border);
    ink = ink_.at(ink);
    QPainterPath shape;
    // A stroke is centred on its path, so half the width is taken off each side: 1.5 insets by
    // 0.75 and the border stays inside the widget.
    const qreal in = bw / 2;
    const QRectF r = QRectF(rect()).adjusted(in, in, -in, -in);
    shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(shape, face);
    p.strokePath(shape, QPen(border, bw));
    // Set from the real height before paintStates draws over the face.
    radius_ = height() / 2.0;
    paintStates(p, ink);
    p.setFont(font());
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, text());
}

Pills::Pills(const QString &label, const QList<PillItem> &items, const QSet<QString> &chosen,
             std::function<void(const QString &)> pick, QWidget *parent)
    : QWidget(parent) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZdText(label, ts({}, 23, 16, 600), this));
    col->addSpacing(8);
    auto *wrap = new QWidget(this);
    auto *flow = new FlowLayout(wrap, 8, 8);
    for (const PillItem &item : items) {
        const QString value = item.value;
        // Each pill keeps its own copy of pick and of its value, since both are used long after
        // this constructor returns.
        auto *pill = new Pill(item.label, chosen.contains(value), Pill::Look::pill, [pick, value] {
            if (pick) pick(value);
        });
        pills_ << pill;
        flow->addWidget(pill);
    }
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the column that the height of wrap depends on the width it gets.
    sp.setHeightForWidth(true);
    wrap->setSizePolicy(sp);
    col->addWidget(wrap);
    setAccessibleName(label);
}
