#include "ui/scaffold/presentations.h"
#include "ui/kit/layout.h"

#include "ui/kit/surface.h"
#include "ui/kit/toast.h"
#include "ui/scaffold/screen.h"
#include "ui/scaffold/screen_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace presentations {
namespace {
constexpr char kDurationScaleProperty[] = "zdDurationScale";
}
void setDurationScale(QWidget *window, double scale) {
    if (window) window->setProperty(kDurationScaleProperty, scale < 0 ? 0 : scale);
}
double durationScale(const QWidget *widget) {
    const QVariant scale = widget ? widget->window()->property(kDurationScaleProperty) : QVariant();
    return scale.isValid() ? scale.toDouble() : 1.0;
}
void applyMotion(QWidget *window, const MotionSettings &motion) {
    setDurationScale(window, motion.durationScale);
    SnackBar::setDuration(window, motion.snackBar);
}

void setFadeOpacity(QWidget *widget, qreal opacity) {
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (opacity < 1) {
        if (!fade) {
            fade = new QGraphicsOpacityEffect(widget);
            widget->setGraphicsEffect(fade);
        }
        fade->setOpacity(opacity);
    } else if (fade) {
        widget->setGraphicsEffect(nullptr);
    }
}

QPropertyAnimation *animateProgress(QObject *layer, qreal from, qreal to, int ms) {
    auto *anim = new QPropertyAnimation(layer, "progress", layer);
    anim->setDuration(ms);
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setEasingCurve(QEasingCurve::Linear);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

QPropertyAnimation *fadeIn(QWidget *layer, int ms) {
    const int scaled = int(ms * durationScale(layer));
    if (scaled <= 0) return nullptr;
    layer->setProperty("progress", 0.0);
    return animateProgress(layer, 0, 1, scaled);
}
} // namespace presentations

// ---------------------------------------------------------------- PageLayer

PageLayer::PageLayer(PaneScope *scope, QWidget *host) : QWidget(host), host_(host) {
    scope_ = scope;
    // The control that opened the route has the keys now: they go back to it.
    if (host) focusBefore_ = host->window()->focusWidget();
    if (host) host->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &PageLayer::followFocus);
}

// The children go after this body, and a focused one reports its going: by
// then this is no layer any more.
PageLayer::~PageLayer() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }

void PageLayer::followFocus(QWidget *old, QWidget *now) {
    if (now && (now == this || isAncestorOf(now))) {
        focusInside_ = true;
        return;
    }
    const bool wasInside = focusInside_;
    focusInside_ = false;
    if (!wasInside || leaving_ || !scope_ || !isVisible()) return;
    if (!now) {
        // Also when the window only lost its activation; it keeps its focus
        // widget then, which the check a turn later sees. `old` may be half
        // destroyed here and is not touched.
        QTimer::singleShot(0, this, &PageLayer::takeFocusIfLost);
        return;
    }
    // Tab or a click elsewhere leaves a visible control behind; a hidden one went.
    if (old && old->window() == window() && !old->isVisible()) setFocus(Qt::OtherFocusReason);
}

void PageLayer::takeFocusIfLost() {
    if (leaving_ || !scope_ || !isVisible()) return;
    if (!window()->focusWidget()) setFocus(Qt::OtherFocusReason);
}

void PageLayer::adopt(PaneScope *scope) {
    scope_ = scope;
    if (!scope) return;
    QWidget *holder = contentHolder();
    scope->setParent(holder);
    if (holder->layout()) holder->layout()->addWidget(scope);
    // In place now: its screen builds the chrome for this presentation, before
    // the layer measures it.
    Screen::rehost(scope);
    scope->show();
}

PaneScope *PageLayer::takeScope() {
    PaneScope *s = scope_;
    scope_ = nullptr;
    if (s) {
        s->hide();
        s->setParent(nullptr);
    }
    return s;
}

bool PageLayer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == host_ && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void PageLayer::place() {
    if (!host_) return;
    setGeometry(QRect(QPoint(offsetAt(progress_), 0), host_->size()));
    placeContent();
}

