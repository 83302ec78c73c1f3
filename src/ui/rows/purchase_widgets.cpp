/*
 * Builds two tappable rows for a purchase request, a full one with a progress bar and a shorter
 * one for use inside a project. The request's status string drives the row: it is mapped to a
 * lamp, to the colours of the four stops and to a phrase about the next move. Both constructors
 * fill a growing column on the left and put the amount and a chevron at the right, then open the
 * request's path on a tap. Only the full row can show itself as selected; its constructor sets
 * that state and paintFace reads it.
 */
#include "ui/rows/purchase_widgets.h"
#include "ui/kit/view_state.h"
#include "ui/router/router_table.h"

#include "core/format.h"
#include "ui/kit/icon.h"
#include "ui/kit/layout.h"
#include "ui/kit/marks.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {
QWidget *chevron(qreal size) { return new ZdIcon(QStringLiteral("chevron_right"), size, role(&ZdColors::inkSoft)); }

// The amount neither wraps nor shrinks. When the row gets narrow, the column beside it, which has
// the stretch, gives up the width instead.
ZdText *amountText(const QString &cost, qreal size) {
    // IBM Plex Sans draws its figures tabular by default, so amounts line up.
    auto *t = new ZdText(fmt::money(cost), ts({}, std::nullopt, size, 600));
    t->setWrap(false);
    t->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return t;
}

// A request's title in its row: cut after as many lines as a name's.
ZdText *cappedTitle(const QString &title) {
    auto *t = new ZdText(title, ts({}, 22, 16, 500));
    t->setMaxLines(kNameLines);
    return t;
}

// Secondary text that may wrap: its policy says that its height depends on the width it gets.
ZdText *softText(const QString &text) {
    auto *t = new ZdText(text, ts(role(&ZdColors::inkSoft), 21, 14));
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    t->setSizePolicy(sp);
    return t;
}

// Gives a row the same width-dependent height, since its title and wrapping lines grow taller as
// it gets narrower.
void hfw(QWidget *w) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    w->setSizePolicy(sp);
}

} // namespace

// ---- what comes next ---------------------------------------------------

QString purchaseNext(const PurchaseCard &p, const QString &ceoName, const QString &me, const QDateTime &now) {
    // Each status is matched by its exact string, and the last return takes "cancelled" together
    // with any status not named above it.
    if (p.status == "requested") return ceoName + " checks it";
    if (p.status == "returned") return QStringLiteral("Change it and send again");
    // The requester is told that they may order it themselves. An empty `me` matches nobody, so an
    // unknown user gets the neutral wording.
    if (p.status == "approved")
        return !me.isEmpty() && p.requestedBy.id == me ? "You or " + ceoName + " order it"
                                                       : QStringLiteral("To be ordered");
    // An ordered request may have no expected day; the phrase then promises none.
    if (p.status == "ordered")
        return p.expectedOn ? "Expected " + fmt::day(*p.expectedOn, now) : QStringLiteral("On the way");
    if (p.status == "received") return QStringLiteral("Received");
    if (p.status == "rejected") return QStringLiteral("Not bought");
    return QStringLiteral("Cancelled");
}

// ---- StopsBar ----------------------------------------------------------

QList<QString> StopsBar::stopsOf(const QString &s) {
    // Every list must have exactly four entries, because painting reads indexes 0 to 3 without a
    // check. A returned request keeps the bar of a requested one, and a rejected one stops at the
    // second segment in the strong colour of the "late" lamp.
    if (s == "requested" || s == "returned") return {"done", "waiting", {}, {}};
    if (s == "approved") return {"done", "done", "waiting", {}};
    if (s == "ordered") return {"done", "done", "done", "working"};
    if (s == "received") return {"done", "done", "done", "done"};
    if (s == "rejected") return {"done", "late", {}, {}};
    return {"done", {}, {}, {}};
}

StopsBar::StopsBar(const QString &status, QWidget *parent) : QWidget(parent), stops_(stopsOf(status)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(5);
}

QSize StopsBar::sizeHint() const { return {120, 5}; }
// Four segments of 2 and three gaps of 4 make a minimum width of 20.
QSize StopsBar::minimumSizeHint() const { return {4 * 2 + 3 * 4, 5}; }

QList<QRectF> StopsBar::segmentRects() const {
    constexpr qreal gap = 4;
    // At a width of 120 each segment gets (120 - 12) / 4 = 27, so they start at 0, 31, 62 and 93
    // and the last ends at 120. Below 12 the gaps alone use up the width, and the clamp keeps the
    // segments at zero.
    const qreal w = qMax<qreal>(0, (width() - 3 * gap) / 4);
    QList<QRectF> out;
    for (int i = 0; i < 4; ++i) out.append(QRectF(i * (w + gap), 0, w, height()));
    return out;
}

