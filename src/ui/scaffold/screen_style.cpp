/*
 * Draws the scaffold's small parts in the colours of the theme around each widget. IconButton,
 * ElideLabel and Band look their colours up on every paint, so a theme change needs only a repaint
 * and no stored colour can go stale. Widgets that Qt paints itself read a palette instead, so
 * followRole attaches a RoleTint that writes the role's colour into that palette when certain
 * events arrive. Glyphs are vector strokes laid out as fractions of a box, so they scale to any
 * size.
 */
#include "ui/scaffold/screen_style.h"

#include "ui/scaffold/fonts.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace screen_style {

const ZdColors &colors(const QWidget *widget) { return ZdContext::c(widget); }

QFont font(qreal pixelSize, int weight) { return zdFont(pixelSize, weight); }

IconButton::IconButton(Glyph glyph, const QString &tooltip, QWidget *parent) : QAbstractButton(parent), glyph_(glyph) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button but a click does not focus it, so pressing it leaves the focus in a
    // text field where it was.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(40, 40);
}

void IconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &c = colors(this);
    // The disc sits two pixels inside the widget, 36 across in a 40 pixel button, so its
    // antialiased edge is not clipped.
    if (underMouse() || (hasFocus() && keyboardFocus_) || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.fill);
        p.drawEllipse(rect().adjusted(2, 2, -2, -2));
    }
    const QColor ink = pick_ ? pick_(c) : c.ink;
    // The 20 pixel glyph is centred: in a 40 pixel button it starts at (40 - 20) / 2 = 10.
    const qreal s = 20;
    paintGlyph(p, glyph_, QRectF((width() - s) / 2, (height() - s) / 2, s, s), isEnabled() ? ink : c.disabled);
}

// Only focus that came from the keyboard is shown: a window that opens hands
// its first button focus, and that must not look hovered.
void IconButton::focusInEvent(QFocusEvent *e) {
    // Decided on each focus change, because hasFocus() in paintEvent cannot tell how the focus
    // came.
    keyboardFocus_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
                     e->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(e);
    update();
}

void IconButton::focusOutEvent(QFocusEvent *e) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(e);
    update();
}

void paintGlyph(QPainter &p, Glyph glyph, const QRectF &b, const QColor &color, qreal stroke) {
    p.save();
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal x = b.x(), y = b.y(), w = b.width(), h = b.height();
    switch (glyph) {
    case Glyph::close:
        p.drawLine(QPointF(x + w * 0.22, y + h * 0.22), QPointF(x + w * 0.78, y + h * 0.78));
        p.drawLine(QPointF(x + w * 0.78, y + h * 0.22), QPointF(x + w * 0.22, y + h * 0.78));
        break;
    case Glyph::menu:
        for (qreal f : {0.25, 0.5, 0.75})
            p.drawLine(QPointF(x + w * 0.15, y + h * f), QPointF(x + w * 0.85, y + h * f));
        break;
    case Glyph::back:
        p.drawLine(QPointF(x + w * 0.18, y + h * 0.5), QPointF(x + w * 0.82, y + h * 0.5));
        p.drawPolyline(QPolygonF({QPointF(x + w * 0.48, y + h * 0.2), QPointF(x + w * 0.18, y + h * 0.5),
                                  QPointF(x + w * 0.48, y + h * 0.8)}));
        break;
    case Glyph::plus:
        p.drawLine(QPointF(x + w * 0.5, y + h * 0.2), QPointF(x + w * 0.5, y + h * 0.8));
        p.drawLine(QPointF(x + w * 0.2, y + h * 0.5), QPointF(x + w * 0.8, y + h * 0.5));
        break;
    case Glyph::search:
        // The lens has its centre at 0.4 and radius 0.25, so its rim crosses the diagonal at about
        // 0.4 + 0.25 * 0.707 = 0.577. The handle starts at 0.57 to join it without a gap.
        p.drawEllipse(QRectF(x + w * 0.15, y + h * 0.15, w * 0.5, h * 0.5));
        p.drawLine(QPointF(x + w * 0.57, y + h * 0.57), QPointF(x + w * 0.85, y + h * 0.85));
        break;
    case Glyph::check:
        p.drawPolyline(QPolygonF({QPointF(x + w * 0.18, y + h * 0.52), QPointF(x + w * 0.42, y + h * 0.75),
                                  QPointF(x + w * 0.84, y + h * 0.28)}));
        break;
    }
    p.restore();
}

ElideLabel::ElideLabel(const QString &text, QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Ignored lets a layout squeeze the label below its text width, which is what makes the
    // ellipsis appear; with Preferred a long title would push its neighbours instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElideLabel::setFullText(const QString &text) {
    full_ = text;
    QLabel::setText(text); // kept for accessibility and tests; painting cuts it
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize ElideLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

// Measured on the full text, never the cut one, so the hint does not shrink with the widget. The
// two spare pixels keep rounding from eliding a text that just fits.
QSize ElideLabel::sizeHint() const { return {fontMetrics().horizontalAdvance(full_) + 2, fontMetrics().height()}; }

void ElideLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ZdColors &c = colors(this);
    p.setPen(role_ ? role_(c) : c.ink);
    // Inside the class font() is the widget's own font, the same one the size hints and the
    // elision measure with, and not the namespace's helper.
    p.setFont(font());
    const QString cut = fontMetrics().elidedText(full_, Qt::ElideRight, qMax(0, width()));
    p.drawText(rect(), int(Qt::AlignLeft | Qt::AlignVCenter), cut);
}

namespace {
// An event filter owned by the widget it tints, so it goes when the widget goes. It returns false
// for each event, leaving the widget's own handling untouched.
class RoleTint : public QObject {
public:
    RoleTint(QWidget *w, std::function<QColor(const ZdColors &)> role) : QObject(w), role_(std::move(role)) {
        w->installEventFilter(this);
        apply(w);
    }
    bool eventFilter(QObject *o, QEvent *e) override {
        switch (e->type()) {
        case QEvent::Show:
        // A new parent can lie in another theme scope, so the role may now give a different
        // colour.
        case QEvent::ParentChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::StyleChange: apply(static_cast<QWidget *>(o)); break;
        default: break;
        }
        return false;
    }
    void apply(QWidget *w) {
        const QColor c = role_(colors(w));
        QPalette pal = w->palette();
        // Skips the palette write, and the change events it would send, when both roles already
        // have the colour.
        if (pal.color(QPalette::WindowText) == c && pal.color(QPalette::Text) == c) return;
        // Without a colour group this sets active, inactive and disabled alike, so disabled text
        // takes the role's colour too.
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::Text, c);
        w->setPalette(pal);
    }

private:
    std::function<QColor(const ZdColors &)> role_;
};
} // namespace

// The role is called at once from the constructor, so it must be callable and anything it captures
// must live as long as the widget.
void followRole(QWidget *widget, std::function<QColor(const ZdColors &)> role) {
    new RoleTint(widget, std::move(role));
}

Band::Band(std::function<QColor(const ZdColors &)> fill, bool topLine, bool bottomLine, QWidget *parent)
    : QWidget(parent), fill_(std::move(fill)), top_(topLine), bottom_(bottomLine) {}

void Band::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ZdColors &c = colors(this);
    // The fill goes first so that the lines stay on top; an empty fill leaves just the lines. In a
    // band 48 pixels high the bottom line is at y = 47.
    if (fill_) p.fillRect(rect(), fill_(c));
    if (top_) p.fillRect(QRect(0, 0, width(), 1), c.line);
    if (bottom_) p.fillRect(QRect(0, height() - 1, width(), 1), c.line);
}

} // namespace screen_style
