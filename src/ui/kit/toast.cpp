/*
 * Shows a short message at the foot of a window for a limited time and keeps it off the bars
 * marked there. toastIn() removes the bars already showing, then adds a new SnackBar with
 * snackPlace as its placing function. Marked floors are listed in a SnackFloors object reached
 * through a property of their window, and snackPlace reads that list to lift the bar. A FloorWatch
 * on each floor asks the host to place its layers again when the floor changes.
 */
#include "ui/kit/toast.h"

#include "ui/kit/overlay_host.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVariant>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr char kSnackDurationProperty[] = "zdSnackBarMs";
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
constexpr int kFloorGap = 12; // between a snack bar and the floor it stands on
} // namespace

SnackBar::SnackBar(const QString &text, std::chrono::milliseconds stays, QWidget *parent)
    : QWidget(parent), text_(text) {
    setObjectName(QStringLiteral("zdSnackBar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    auto *label = new ZdText(text, ts(role(&ZdColors::onInverse), 22, 15), this);
    label->setMaxLines(3);
    layout->addWidget(label);
    setAccessibleName(text);
    timer_.setSingleShot(true);
    timer_.setInterval(stays);
    // deleteLater because the signal comes from the bar's own timer, which must not be destroyed
    // while emitting. The time runs from construction, not from the first showing.
    connect(&timer_, &QTimer::timeout, this, &QObject::deleteLater);
    timer_.start();
}

QSize SnackBar::sizeHint() const { return QWidget::sizeHint(); }
// The layout adds its margins to the wrapped text: one line gives 14 + 22 + 14 = 50, and three,
// the most shown, give 94.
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

void SnackBar::setDuration(QWidget *window, std::chrono::milliseconds stays) {
    if (window) window->setProperty(kSnackDurationProperty, qlonglong(stays.count()));
}

std::chrono::milliseconds SnackBar::duration(const QWidget *widget) {
    // Any widget of the window will do; without one, or before a duration is set, the default
    // applies.
    const QVariant ms = widget ? widget->window()->property(kSnackDurationProperty) : QVariant();
    return ms.isValid() ? std::chrono::milliseconds(ms.toLongLong()) : kStays;
}

namespace {

constexpr char kFloorsProperty[] = "zdSnackFloors";
constexpr char kFloorProperty[] = "zdSnackFloor";

// The floors shown in one window, kept by the window itself.
class SnackFloors : public QObject {
public:
    explicit SnackFloors(QWidget *window) : QObject(window) {
        window->setProperty(kFloorsProperty, QVariant::fromValue<QObject *>(this));
    }
    // A window torn down may still place a snack bar while its children go.
    ~SnackFloors() override {
        if (QObject *window = parent()) window->setProperty(kFloorsProperty, QVariant());
    }
    static SnackFloors *existing(const QWidget *window) {
        // An unset property gives null. The static cast relies on this class alone writing the
        // property.
        return static_cast<SnackFloors *>(window->property(kFloorsProperty).value<QObject *>());
    }
    static SnackFloors *of(QWidget *window) {
        if (SnackFloors *floors = existing(window)) return floors;
        return new SnackFloors(window);
    }
    void add(QWidget *floor) {
        // Floors deleted since the last call are dropped here, and one shown again is not listed
        // twice.
        list_.removeIf([](const QPointer<QWidget> &f) { return f.isNull(); });
        if (!list_.contains(floor)) list_.append(floor);
    }
    const QList<QPointer<QWidget>> &list() const { return list_; }

private:
    QList<QPointer<QWidget>> list_;
};

// One per floor, made when it is marked (often before it stands in a window):
// a shown floor joins its window's list, and the snack bars are placed again
// when it comes, goes, moves or changes size.
class FloorWatch : public QObject {
public:
    explicit FloorWatch(QWidget *floor) : QObject(floor), floor_(floor) {
        floor->installEventFilter(this);
        if (floor->isVisible()) SnackFloors::of(floor->window())->add(floor);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != floor_) return false;
        switch (event->type()) {
        // The floor may have moved to another window since it was last shown, so its window is
        // looked up each time.
        case QEvent::Show: SnackFloors::of(floor_->window())->add(floor_); [[fallthrough]];
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            if (OverlayHost *host = OverlayHost::existing(floor_))
                if (!host->layers(OverlayHost::Snacks).isEmpty()) host->relayout();
            break;
        default: break;
        }
        return false;
    }

private:
    QWidget *floor_;
};

// Centred at the foot of the host, lifted above every shown floor of the
// window that it would cover.
QRect snackPlace(const QRect &r, QWidget *layer) {
    // A host 400 px wide gives 400 - 32 = 368; from 592 px on the bar stays at 560.
    const int w = qMin(kMaxWidth, r.width() - 2 * kMargin);
    const int h = layer->heightForWidth(w);
    QRect place(r.x() + (r.width() - w) / 2, r.bottom() + 1 - kMargin - h, w, h);
    QWidget *host = layer->parentWidget();
    if (!host) return place;
    QList<QRect> covered;
    // A floor stays listed after it is hidden or moved to another window, so both are checked
    // here.
    if (const SnackFloors *floors = SnackFloors::existing(host->window()))
        for (const QPointer<QWidget> &f : floors->list())
            if (f && f->isVisible() && f->window() == host->window())
                covered << QRect(f->mapTo(host->window(), QPoint(0, 0)), f->size()).translated(-host->pos());
    // A floor may stand above another (a composer over the tabs): lift until none is covered.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect &f : std::as_const(covered)) {
            // With h 50 in a host 800 high the bar starts at top 734. A floor at 740 meets it, so
            // its bottom row becomes 727 and its top 678, leaving 12 px free. A floor that would
            // push the bar above the host's top is left covered. Each lift goes strictly upwards,
            // so the loop ends.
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
    // The property keeps a second marking from adding a second watcher.
    if (!floor || floor->property(kFloorProperty).toBool()) return;
    floor->setProperty(kFloorProperty, true);
    new FloorWatch(floor);
}

void toast(QWidget *context, const QString &text) {
    if (!context) return;
    toastIn(OverlayHost::of(context), text);
}

void toastIn(OverlayHost *host, const QString &text) {
    if (!host) return;
    for (QWidget *old : host->layers(OverlayHost::Snacks)) {
        // Marked first, so that current() passes over the old bar even while it is still among the
        // layers.
        old->setProperty("zdLeaving", true);
        host->removeLayer(old);
    }
    host->addLayer(new SnackBar(text, SnackBar::duration(host)), OverlayHost::Snacks, snackPlace);
}
