#include "screens/buying/buying_parts.h"

#include "core/format.h"
#include "screens/buying/buying_actions.h"
#include "ui/kit/kit.h"
#include "ui/router/router_table.h"
#include "ui/rows/status.h"
#include "ui/scaffold/screen_scope.h"

#include <QPainter>
#include <QPointer>

namespace buying {

KindChip *kindChip(const QString &kind) {
    if (kind == QLatin1String("general")) return new KindChip(QStringLiteral("General"), QStringLiteral("work_outline"));
    if (kind == QLatin1String("company")) return new KindChip(QStringLiteral("Company"), QStringLiteral("business"));
    return new KindChip(QStringLiteral("Project"), QStringLiteral("pending"));
}

QCoro::Task<void> runMenu(QWidget *context, Doing ref, PurchaseDetail request, QList<Choice<QString>> choices) {
    QPointer<QWidget> alive(context);
    auto pick = pickOne<QString>(context, choices, request.title);
    const std::optional<QString> picked = co_await std::move(pick);
    if (!picked || !alive) co_return;
    if (*picked == QLatin1String("edit")) {
        if (Navigation *nav = Navigation::of(alive)) nav->push(routes::pathWith(QStringLiteral("/buy?edit="), request.id));
    } else if (*picked == QLatin1String("cancel")) {
        auto run = cancelPurchase(alive, ref, request);
        co_await std::move(run);
    } else if (*picked == QLatin1String("delete")) {
        auto run = deletePurchase(alive, ref, request);
        co_await std::move(run);
    }
}

} // namespace buying

// ---- the four stops ------------------------------------------------------

namespace {
const char *const stopNames[] = {"Asked", "Approved", "Ordered", "Received"};
const char *const stopIcons[] = {"shopping_cart", "verified", "local_shipping", "inventory_2"};
constexpr int dotSize = 36;
constexpr int halo = 4; // room above the current dot for its halo
} // namespace

int PurchaseStops::doneCount(const QString &s) {
    if (s == purchase_status::approved) return 2;
    if (s == purchase_status::ordered) return 3;
    if (s == purchase_status::received) return 4;
    return 1;
}

int PurchaseStops::currentIndex(const QString &s) { return s == purchase_status::received ? -1 : doneCount(s); }

PurchaseStops::PurchaseStops(const PurchaseDetail &r, const QString &ceo, bool mayApprove, QWidget *parent)
    : QWidget(parent), status_(r.status) {
    subs_ << fmt::nearDay(r.createdAt);
    if (r.approvedAt) subs_ << fmt::nearDay(*r.approvedAt);
    else if (r.status == purchase_status::requested) subs_ << (mayApprove ? QStringLiteral("Your turn") : ceo + " checks");
    else subs_ << QString();
    if (r.orderedAt) subs_ << fmt::nearDay(*r.orderedAt);
    else if (r.status == purchase_status::approved) subs_ << QStringLiteral("To do");
    else subs_ << QString();
    if (r.receivedAt) subs_ << fmt::nearDay(*r.receivedAt);
    else if (r.expectedOn) subs_ << "Expected " + fmt::day(*r.expectedOn);
    else subs_ << QString();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize PurchaseStops::sizeHint() const { return {320, halo + dotSize + 8 + 18 + 2 + 32}; }
QSize PurchaseStops::minimumSizeHint() const { return {200, sizeHint().height()}; }

void PurchaseStops::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = zdc(this);
    const QColor done = z.lamp(QStringLiteral("done")).strong;
    const QColor waiting = z.lamp(QStringLiteral("waiting")).strong;
    const int doneN = doneCount(status_);
    const int current = currentIndex(status_);
    const qreal col = width() / 4.0;
    const qreal cy = halo + dotSize / 2.0;
    for (int i = 0; i < 4; ++i) {
        const qreal cx = col * i + col / 2;
        // Connector halves, under the dots.
        if (i > 0) p.fillRect(QRectF(col * i, cy - 1.5, col / 2, 3), i < doneN ? done : z.line);
        if (i < 3) p.fillRect(QRectF(cx, cy - 1.5, col / 2, 3), i + 1 < doneN ? done : z.line);
    }
    for (int i = 0; i < 4; ++i) {
        const qreal cx = col * i + col / 2;
        const QRectF dot(cx - dotSize / 2.0, halo, dotSize, dotSize);
        if (i < doneN) {
            p.setPen(Qt::NoPen);
            p.setBrush(done);
            p.drawEllipse(dot);
            paintGlyph(p, dot, QStringLiteral("check"), 20, Qt::white);
        } else if (i == current) {
            QColor ring = waiting;
            ring.setAlphaF(0.3);
            p.setPen(Qt::NoPen);
            p.setBrush(ring);
            p.drawEllipse(dot.adjusted(-halo, -halo, halo, halo));
            p.setBrush(waiting);
            p.drawEllipse(dot);
            paintGlyph(p, dot, QLatin1String(stopIcons[i]), 18, Qt::white);
        } else {
            p.setPen(QPen(z.line, 1.5));
            p.setBrush(z.surface);
            p.drawEllipse(dot.adjusted(1, 1, -1, -1));
            paintGlyph(p, dot, QLatin1String(stopIcons[i]), 18, z.muted);
        }
        const bool strong = i < doneN || i == current;
        QFont f = styles::caption({}, i == current ? 600 : 400).font();
        p.setFont(f);
        p.setPen(strong ? z.ink : z.muted);
        const QRectF nameRect(col * i + 2, halo + dotSize + 8, col - 4, 18);
        p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter, QLatin1String(stopNames[i]));
        if (!subs_.value(i).isEmpty()) {
            p.setFont(styles::tag({}, 400).font());
            p.setPen(z.muted);
            const QRectF subRect(col * i + 2, halo + dotSize + 8 + 20, col - 4, 32);
            p.drawText(subRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, subs_.value(i));
        }
    }
}
