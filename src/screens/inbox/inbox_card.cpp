/*
 * Shows the inbox as a card over the page, on a layer that covers the whole overlay host. The
 * layer holds a clear barrier, which closes it on a click, and above that the clipped face with
 * the panel, whose height the card follows through event filters. Opening fades in and takes the
 * keys; close gives the keys back, fades out from the current progress and ends in finish, which
 * removes the layer and then signals. closing_ marks the time between, in which the card no longer
 * counts as open.
 */
#include "screens/inbox/inbox_card.h"

#include "core/fixed_colors.h"
#include "screens/inbox/inbox_parts.h"
#include "ui/kit/layout.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/surface.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/screen_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

// The clear area around the card: one button for screen readers.
class InboxCardBarrier : public QAbstractButton {
public:
    explicit InboxCardBarrier(QWidget *parent) : QAbstractButton(parent) {
        setAccessibleName(QStringLiteral("Close the inbox"));
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // QAbstractButton leaves painting to its subclasses; this one draws nothing and only takes
    // clicks.
    void paintEvent(QPaintEvent *) override {}
};

// The card's face: `page`, corners of 16, a 1 px `line` border; what it holds
// is clipped to the shape.
class InboxCardFace : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZdColors &z = screen_style::colors(this);
        p.setPen(QPen(z.line, 1));
        p.setBrush(z.page);
        // Moved in by half a pixel so that the 1 px pen covers whole pixels: a width of 100 is
        // drawn from 0.5 to 99.5, and the line fills 0 to 1 and 99 to 100.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
    void resizeEvent(QResizeEvent *) override {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        // The mask also cuts child widgets, which the rounded drawing alone would not do. It
        // depends on the size, so it is made again on each resize.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

} // namespace

// A card that is fading out is passed over, so a new one can be opened before the old one has
// left.
InboxCard *InboxCard::current(QWidget *widget) {
    OverlayHost *host = OverlayHost::existing(widget);
    if (!host) return nullptr;
    for (QWidget *layer : host->layers(OverlayHost::Dialogs))
        if (auto *card = qobject_cast<InboxCard *>(layer); card && !card->closing_) return card;
    return nullptr;
}

// Returns null without a context or a host, and also when a card is already open; the existing
// card is not returned.
InboxCard *InboxCard::open(QWidget *context, Container &container, std::function<void(const QString &)> go) {
    if (!context || current(context)) return nullptr;
    OverlayHost *host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto *card = new InboxCard(container, context, std::move(go));
    host->addLayer(card, OverlayHost::Dialogs, [](const QRect &r, QWidget *) { return r; });
    card->anim_ = presentations::fadeIn(card, fadeMs);
    return card;
}

InboxCard::InboxCard(Container &container, QPointer<QWidget> context, std::function<void(const QString &)> go)
    : context_(std::move(context)), go_(std::move(go)) {
    setObjectName(QStringLiteral("inboxCard"));
    barrier_ = new InboxCardBarrier(this);
    connect(barrier_, &QAbstractButton::clicked, this, &InboxCard::close);
    card_ = new InboxCardFace(this);
    auto *lay = new QVBoxLayout(card_);
    lay->setContentsMargins(0, 0, 0, 0);
    QPointer<InboxCard> self(this);
    panel_ = new InboxPanel(container, [self](const QString &route) {
        // A second choice made during the fade is ignored.
        if (!self || self->closing_) return;
        // Closed first; the route goes only where the card was opened from.
        const QPointer<QWidget> from = self->context_;
        // Both are copied out first, because close can run finish at once when the fade has no
        // length.
        const auto go = self->go_;
        self->close();
        if (from && from->isVisible() && go) go(route);
    });
    lay->addWidget(panel_);
    panel_->installEventFilter(this);
    // Qt filters events per object, so the widgets inside the panel need the filter as well as the
    // panel itself.
    for (QWidget *w : panel_->findChildren<QWidget *>()) w->installEventFilter(this);
}

QRect InboxCard::cardRect() const {
    const QMargins m = margins();
    const int w = qMax(0, qMin(cardWidth, width() - m.left() - m.right()));
    const int room = qMax(0, height() - m.top() - m.bottom());
    // The card is as tall as its panel wants, up to the room between the margins. With 600 of room
    // a panel of 450 gives 450 and one of 900 gives 600.
    const int h = qMin(room, qMax(0, heightAtWidth(panel_, w)));
    return {width() - m.right() - w, m.top(), w, h};
}

void InboxCard::placeCard() {
    barrier_->setGeometry(rect());
    const QRect r = cardRect();
    if (card_->geometry() != r) card_->setGeometry(r);
    card_->raise();
    // The shadow is painted by this widget around the face, so it has to be redrawn when the face
    // moves.
    update();
}

void InboxCard::resizeEvent(QResizeEvent *) { placeCard(); }

void InboxCard::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The keys come to the card while it is open, so that Escape closes it.
    QWidget *focused = window()->focusWidget();
    // Focus already inside the card is left where it is, and then there is nothing to give back on
    // closing.
    if (!focused || !isAncestorOf(focused)) {
        focusBefore_ = focused;
        setFocus(Qt::OtherFocusReason);
    }
}

void InboxCard::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Measuring is queued because a filter sees the request before the widget has dealt with it.
// Widgets added later get the filter too, and events are passed on, not consumed.
bool InboxCard::eventFilter(QObject *watched, QEvent *event) {
    // The rows came in or changed: the card follows the panel's height.
    if (event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(
            this, [this] { placeCard(); }, Qt::QueuedConnection);
    if (event->type() == QEvent::ChildAdded) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
    }
    return QWidget::eventFilter(watched, event);
}

void InboxCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardShadow(p, card_->geometry(), 16, 12, fixedColors::shadow(0x66));
}

void InboxCard::setProgress(qreal value) {
    progress_ = qBound<qreal>(0, value, 1);
    presentations::setFadeOpacity(this, progress_);
}

void InboxCard::close() {
    if (closing_) return;
    closing_ = true;
    // The keys go back where they were (the bell, mostly).
    QWidget *focused = window()->focusWidget();
    // Focus is returned only if it is still in the card or nowhere; if it has moved elsewhere, it
    // stays there.
    if (focusBefore_ && focusBefore_->isVisible() && (!focused || focused == this || isAncestorOf(focused)))
        focusBefore_->setFocus(Qt::OtherFocusReason);
    barrier_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // During the fade, clicks go to the page below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (anim_) anim_->stop();
    // The fade takes its share of the full time: a card closed at progress 0.5 needs half. A scale
    // of 0 gives 0 and ends the card without an animation.
    const int ms = int(fadeMs * presentations::durationScale(this) * progress_);
    if (ms <= 0) {
        finish();
        return;
    }
    anim_ = presentations::animateProgress(this, progress_, 0, ms);
    connect(anim_, &QPropertyAnimation::finished, this, &InboxCard::finish);
}

// Reached directly or at the end of the fade. The signal is sent even if the parent is not a host.
void InboxCard::finish() {
    auto *host = qobject_cast<OverlayHost *>(parentWidget());
    if (host) host->removeLayer(this);
    emit closed();
}

void showInboxCard(QWidget *context, Container &container, std::function<void(const QString &)> push) {
    InboxCard::open(context, container, std::move(push));
}