void StopsBar::paintEvent(QPaintEvent *) {
    const ZdColors &z = zdc(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < 4; ++i) {
        QPainterPath path;
        path.addRoundedRect(rects[i], 3, 3);
        // An empty key has no lamp, so a stop still ahead is drawn in the outline colour.
        p.fillPath(path, stops_[i].isEmpty() ? z.outline : z.lamp(stops_[i]).strong);
    }
}

// ---- PurchaseRow -------------------------------------------------------

PurchaseRow::PurchaseRow(const PurchaseCard &purchase, const QString &ceoName, RowEnv env, QWidget *parent)
    : ZdTappable(parent), lamp_(purchaseLampOf(purchase.status)) {
    // The same path decides below whether the row is selected and where a tap leads, so the two
    // cannot drift apart.
    const QString path = routes::pathWith(QStringLiteral("/purchase/"), purchase.id);
    ViewState::markRecord(this, QStringLiteral("purchase:") + purchase.id);
    setShapeRadius(0);
    setAccessibleName(purchase.title);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 10, 14);
    row->setSpacing(0);
    auto *col = new Col(8);
    col->add(cappedTitle(purchase.title));

    // Any kind other than these two gets the "Project" chip.
    if (purchase.kind == "general")
        kind_ = new KindChip("General", "work_outline");
    else if (purchase.kind == "company")
        kind_ = new KindChip("Company", "business");
    else
        kind_ = new KindChip("Project", "pending");
    // A company purchase shows "Company" even if it has a project. Other kinds show the project's
    // name, or an empty text when there is none.
    const QString place = purchase.kind == "company" ? QStringLiteral("Company")
                          : purchase.project         ? purchase.project->name
                                                     : QString();
    place_ = softText(place);
    col->add(wrapLine({kind_, place_}, 8, 4));
    stops_ = new StopsBar(purchase.status);
    col->add(stops_);
    next_ = softText(purchaseNext(purchase, ceoName, env.me));
    col->add(wrapLine({new StatusChip(lamp_), next_}, 10, 4));
    row->addWidget(col, 1);
    row->addSpacing(12);
    amount_ = amountText(purchase.cost, 17);
    row->addWidget(amount_, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addWidget(chevron(24), 0, Qt::AlignVCenter);

    hfw(this);
    // The state is read once here; the row does not follow later navigation by any code in this
    // constructor.
    setSelectedState(env.openHere(path));
    setOnTap([env, path] { env.openPath(path); });
}

void PurchaseRow::paintFace(QPainter &p) {
    if (!selectedState()) return;
    const ZdColors &z = zdc(this);
    p.fillRect(rect(), z.surfaceSoft);
    p.setPen(QPen(z.ink, 2));
    p.setBrush(Qt::NoBrush);
    // The 2 wide pen is centred on the rectangle's edge, so an inset of 1 keeps the whole stroke
    // inside the widget.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

// ---- ProjectPurchaseRow ------------------------------------------------

QString ProjectPurchaseRow::whenText(const PurchaseCard &p, const QDateTime &now) {
    // Only the "ordered" status uses the expected day. Once received, a request goes back to the
    // day it was created, even if an expected day is still set.
    if (p.status == "ordered" && p.expectedOn) return "Expected " + fmt::day(*p.expectedOn, now);
    return fmt::nearDay(p.createdAt, now);
}

ProjectPurchaseRow::ProjectPurchaseRow(const PurchaseCard &purchase, RowEnv env, QWidget *parent)
    : ZdTappable(parent), lamp_(purchaseLampOf(purchase.status)) {
    const QString path = routes::pathWith(QStringLiteral("/purchase/"), purchase.id);
    ViewState::markRecord(this, QStringLiteral("purchase:") + purchase.id);
    setShapeRadius(0);
    setAccessibleName(purchase.title);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(0);
    // The lamp stands alone here without its label; the key alone picks its icon and colour.
    row->addWidget(new StatusLamp(lamp_.key, 32), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    auto *col = new Col(4);
    col->add(cappedTitle(purchase.title));
    when_ = softText(whenText(purchase));
    col->add(wrapLine(
        {new Fact({}, fmt::firstName(purchase.requestedBy.fullName), {}, Avatar::of(purchase.requestedBy, 20)), when_},
        12, 2));
    // Stretch 1 gives the column all spare width, which pushes the amount and chevron to the right
    // edge.
    row->addWidget(col, 1);
    row->addSpacing(10);
    amount_ = amountText(purchase.cost, 16);
    row->addWidget(amount_, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addWidget(chevron(24), 0, Qt::AlignVCenter);

    hfw(this);
    // Never highlighted: the project's own pane is what stands open.
    setOnTap([env, path] { env.openPath(path); });
}
