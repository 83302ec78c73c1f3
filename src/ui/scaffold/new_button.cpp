/*
 * Paints a create button by hand: soft shadow, rounded face, plus glyph and label. A click runs
 * the stored callback, if there is one. sizeHint and paintEvent share their measures by number
 * only, so a change to one needs the other checked.
 */
#include "ui/scaffold/new_button.h"

#include "core/fixed_colors.h"
#include "ui/scaffold/screen_style.h"

#include <QFontMetrics>
#include <QPainter>

using screen_style::Glyph;

NewButton::NewButton(const QString &label, std::function<void()> onPressed, QWidget *parent)
    : QPushButton(parent), label_(label), onPressed_(std::move(onPressed)) {
    setText(label);
    setAccessibleName(label);
    setFont(screen_style::font(16, 600));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        if (onPressed_) onPressed_();
    });
}

QSize NewButton::sizeHint() const {
    const int text = QFontMetrics(font()).horizontalAdvance(label_);
    // A label 60 wide asks for 128 by 56. Painting uses 66 beside the text, so the label has 2 to
    // spare.
    return {16 + 24 + 8 + text + 20, 56};
}

void NewButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &c = screen_style::colors(this);
    // A soft shadow under the floating button.
    for (int i = 4; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(fixedColors::shadow(10));
        p.drawRoundedRect(QRectF(rect()).adjusted(4 - i, 6 - i, -(4 - i), 0), 16 + i, 16 + i);
    }
    // The inset leaves the shadow its room, most of it below: 56 high gives a face of 48.
    const QRectF face = QRectF(rect()).adjusted(4, 2, -4, -6);
    p.setBrush(isDown() ? c.inverse.lighter(120) : c.inverse);
    p.drawRoundedRect(face, 16, 16);
    screen_style::paintGlyph(p, Glyph::plus, QRectF(face.left() + 14, face.center().y() - 11, 22, 22), c.onInverse,
                             2.2);
    p.setPen(c.onInverse);
    p.setFont(font());
    p.drawText(face.adjusted(14 + 22 + 8, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft, label_);
}
