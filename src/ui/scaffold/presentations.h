#pragma once
// How a route stands in the window: a full page, a centred dialog or a panel
// sliding in from the right. Each is a layer the size of its host (the router
// view) holding the screen inside a PaneScope of its kind, animated with
// QPropertyAnimation; the page below stays visible and keeps its state. A
// focused control of the layer that goes leaves the keys with the layer.
#include "core/fixed_colors.h"
#include "core/view_settings.h"
#include "ui/scaffold/screen_scope.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QPropertyAnimation;
class QAbstractButton;
class QGraphicsOpacityEffect;

namespace presentations {
// Multiplies the duration of every transition in the window; 1 unless set (the
// app sets its view settings', a test window 0 to skip them).
void setDurationScale(QWidget *window, double scale);
// The scale of the window that shows `widget`.
double durationScale(const QWidget *widget);
// The window's transitions and snack bars as the view settings say.
void applyMotion(QWidget *window, const MotionSettings &motion);
// Draws the widget at this opacity while it fades (below 1); fully in, it is
// drawn directly again (cheaper, and grab() sees the real widgets).
void setFadeOpacity(QWidget *widget, qreal opacity);
// Runs the layer's "progress" property from `from` to `to` over `ms`, linearly;
// the animation deletes itself when it stops.
QPropertyAnimation *animateProgress(QObject *layer, qreal from, qreal to, int ms);
// The fade-in of an overlay layer: progress from 0 to 1 over `ms` (scaled by
// its window's scale). With no time left it gives null and leaves the layer as it is.
QPropertyAnimation *fadeIn(QWidget *layer, int ms);
// Marks a button that a tap on a slide-over's dimmed area reaches instead of
// closing the slide-over: the side bar's entries, which replace the whole stack
// (the slide-over with it) and which the user plainly aimed at.
void reachThroughDimming(QAbstractButton *button);
} // namespace presentations

class PageLayer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    // The layer takes the scope (and so the screen) as its content.
    PageLayer(PaneScope *scope, QWidget *host);
    ~PageLayer() override;

    PaneScope *scope() const { return scope_; }
    // Hands the scope back (parentless) so that another layer can hold it.
    PaneScope *takeScope();

    // 0 hidden, 1 fully in.
    qreal progress() const { return progress_; }
    void setProgress(qreal p);

    void animateIn();
    // Plays the way out, then calls done (also when there is no animation).
    void animateOut(std::function<void()> done);
    bool leaving() const { return leaving_; }

    // Transition lengths in milliseconds (before scaling).
    virtual int inMs() const = 0;
    virtual int outMs() const = 0;
    // Whether the layer covers the page below completely.
    virtual bool opaque() const { return false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Positions the layer's parts for the host's rectangle and the progress.
    virtual void place();
    // Horizontal offset of the whole layer at a progress (a slide).
    virtual int offsetAt(qreal) const { return 0; }
    // Whether the transition fades the layer.
    virtual bool fades() const { return true; }
    virtual void placeContent() = 0;
    virtual QWidget *contentHolder() = 0;

    void adopt(PaneScope *scope);
    // Gives the keys back to the widget that had them before the layer took
    // them, when they are still inside the layer.
    void handFocusBack();
    // A focused control inside that is deleted (the window is left with no
    // focus) or hidden (Qt hands the keys on to whatever follows it, often
    // outside) gives the keys to the layer, so Escape and Tab still work.
    void followFocus(QWidget *old, QWidget *now);
    void takeFocusIfLost();

    QPointer<PaneScope> scope_;
    QPointer<QWidget> focusBefore_;
    QPointer<QWidget> host_;
    QPointer<QPropertyAnimation> anim_;
    qreal progress_ = 1;
    bool leaving_ = false;
    bool focusInside_ = false;
};

// A full page: opaque; on phone windows it slides in a little and fades, on
// wide windows it appears without a transition.
class FullPage : public PageLayer {
    Q_OBJECT
public:
    FullPage(PaneScope *scope, bool animated, QWidget *host);
    int inMs() const override { return animated_ ? 220 : 0; }
    int outMs() const override { return animated_ ? 180 : 0; }
    bool opaque() const override { return true; }

protected:
    void paintEvent(QPaintEvent *) override;
    int offsetAt(qreal p) const override;
    void placeContent() override;
    QWidget *contentHolder() override { return this; }

private:
    bool animated_;
};

// The centred dialog of a route: at most `maxWidth` wide, margins 16 at the
// sides and 40 above and below when the window is taller than 700 (else 16),
// black at 45 % behind it; a tap beside it does nothing.
class DialogPage : public PageLayer {
    Q_OBJECT
public:
    DialogPage(PaneScope *scope, int maxWidth, QWidget *host);
    int inMs() const override { return 150; }
    int outMs() const override { return 120; }
    static QColor barrier() { return fixedColors::dialogBarrier(); }

    int maxWidth() const { return maxWidth_; }
    QRect boxRect() const;
    QWidget *box() const { return box_; }
    // The outer margin above and below for a window height.
    static int verticalMargin(int height) { return height > 700 ? 40 : 16; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override {}
    void placeContent() override;
    QWidget *contentHolder() override { return box_; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int maxWidth_;
    QWidget *box_;
};

// The panel of a route that slides in from the right: the window's width
// below 900, 560 up to 1199, 480 from 1200; a tap beside it or Escape closes
// the route.
class SlideOverPage : public PageLayer {
    Q_OBJECT
public:
    SlideOverPage(PaneScope *scope, std::function<void()> onDismiss, QWidget *host);
    int inMs() const override { return 180; }
    int outMs() const override { return 140; }
    static QColor barrier() { return fixedColors::slideBarrier(); }
    static int panelWidth(int windowWidth);

    QWidget *panel() const { return panel_; }
    QAbstractButton *tapCatcher() const { return catcher_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    int offsetAt(qreal p) const override;
    void placeContent() override;
    QWidget *contentHolder() override { return panel_; }

private:
    QWidget *panel_;
    QAbstractButton *catcher_;
    std::function<void()> onDismiss_;
};