void PageLayer::setProgress(qreal p) {
    progress_ = qBound<qreal>(0, p, 1);
    if (fades()) {
        presentations::setFadeOpacity(this, progress_);
    }
    place();
}

void PageLayer::animateIn() {
    if (int(inMs() * presentations::durationScale(this)) <= 0) {
        setProgress(1);
        return;
    }
    anim_ = presentations::fadeIn(this, inMs());
}

void PageLayer::handFocusBack() {
    QWidget *focused = window()->focusWidget();
    if (focused && focused != this && !isAncestorOf(focused)) return;
    // An opener that is gone, hidden or busy leaves the keys with the window,
    // rather than with whatever comes next in its focus chain.
    if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled() && !isAncestorOf(focusBefore_))
        focusBefore_->setFocus(Qt::OtherFocusReason);
    else if (focused)
        window()->setFocus(Qt::OtherFocusReason);
}

void PageLayer::animateOut(std::function<void()> done) {
    handFocusBack();
    leaving_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (anim_) anim_->stop();
    const int ms = int(outMs() * presentations::durationScale(this) * progress_);
    if (ms <= 0) {
        if (done) done();
        return;
    }
    anim_ = presentations::animateProgress(this, progress_, 0, ms);
    connect(anim_, &QPropertyAnimation::finished, this, [done] {
        if (done) done();
    });
}

// ---------------------------------------------------------------- FullPage

FullPage::FullPage(PaneScope *scope, bool animated, QWidget *host) : PageLayer(scope, host), animated_(animated) {
    // It fills all of itself with an opaque colour, so what lies under it (the
    // window's background, a page below) is not drawn first. A fade sets an
    // effect, and Qt counts a widget with one as see-through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    adopt(scope);
    place();
}

int FullPage::offsetAt(qreal p) const {
    if (!animated_ || !host_) return 0;
    // The phone's page transition: a short way in from the right.
    return int(host_->width() * 0.12 * (1 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(p)));
}

void FullPage::placeContent() {}

void FullPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), screen_style::colors(this).page);
}

// ---------------------------------------------------------------- DialogPage

namespace {
// The dialog's surface: rounded, clipped to its corners.
class DialogBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(screen_style::colors(this).surface);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
    void resizeEvent(QResizeEvent *) override {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};
} // namespace

DialogPage::DialogPage(PaneScope *scope, int maxWidth, QWidget *host)
    : PageLayer(scope, host), maxWidth_(maxWidth), box_(new DialogBox(this)) {
    auto *lay = new QVBoxLayout(box_);
    lay->setContentsMargins(0, 0, 0, 0);
    adopt(scope);
    if (scope) scope->installEventFilter(this);
    place();
}

bool DialogPage::eventFilter(QObject *watched, QEvent *event) {
    // The screen's content changed its size: the box follows its height.
    if (watched == scope_ && event->type() == QEvent::LayoutRequest) placeContent();
    return PageLayer::eventFilter(watched, event);
}

QRect DialogPage::boxRect() const {
    const QSize room = host_ ? host_->size() : size();
    const int v = verticalMargin(room.height());
    const int availW = qMax(0, room.width() - 32);
    const int availH = qMax(0, room.height() - 2 * v);
    const int w = qMin(maxWidth_, availW);
    int want = availH;
    if (scope_) {
        want = heightAtWidth(scope_, w);
        if (want <= 0) want = scope_->sizeHint().height();
    }
    const int h = qMin(want, availH);
    return QRect(16 + (availW - w) / 2, v + (availH - h) / 2, w, h);
}

void DialogPage::placeContent() {
    const QRect r = boxRect();
    if (box_->geometry() != r) box_->setGeometry(r);
    update();
}

void DialogPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), barrier());
    paintCardShadow(p, box_->geometry(), 16, 24, fixedColors::shadow(0x30));
}

// ---------------------------------------------------------------- SlideOverPage

