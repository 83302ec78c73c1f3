#include "ui/frames/live_strip.h"

#include "core/container.h"
#include "core/live_topics.h"
#include "ui/kit/text.h"
#include "ui/rows/status.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>

LiveStrip::LiveStrip(Container &container, QWidget *parent) : QWidget(parent), container_(container) {
    timer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the strip must never show before its delay.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(container_.viewSettings().liveStrip.delay);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (isVisible() && listening_ && !connected_) setShown(true);
    });
    // A new chain brings a new connection, down until its first "ready": the count starts over.
    connect(&container_, &Container::chainChanged, this, &LiveStrip::changed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(0);
    auto *icon = new Glyph(QStringLiteral("sync_problem"), 18, role(&ZdColors::warn));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    text_ = new ZdText(messageText(), ts(role(&ZdColors::warn), 18, 13));
    QSizePolicy tp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tp.setHeightForWidth(true);
    text_->setSizePolicy(tp);
    row->addWidget(text_, 1, Qt::AlignVCenter);
    icon->hide();
    text_->hide();
    // Without its parts the strip has no size, so the frame spends no room on it.
    row->setContentsMargins(0, 0, 0, 0);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

QString LiveStrip::messageText() {
    return QStringLiteral("No connection. What you see may be old; it updates by itself when the connection is back.");
}

void LiveStrip::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || listening_) return;
    listening_ = true;
    listen();
}

void LiveStrip::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (event->spontaneous() || !listening_) return;
    // Off screen: no count, no listening; back on screen it starts hidden again.
    listening_ = false;
    timer_.stop();
    disconnect(flagLink_);
    setShown(false);
}

void LiveStrip::listen() {
    LiveEvents &live = container_.liveEventsProvider();
    container_.realtimeProvider(); // the chain, so the feed follows a connection
    disconnect(flagLink_);
    connected_ = live.isConnected();
    flagLink_ = connect(&live, &LiveEvents::connectedChanged, this, [this](bool connected) {
        connected_ = connected;
        changed();
    });
    // Checked once the current frame is drawn, as after any change of the flag.
    QMetaObject::invokeMethod(this, &LiveStrip::changed, Qt::QueuedConnection);
}

bool LiveStrip::connectionUp() const { return connected_; }

void LiveStrip::changed() {
    if (!listening_) return;
    timer_.stop();
    if (!connectionUp())
        timer_.start();
    else if (shown_)
        setShown(false);
}

void LiveStrip::setShown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setContentsMargins(shown ? QMargins(16, 6, 16, 6) : QMargins());
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) w->setVisible(shown);
    setAccessibleName(shown ? messageText() : QString());
    updateGeometry();
    update();
    emit shownChanged(shown);
}

void LiveStrip::paintEvent(QPaintEvent *) {
    if (!shown_) return;
    QPainter p(this);
    p.fillRect(rect(), zdc(this).warnTint);
}
