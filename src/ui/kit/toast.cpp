#include "ui/kit/toast.h"

#include "ui/kit/overlay_host.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
int g_duration = 4000;
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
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
    if (!host)
        return nullptr;
    const QList<QWidget *> snacks = host->layers(OverlayHost::Snacks);
    for (auto it = snacks.rbegin(); it != snacks.rend(); ++it)
        if (auto *s = qobject_cast<SnackBar *>(*it); s && !s->property("zdLeaving").toBool())
            return s;
    return nullptr;
}

void SnackBar::setDuration(int ms) { g_duration = ms; }
int SnackBar::duration() { return g_duration; }

void toast(QWidget *context, const QString &text) {
    if (!context)
        return;
    OverlayHost *host = OverlayHost::of(context);
    for (QWidget *old : host->layers(OverlayHost::Snacks)) {
        old->setProperty("zdLeaving", true);
        host->removeLayer(old);
    }
    auto *snack = new SnackBar(text);
    host->addLayer(snack, OverlayHost::Snacks, [](const QRect &r, QWidget *layer) {
        const int w = qMin(kMaxWidth, r.width() - 2 * kMargin);
        const int h = layer->heightForWidth(w);
        return QRect(r.x() + (r.width() - w) / 2, r.bottom() + 1 - kMargin - h, w, h);
    });
}