namespace {
const char *const kReachThrough = "zdReachThroughDimming";

// The dimmed area beside the panel: one button, "Close", for screen readers.
class TapCatcher : public QAbstractButton {
public:
    explicit TapCatcher(QWidget *parent) : QAbstractButton(parent) {
        setAccessibleName(QStringLiteral("Close"));
        setFocusPolicy(Qt::NoFocus);
    }
    // Where the last tap ended, in the window.
    QPoint lastTap() const { return lastTap_; }

protected:
    void paintEvent(QPaintEvent *) override {}
    void mouseReleaseEvent(QMouseEvent *e) override {
        lastTap_ = mapTo(window(), e->position().toPoint());
        QAbstractButton::mouseReleaseEvent(e);
    }

private:
    QPoint lastTap_{-1, -1};
};

// The marked button under the dimmed area at a point of the window, if any.
QAbstractButton *reachedThrough(QWidget *layer, QPoint inWindow) {
    QWidget *window = layer->window();
    const bool was = layer->testAttribute(Qt::WA_TransparentForMouseEvents);
    layer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget *under = window->childAt(inWindow);
    layer->setAttribute(Qt::WA_TransparentForMouseEvents, was);
    for (QWidget *w = under; w && w != window; w = w->parentWidget())
        if (w->property(kReachThrough).toBool()) return qobject_cast<QAbstractButton *>(w);
    return nullptr;
}
} // namespace

void presentations::reachThroughDimming(QAbstractButton *button) {
    if (button) button->setProperty(kReachThrough, true);
}

SlideOverPage::SlideOverPage(PaneScope *scope, std::function<void()> onDismiss, QWidget *host)
    : PageLayer(scope, host), panel_(new QWidget(this)), catcher_(new TapCatcher(this)),
      onDismiss_(std::move(onDismiss)) {
    auto *lay = new QVBoxLayout(panel_);
    lay->setContentsMargins(0, 0, 0, 0);
    panel_->setAutoFillBackground(false);
    catcher_->lower();
    connect(catcher_, &QAbstractButton::clicked, this, [this] {
        if (QAbstractButton *aimed = reachedThrough(this, static_cast<TapCatcher *>(catcher_)->lastTap())) {
            aimed->click();
            return;
        }
        if (onDismiss_) onDismiss_();
    });
    adopt(scope);
    place();
}

void SlideOverPage::showEvent(QShowEvent *e) {
    PageLayer::showEvent(e);
    // Keys go to the panel from the start, so that Escape closes it without a
    // click into it first.
    QWidget *focused = window()->focusWidget();
    if (!focused || !isAncestorOf(focused)) {
        if (!focusBefore_) focusBefore_ = focused;
        setFocus(Qt::OtherFocusReason);
    }
}

void SlideOverPage::keyPressEvent(QKeyEvent *e) {
    // Reaches here only when nothing inside took the key (an open menu or
    // sheet keeps its own Escape).
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && !leaving_ && onDismiss_) {
        e->accept();
        onDismiss_();
        return;
    }
    PageLayer::keyPressEvent(e);
}

int SlideOverPage::panelWidth(int w) {
    if (w < 900) return w;
    return w < 1200 ? 560 : 480;
}

int SlideOverPage::offsetAt(qreal p) const {
    const int w = host_ ? host_->width() : width();
    return int(w / 4.0 * (1 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(p)));
}

void SlideOverPage::placeContent() {
    const int pw = panelWidth(width());
    catcher_->setGeometry(rect());
    panel_->setGeometry(width() - pw, 0, pw, height());
    panel_->raise();
    update();
}

void SlideOverPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), barrier());
    const QRect r = panel_->geometry();
    // Elevation 16: a shadow falling to the left of the panel.
    QLinearGradient g(r.left() - 16, 0, r.left(), 0);
    g.setColorAt(0, fixedColors::shadow(0));
    g.setColorAt(1, fixedColors::shadow(60));
    p.fillRect(QRect(r.left() - 16, 0, 16, height()), g);
    p.fillRect(r, screen_style::colors(this).page);
}
