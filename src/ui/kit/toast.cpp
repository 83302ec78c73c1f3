#include "ui/kit/toast.h"

#include "ui/kit/overlay_host.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
int g_duration = 4000;
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
constexpr int kFloorGap = 12; // between a snack bar and the floor it stands on
} // namespace

SnackBar::SnackBar(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
    setObjectName(QStringLiteral("zdSnackBar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    auto *label = new ZdText(text, ts(role(&ZdColors::onInverse), 22, 15), this);
    label->setMaxLines(3);
    layout->addWidget(label);
    setAccessibleName(text);
    timer_.setSingleShot(true);
    timer_.setInterval(g_duration);
    connect(&timer_, &QTimer::timeout, this, &QObject::deleteLater);
    timer_.start();
}

QSize SnackBar::sizeHint() const { return QWidget::sizeHint(); }
int SnackBar::heightForWidth(int width) const { return layout()->heightForWidth(width); }

void SnackBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, ZdContext::c(this).inverse);
}

SnackBar *SnackBar::current(const QWidget *context) {
    OverlayHost *host = OverlayHost::existing(context);
    if (!host) return nullptr;
    const QList<QWidget *> snacks = host->layers(OverlayHost::Snacks);
    for (auto it = snacks.rbegin(); it != snacks.rend(); ++it)
        if (auto *s = qobject_cast<SnackBar *>(*it); s && !s->property("zdLeaving").toBool()) return s;
    return nullptr;
}

void SnackBar::setDuration(int ms) { g_duration = ms; }
int SnackBar::duration() { return g_duration; }

namespace {

QList<QPointer<QWidget>> &snackFloors() {
    static QList<QPointer<QWidget>> list;
    return list;
}

// Places the snack bars again when a floor comes, goes, moves or changes size.
class FloorWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            if (OverlayHost *host = OverlayHost::existing(static_cast<QWidget *>(watched)))
                if (!host->layers(OverlayHost::Snacks).isEmpty()) host->relayout();
            break;
        default: break;
        }
        return false;
    }
};

FloorWatch *floorWatch() {
    static FloorWatch *watch = new FloorWatch(QCoreApplication::instance());
    return watch;
}

// Centred at the foot of the host, lifted above every shown floor of the
// window that it would cover.
QRect snackPlace(const QRect &r, QWidget *layer) {
    const int w = qMin(kMaxWidth, r.width() - 2 * kMargin);
    const int h = layer->heightForWidth(w);
    QRect place(r.x() + (r.width() - w) / 2, r.bottom() + 1 - kMargin - h, w, h);
    QWidget *host = layer->parentWidget();
    if (!host) return place;
    QList<QRect> covered;
    snackFloors().removeIf([](const QPointer<QWidget> &f) { return f.isNull(); });
    for (const QPointer<QWidget> &f : snackFloors())
        if (f->isVisible() && f->window() == host->window())
            covered << QRect(f->mapTo(host->window(), QPoint(0, 0)), f->size()).translated(-host->pos());
    // A floor may stand above another (a composer over the tabs): lift until none is covered.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect &f : std::as_const(covered)) {
            if (f.intersects(place) && f.top() - kFloorGap - h >= r.top()) {
                place.moveBottom(f.top() - kFloorGap - 1);
                moved = true;
            }
        }
    }
    return place;
}

} // namespace

void markSnackFloor(QWidget *floor) {
    if (!floor || snackFloors().contains(floor)) return;
    snackFloors().append(floor);
    floor->installEventFilter(floorWatch());
}

void toast(QWidget *context, const QString &text) {
    if (!context) return;
    toastIn(OverlayHost::of(context), text);
}

void toastIn(OverlayHost *host, const QString &text) {
    if (!host) return;
    for (QWidget *old : host->layers(OverlayHost::Snacks)) {
        old->setProperty("zdLeaving", true);
        host->removeLayer(old);
    }
    host->addLayer(new SnackBar(text), OverlayHost::Snacks, snackPlace);
}
