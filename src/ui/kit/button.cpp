/*
 * Draws a button in one of several looks and keeps its size, tap handler and spinner in step with
 * its state. A change of action, look, busy state or fixed height goes through refresh(), which
 * sets or clears the tap handler, shows or hides the spinner and applies the height. Painting and
 * spinner placement share shownText() and contentLeft(), so the spinner lands in the space left
 * before the text. paintEvent() also leaves the label colour it used in spinnerInk_, which the
 * spinner's colour callback returns.
 */
#include "ui/kit/button.h"

#include "core/fixed_colors.h"
#include "ui/scaffold/fonts.h"
#include "ui/kit/icon.h"
#include "ui/kit/spinner.h"
#include "ui/kit/wide.h"
#include "ui/scaffold/theme_apply.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr int kPad = 12;
constexpr int kSpinner = 18;
constexpr int kIcon = 20;
} // namespace

ZdButton::ZdButton(const QString &label, std::function<void()> action, Btn look, const QString &icon, QWidget *parent)
    : ZdTappable(parent), look_(look), icon_(icon), face_(this), labelColor_(this), border_(this) {
    setText(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    radius_ = 10;
    inertSwallows_ = true;
    // The spinner takes the label's colour as this button last painted it.
    spinner_ = new Spinner(
        kSpinner, 2.2, [this](const ZdColors &) { return spinnerInk_; }, this);
    spinner_->hide();
    followWide(this, [this] { refresh(); });
    // Comes last because refresh(), which it calls, needs spinner_ to exist.
    setAction(std::move(action));
}

void ZdButton::setLabel(const QString &label) {
    setText(label);
    // The content is centred, so a label of another width moves the spinner too.
    placeSpinner();
    updateGeometry();
    update();
}

void ZdButton::setAction(std::function<void()> action) {
    action_ = std::move(action);
    refresh();
}

void ZdButton::setLook(Btn look) {
    look_ = look;
    refresh();
}

void ZdButton::setIcon(const QString &icon) {
    icon_ = icon;
    update();
}

void ZdButton::setBusy(bool busy) {
    busy_ = busy;
    refresh();
}

void ZdButton::setFixedButtonHeight(std::optional<qreal> height) {
    height_ = height;
    refresh();
}

void ZdButton::refresh() {
    if (disabledLook())
        setOnTap({});
    else
        setOnTap([this] {
            // Runs a copy: the action may call setAction(), and replacing action_ during the call
            // would destroy the callable that is running.
            auto a = action_;
            a();
        });
    spinner_->setVisible(busy_);
    const int h = buttonHeight();
    if (h != lastHeight_) {
        lastHeight_ = h;
        setFixedHeight(h);
    }
    placeSpinner();
    updateGeometry();
    update();
}

int ZdButton::buttonHeight() const {
    // A fixed height wins over both the window and the look; 47.6 gives 48.
    if (height_) return int(std::lround(*height_));
    if (isWideWindow(this)) return 44;
    return look_ == Btn::primary || look_ == Btn::dangerFill ? 52 : 48;
}

QFont ZdButton::labelFont() const {
    const qreal size = isWideWindow(this) || look_ == Btn::text ? 15 : 16;
    return zdFont(size, look_ == Btn::text ? 500 : 600);
}

ZdButton::Colors ZdButton::colors() const {
    const ZdColors &z = ZdContext::c(this);
    const bool off = disabledLook();
    Colors c;
    switch (look_) {
    case Btn::primary:
        c.face = off ? z.disabled : z.primary;
        c.label = off ? z.onDisabled : z.onPrimary;
        c.border = c.face;
        break;
    case Btn::grey:
    case Btn::outline:
        c.face = z.surface;
        c.label = off ? z.muted : z.ink;
        c.border = off ? z.line : z.outline;
        c.borderWidth = 1.5;
        break;
    case Btn::text:
        c.face = Qt::transparent;
        c.label = z.muted;
        c.border = Qt::transparent;
        break;
    case Btn::danger:
        c.face = z.surface;
        c.label = z.danger;
        c.border = z.outline;
        c.borderWidth = 1.5;
        break;
    case Btn::dangerFill:
        c.face = fixedColors::dangerFill(z.isDark);
        c.label = fixedColors::onStrong();
        c.border = c.face;
        break;
    }
    return c;
}

qreal ZdButton::labelAdvance(const QFont &font) const {
    const int generation = fontsGeneration();
    // Measures again when the text, the font or the fonts' generation differs from the last
    // measurement; a negative advance means nothing was measured yet.
    if (advance_ < 0 || advanceGeneration_ != generation || advanceText_ != text() || advanceFont_ != font) {
        advance_ = QFontMetricsF(font).horizontalAdvance(text());
        advanceText_ = text();
        advanceFont_ = font;
        advanceGeneration_ = generation;
    }
    return advance_;
}

// A 61.3 px label with an icon gives 24 + 62 + 28 = 114 px, which leaves shownText() 62 px of
// room.
QSize ZdButton::sizeHint() const {
    // Measured as the label is painted (in fractions), so a button at its hint never elides.
    int w = 2 * kPad + qCeil(labelAdvance(labelFont()));
    if (busy_)
        w += kSpinner + 10;
    else if (!icon_.isEmpty())
        w += kIcon + 8;
    return {w, buttonHeight()};
}

// Ignores the label, so a layout may squeeze the button to 48 px wide; shownText() then elides
// what does not fit.
QSize ZdButton::minimumSizeHint() const { return {2 * kPad + 24, buttonHeight()}; }

void ZdButton::resizeEvent(QResizeEvent *) {
    placeSpinner();
    update();
}

qreal ZdButton::leadWidth() const {
    // The spinner's lead and the icon's are both 28 px, so the label of a button with an icon
    // stays in place when it turns busy.
    if (busy_) return kSpinner + 10;
    return icon_.isEmpty() ? 0 : kIcon + 8;
}

QString ZdButton::shownText(const QFontMetricsF &fm) const {
    const qreal room = qMax<qreal>(0, width() - 2 * kPad - leadWidth());
    if (labelAdvance(labelFont()) <= room) return text();
    return fm.elidedText(text(), Qt::ElideRight, room);
}

qreal ZdButton::contentLeft(const QFontMetricsF &fm, const QString &shown) const {
    const qreal content = leadWidth() + (shown == text() ? labelAdvance(labelFont()) : fm.horizontalAdvance(shown));
    // Centres lead and text between the pads: at 200 px wide, a 28 px lead and a 60 px label start
    // at 12 + (176 - 88) / 2 = 56. Content wider than the room starts at the pad.
    return kPad + qMax<qreal>(0, (width() - 2 * kPad - content) / 2);
}

// Placed here, never while painting: a move or a new colour asked for from
// paintEvent would paint the button again at once, and so on without end.
void ZdButton::placeSpinner() {
    if (!busy_) return;
    const QFontMetricsF fm(labelFont());
    spinner_->move(int(contentLeft(fm, shownText(fm))), int(height() / 2.0 - kSpinner / 2.0));
}

void ZdButton::changeEvent(QEvent *e) {
    ZdTappable::changeEvent(e);
    // A new parent can mean another window, and both height and font size depend on whether that
    // is wide.
    if (e->type() == QEvent::ParentChange) refresh();
}

bool ZdButton::event(QEvent *e) { return ZdTappable::event(e); }

void ZdButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors();
    const QColor face = face_.at(c.face);
    const QColor label = labelColor_.at(c.label);
    const QColor border = border_.at(c.border);

    QPainterPath shape;
    // The pen is centred on the path, so a 1.5 px border needs the path moved in by 0.75 px;
    // otherwise its outer half would be cut off at the widget's edge.
    const qreal inset = c.borderWidth / 2;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_ - inset, radius_ - inset);
    p.fillPath(shape, face);
    if (c.borderWidth > 0) p.strokePath(shape, QPen(border, c.borderWidth));
    p.save();
    p.setClipPath(shape);
    paintStates(p, label);
    p.restore();

    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const qreal lead = leadWidth();
    const QString shown = shownText(fm);
    const qreal x0 = contentLeft(fm, shown);
    const qreal cy = height() / 2.0;
    if (busy_) {
        spinnerInk_ = label; // the spinner, a child, paints after this
    } else if (!icon_.isEmpty()) {
        paintIcon(p, QRectF(x0, cy - kIcon / 2.0, kIcon, kIcon), icon_, kIcon, label);
    }
    p.setFont(font);
    p.setPen(label);
    // drawText takes the baseline: at height 44 with ascent 12 and descent 4 it is 22 - 8 + 12 =
    // 26.
    p.drawText(QPointF(x0 + lead, cy - (fm.ascent() + fm.descent()) / 2 + fm.ascent()), shown);
}
