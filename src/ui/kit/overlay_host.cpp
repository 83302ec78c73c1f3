/*
 * Keeps a list of layers sorted by z and turns it into geometry, stacking order and a mask. The
 * window carries a property pointing to its host, which is how later calls find it. Adding a layer
 * or resizing the window runs relayout, which ends in updateMask; a layer that moves, resizes,
 * shows or hides by itself updates only the mask.
 */
#include "ui/kit/overlay_host.h"

#include <QEvent>

namespace {
const char *const kHostProperty = "zdOverlayHost";
}

OverlayHost::OverlayHost(QWidget *window) : QWidget(window) {
    setObjectName(QStringLiteral("zdOverlayHost"));
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    window->installEventFilter(this);
    // Stored as QObject * because existing() reads the property back as that type.
    window->setProperty(kHostProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    hide(); // shown when it has a visible layer
}

OverlayHost *OverlayHost::existing(const QWidget *widget) {
    if (!widget) return nullptr;
    const QWidget *window = widget->window();
    return qobject_cast<OverlayHost *>(window->property(kHostProperty).value<QObject *>());
}

OverlayHost *OverlayHost::of(QWidget *widget) {
    if (!widget) return nullptr;
    if (OverlayHost *host = existing(widget)) return host;
    return new OverlayHost(widget->window());
}

void OverlayHost::addLayer(QWidget *layer, int z, Place place) {
    layer->setParent(this);
    layer->installEventFilter(this);
    // Inserts after layers of equal z: a new 300 among 100, 300, 1000 goes just before 1000, in
    // front of the older 300.
    auto it = std::upper_bound(layers_.begin(), layers_.end(), z, [](int v, const Layer &l) { return v < l.z; });
    layers_.insert(it, Layer{layer, z, std::move(place)});
    // Queued, so the relayout runs after the layer's destructor has finished.
    connect(layer, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { relayout(); }, Qt::QueuedConnection);
    });
    // Needed because setParent hides a widget.
    layer->show();
    relayout();
}

void OverlayHost::removeLayer(QWidget *layer) {
    layers_.removeIf([layer](const Layer &l) { return l.widget == layer; });
    layer->hide();
    // Deferred, so a layer can ask for its removal from its own event handler.
    layer->deleteLater();
    updateMask();
}

QList<QWidget *> OverlayHost::layers(int z) const {
    QList<QWidget *> out;
    for (const Layer &l : layers_)
        if (l.z == z && l.widget) out << l.widget;
    return out;
}

void OverlayHost::relayout() {
    // setGeometry below sends move and resize events back through eventFilter; the flag holds off
    // a nested pass and leaves one mask update at the end.
    if (placing_) return;
    placing_ = true;
    layers_.removeIf([](const Layer &l) { return l.widget.isNull(); });
    if (QWidget *window = parentWidget()) setGeometry(window->rect());
    for (const Layer &l : layers_) {
        if (l.place) l.widget->setGeometry(l.place(rect(), l.widget));
        l.widget->raise();
    }
    placing_ = false;
    updateMask();
}

void OverlayHost::updateMask() {
    // Tests isHidden, not isVisible: while the host is hidden no layer counts as visible, and the
    // host would never show again.
    QRegion region;
    for (const Layer &l : layers_)
        if (l.widget && !l.widget->isHidden()) region += l.widget->geometry();
    if (region.isEmpty()) {
        hide();
        return;
    }
    setMask(region);
    show();
    raise();
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            relayout();
        else if (event->type() == QEvent::ChildAdded)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isVisible()) raise();
                },
                Qt::QueuedConnection);
    } else {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (!placing_) updateMask();
            break;
        default: break;
        }
    }
    return false;
}
