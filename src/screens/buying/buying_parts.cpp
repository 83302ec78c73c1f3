/*
 * Turns one loaded purchase request into widgets. Each part function reads the request by
 * reference and returns a new widget, so whatever a tap or a late-made row needs is copied into
 * its closure. The state card holds PurchaseStops, a hand-painted strip whose sub-lines are worked
 * out once in its constructor and whose dots follow from the status at paint time; a changed
 * request is shown by building the parts anew. runMenu is a coroutine that waits for a pick and
 * passes it on to the edit route or to the cancel and delete sheets.
 */
#include "screens/buying/buying_parts.h"

#include "core/fixed_colors.h"
#include "core/format.h"
#include "core/stored_files.h"
#include "screens/buying/buying_actions.h"
#include "screens/buying/buying_rules.h"
#include "ui/kit/kit.h"
#include "ui/router/router_table.h"
#include "ui/rows/status.h"
#include "ui/rows/task_widgets.h"
#include "ui/scaffold/screen_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace buying {

// Any kind other than the two tested here, an empty one included, falls through to the Project
// chip.
KindChip *kindChip(const QString &kind) {
    if (kind == QLatin1String("general"))
        return new KindChip(QStringLiteral("General"), QStringLiteral("work_outline"));
    if (kind == QLatin1String("company")) return new KindChip(QStringLiteral("Company"), QStringLiteral("business"));
    return new KindChip(QStringLiteral("Project"), QStringLiteral("pending"));
}

// The request, choices and settle are taken by value because the coroutine goes on after its
// caller has returned and must own what it reads then. The context is a bare pointer and needs the
// guard below.
QCoro::Task<void> runMenu(QWidget *context, Doing ref, PurchaseDetail request, QList<Choice<QString>> choices,
                          Settle cancelled) {
    // The screen may be closed while the sheet is open; the guarded pointer is then null and the
    // check after the wait ends the run.
    QPointer<QWidget> alive(context);
    auto pick = pickOne<QString>(context, choices, request.title);
    const std::optional<QString> picked = co_await std::move(pick);
    if (!picked || !alive) co_return;
    // The ids compared here are the ones PurchaseScreen::openMenu gives its choices. An id that
    // matches none of them does nothing, so a new menu entry needs a branch here too.
    if (*picked == QLatin1String("edit")) {
        if (Navigation *nav = Navigation::of(alive))
            nav->push(routes::pathWith(QStringLiteral("/buy?edit="), request.id));
    } else if (*picked == QLatin1String("cancel")) {
        // The settle is moved because this branch is its only use; the edit and delete branches go
        // without one.
        auto run = cancelPurchase(alive, ref, request, std::move(cancelled));
        co_await std::move(run);
    } else if (*picked == QLatin1String("delete")) {
        auto run = deletePurchase(alive, ref, request);
        co_await std::move(run);
    }
}

} // namespace buying

// ---- the four stops ------------------------------------------------------

namespace {
// Both arrays are indexed by the stop number 0 to 3, the same number doneCount and currentIndex
// work with. Another stop would also have to reach subs_, the loops in paintEvent and the division
// of the width by four.
const char *const stopNames[] = {"Asked", "Approved", "Ordered", "Received"};
const char *const stopIcons[] = {"shopping_cart", "verified", "local_shipping", "inventory_2"};
// sizeHint and paintEvent both build on these two sizes, so the fixed height follows when either
// is changed.
constexpr int dotSize = 36;
constexpr int halo = 4; // room above the current dot for its halo
} // namespace

// Counts the stops that get a check mark. Requested and returned fall to the last line, since only
// the asking is behind them; approved gives 2, which ticks Asked and Approved.
int PurchaseStops::doneCount(const QString &s) {
    if (s == purchase_status::approved) return 2;
    if (s == purchase_status::ordered) return 3;
    if (s == purchase_status::received) return 4;
    return 1;
}

// Stops count from 0, so the number of done stops is also the index of the next one: approved has
// 2 done and index 2 is Ordered. For received that would be 4, past the last stop, hence -1.
int PurchaseStops::currentIndex(const QString &s) { return s == purchase_status::received ? -1 : doneCount(s); }

// Each of the four steps below appends exactly one entry, an empty one where there is nothing to
// say, because paintEvent finds a sub-line by its stop's index. A recorded date goes before any
// hint taken from the status.
PurchaseStops::PurchaseStops(const PurchaseDetail &r, const QString &ceo, bool mayApprove, QWidget *parent)
    : QWidget(parent), status_(r.status) {
    subs_ << fmt::nearDay(r.createdAt);
    // Without an approval date, only a requested purchase gets a hint here; a returned one leaves
    // the place empty.
    if (r.approvedAt)
        subs_ << fmt::nearDay(*r.approvedAt);
    else if (r.status == purchase_status::requested)
        subs_ << (mayApprove ? QStringLiteral("Your turn") : ceo + " checks");
    else
        subs_ << QString();
    if (r.orderedAt)
        subs_ << fmt::nearDay(*r.orderedAt);
    else if (r.status == purchase_status::approved)
        subs_ << QStringLiteral("To do");
    else
        subs_ << QString();
    // The expected day is shown for any status as long as no receipt is recorded, so it can stand
    // there before the order is marked.
    if (r.receivedAt)
        subs_ << fmt::nearDay(*r.receivedAt);
    else if (r.expectedOn)
        subs_ << "Expected " + fmt::day(*r.expectedOn);
    else
        subs_ << QString();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height never depends on the width or the texts, so it is fixed once here.
    setFixedHeight(sizeHint().height());
}

// From top to bottom: halo, dot, gap, name line, gap and the sub-line block, 4 + 36 + 8 + 18 + 2 +
// 32 = 100 px. paintEvent places its rectangles by the same numbers, so both must change together.
QSize PurchaseStops::sizeHint() const { return {320, halo + dotSize + 8 + 18 + 2 + 32}; }
// Only the width may shrink: at 200 px each stop still has a 50 px column.
QSize PurchaseStops::minimumSizeHint() const { return {200, sizeHint().height()}; }

// Paints in two passes, first all connectors, then dots with their texts, so that the dots cover
// the line ends. Everything is computed from the current width, so a resize needs no stored
// layout.
void PurchaseStops::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = zdc(this);
    const QColor done = z.lamp(QStringLiteral("done")).strong;
    const QColor waiting = z.lamp(QStringLiteral("waiting")).strong;
    const int doneN = doneCount(status_);
    const int current = currentIndex(status_);
    // Four equal columns with a dot in the middle of each: at 320 px a column is 80 wide and the
    // centres lie at 40, 120, 200 and 280. Dividing by 4.0 keeps the fraction for widths that four
    // does not divide.
    const qreal col = width() / 4.0;
    const qreal cy = halo + dotSize / 2.0;
    // Each stop draws the half line on its left and the half on its right within its own column;
    // the first has no left half and the last no right half.
    for (int i = 0; i < 4; ++i) {
        const qreal cx = col * i + col / 2;
        // Connector halves, under the dots.
        if (i > 0) p.fillRect(QRectF(col * i, cy - 1.5, col / 2, 3), i < doneN ? done : z.line);
        // The right half asks about the next stop, just as that stop's left half does, so both
        // halves of a connector get one colour. With 2 done, the line from stop 0 to 1 is in the
        // done colour and the line from 1 to 2 is plain.
        if (i < 3) p.fillRect(QRectF(cx, cy - 1.5, col / 2, 3), i + 1 < doneN ? done : z.line);
    }
    for (int i = 0; i < 4; ++i) {
        const qreal cx = col * i + col / 2;
        const QRectF dot(cx - dotSize / 2.0, halo, dotSize, dotSize);
        if (i < doneN) {
            p.setPen(Qt::NoPen);
            p.setBrush(done);
            p.drawEllipse(dot);
            paintGlyph(p, dot, QStringLiteral("check"), 20, fixedColors::onStrong());
        } else if (i == current) {
            // The halo is the dot grown by 4 px on each side at 30 % opacity. It is painted before
            // the solid dot, and its top edge lands at y = 0 because the dot starts at y = 4.
            QColor ring = waiting;
            ring.setAlphaF(0.3);
            p.setPen(Qt::NoPen);
            p.setBrush(ring);
            p.drawEllipse(dot.adjusted(-halo, -halo, halo, halo));
            p.setBrush(waiting);
            p.drawEllipse(dot);
            paintGlyph(p, dot, QLatin1String(stopIcons[i]), 18, fixedColors::onStrong());
        } else {
            // The 1.5 px pen runs along the middle of the outline and reaches 0.75 px outwards, so
            // shrinking the circle by 1 px keeps it inside the dot's square.
            p.setPen(QPen(z.line, 1.5));
            p.setBrush(z.surface);
            p.drawEllipse(dot.adjusted(1, 1, -1, -1));
            paintGlyph(p, dot, QLatin1String(stopIcons[i]), 18, z.muted);
        }
        // Done and current stops have their names in full ink, but only the current one is also
        // heavier.
        const bool strong = i < doneN || i == current;
        QFont f = styles::caption({}, i == current ? 600 : 400).font();
        p.setFont(f);
        p.setPen(strong ? z.ink : z.muted);
        // Two pixels are left free on each side of the column, so neighbouring names stay at least
        // 4 px apart.
        const QRectF nameRect(col * i + 2, halo + dotSize + 8, col - 4, 18);
        p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter, QLatin1String(stopNames[i]));
        if (!subs_.value(i).isEmpty()) {
            p.setFont(styles::tag({}, 400).font());
            p.setPen(z.muted);
            // Starts 20 px below the top of the name: its 18 px line and the 2 px gap counted in
            // sizeHint. Longer texts wrap within the 32 px block.
            const QRectF subRect(col * i + 2, halo + dotSize + 8 + 20, col - 4, 32);
            p.drawText(subRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, subs_.value(i));
        }
    }
}

// ---- the request screen's parts ------------------------------------------

namespace buying {

// The "asked" fact is left out when the viewer made the request. While the viewer's id is still
// empty the fact is shown, since nothing tells yet whose request it is.
QWidget *headPart(const PurchaseDetail &r, const QString &me, bool mayApprove) {
    auto *col = new Col(gap::item);
    auto *place =
        new ZdText(buying::placeOf(r) + " · P-" + QString::number(r.number), styles::bodySmall(role(&ZdColors::muted)));
    place->setMaxLines(kNameLines);
    col->add(wrapLine({buying::kindChip(r.kind), place}, gap::row, gap::tight));
    auto *title = new ZdText(r.title, styles::pageTitle());
    title->setMaxLines(kRecordTitleLines);
    col->add(title);
    QList<QWidget *> line{new StatusChip(purchaseScreenLamp(r, mayApprove), true)};
    if (me.isEmpty() || r.requestedBy.id != me)
        line << new Fact({}, fmt::firstName(r.requestedBy.fullName) + " asked " + fmt::nearDay(r.createdAt).toLower(),
                         {}, Avatar::of(r.requestedBy, 22));
    col->add(wrapLine(line, 12, 6));
    return col;
}

// Lamp and texts are worked out from the same status and the same mayApprove, so a viewer who may
// approve reads "Waiting for you" beside "Your turn".
QWidget *statePart(const PurchaseDetail &r, bool mayApprove, const QString &ceo, const QString &me) {
    const Lamp lamp = purchaseScreenLamp(r, mayApprove);
    const auto [headline, line] = purchaseStateTexts(r, mayApprove, ceo, me);
    auto *inner = new Col(gap::block);
    auto *top = new QWidget;
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    // 14: the lamp stands a little apart from its texts
    row->setSpacing(14);
    row->addWidget(new StatusLamp(lamp.key, 44), 0, Qt::AlignTop);
    auto *texts = new Col(gap::hair);
    // 17 px: the headline beside the 44 px lamp, between a card title and a row title.
    texts->add(new ZdText(headline, ts({}, 24, 17, 600)));
    // A request closed without a reason has an empty line; skipping it avoids a blank text under
    // the headline.
    if (!line.isEmpty()) texts->add(new ZdText(line, styles::bodySmall(role(&ZdColors::muted))));
    row->addWidget(texts, 1);
    inner->add(top);
    // doneCount gives 1 for a closed request, which would draw Approved as the current stop
    // although nothing more is going to happen, so the strip is left out.
    if (r.status != purchase_status::rejected && r.status != purchase_status::cancelled)
        inner->add(new PurchaseStops(r, ceo, mayApprove));
    return new ZdCard(inner);
}

QWidget *itemsPart(const PurchaseDetail &r) {
    // The lines are made as the card wants them (a long request makes those near the view); the total is the last row.
    const QList<PurchaseLine> lines = r.lines;
    // toPaise only tests here whether the quantity is a number; its result is not used further. An
    // unreadable quantity with the unit kg shows as "0 kg", and with an empty unit the trim
    // removes the space left behind.
    const auto lineRow = [](const PurchaseLine &l) -> QWidget * {
        const auto paise = fmt::toPaise(l.quantity);
        QStringList parts{(fmt::quantity(paise ? l.quantity : QStringLiteral("0")) + " " + l.unit).trimmed()};
        if (!l.specification.isEmpty()) parts << l.specification;
        if (l.materialLine) parts << QStringLiteral("from the project’s list");
        auto *amount = new ZdText(fmt::money(l.estimatedCost), styles::body({}, 600));
        amount->setWrap(false);
        return new ZdRow(l.item, RowOptions{.subtitle = parts.join(" · "), .trailing = amount});
    };
    // The amounts are copied into the closure because the row may be made after this function has
    // returned, when the request reference may no longer be valid.
    const auto totalRow = [cost = r.cost, estimated = r.estimatedCost, bill = r.actualCost.has_value()]() -> QWidget * {
        auto *total = new ZdText(fmt::money(cost), styles::cardTitle());
        total->setWrap(false);
        // Once there is an actual cost the row is named after the bill and the estimate moves to
        // the subtitle, so both sums stay readable.
        if (bill)
            return new ZdRow(
                QStringLiteral("Bill amount"),
                RowOptions{.subtitle = "Asked for " + fmt::money(estimated), .trailing = total, .titleWeight = 600});
        return new ZdRow(QStringLiteral("Total"), RowOptions{.trailing = total, .titleWeight = 600});
    };
    auto *col = new Col(gap::row);
    col->add(new GroupTitle(QStringLiteral("Items"),
                            r.lines.size() >= 2 ? std::optional<int>(r.lines.size()) : std::nullopt));
    // One row more than there are lines, and the index equal to the line count is the total. Three
    // lines give rows 0 to 2 for items and row 3 for the total; with no lines, row 0 is the total.
    col->add(new ListCard(RowMaker{int(lines.size()) + 1, [lines, lineRow, totalRow](int i) -> QWidget * {
                                       return i < lines.size() ? lineRow(lines[i]) : totalRow();
                                   }}));
    return col;
}

namespace {

QWidget *factLine(const QString &icon, const QString &label, const QString &value) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::row);
    row->addWidget(new ZdIcon(icon, 18, role(&ZdColors::muted)), 0, Qt::AlignTop);
    // 14 px on the value's 22 px line, so key and value share their baseline.
    auto *key = new ZdText(label, ts(role(&ZdColors::muted), 22, 14));
    // The same label width in each line makes the values of the whole card start at one left edge.
    key->setFixedWidth(92);
    row->addWidget(key, 0, Qt::AlignTop);
    row->addWidget(new ZdText(value, styles::body({}, 600)), 1);
    return w;
}

} // namespace

// Date and vendor are always listed, with a text of their own when unset; order number and note
// appear only when filled.
QWidget *factsPart(const PurchaseDetail &r) {
    auto *col = new Col(gap::row);
    col->add(factLine("event", "Needed by", r.neededBy ? fmt::day(*r.neededBy) : QStringLiteral("No date")));
    col->add(factLine("store", "Vendor", r.vendor.isEmpty() ? QStringLiteral("Not sure") : r.vendor));
    if (!r.orderReference.isEmpty()) col->add(factLine("label", "Order no.", r.orderReference));
    if (!r.description.isEmpty()) col->add(factLine("notes", "Note", r.description));
    return new ZdCard(col);
}

// Money already committed counts as spent. With 40,000 spent, 10,000 committed and a request of
// 5,000, the card shows 50,000 and, while the request is still waiting, 55,000 after it. In any
// other status the last row is left out.
QWidget *moneyPart(const PurchaseDetail &r, const Project &project, const FinanceDetail &f) {
    auto *col = new Col(gap::item);
    col->add(new ZdText(project.name + " money", styles::rowTitle({}, 600)));
    col->add(new Kv(QStringLiteral("Project value (client’s order)"), fmt::money(f.poValue), {}, true));
    col->add(new Kv(QStringLiteral("Spent so far"), fmt::money(fmt::sumAmounts({f.spent, f.committed})), {}, true));
    if (r.status == purchase_status::requested)
        col->add(new Kv(QStringLiteral("After this request"),
                        fmt::money(fmt::sumAmounts({f.spent, f.committed, r.cost})), {}, true));
    return new ZdCard(col);
}

// The closures keep the container by pointer, so it must outlive the widget; the context is
// guarded because it may go first.
QWidget *billsPart(const PurchaseDetail &r, QWidget *context, Container &c) {
    QPointer<QWidget> alive(context);
    LinkText *add = nullptr;
    // A rejected or cancelled request takes no new bills, but those it already has are still
    // listed below.
    if (r.status != purchase_status::rejected && r.status != purchase_status::cancelled) {
        Container *cp = &c;
        add = new LinkText(QStringLiteral("+ Add the bill"), [alive, cp, r] {
            // The task is not awaited: the coroutine starts at the call and runs on by itself
            // after the click handler returns.
            if (alive) addPurchaseBill(alive, *cp, r);
        });
    }
    auto *col = new Col(gap::row);
    col->add(new GroupTitle(QStringLiteral("Bills and photos"), std::nullopt, add));
    if (!r.attachments.isEmpty()) {
        QList<QWidget *> rows;
        Container *cp = &c;
        for (const PurchaseAttachment &a : r.attachments) {
            const QString sub = (a.isBill ? QStringLiteral("Bill · ") : QString()) + fmt::day(a.createdAt) + " · " +
                                fmt::fileSize(a.file.size);
            // The tap handler gets its own copy of the file, as the loop variable refers into the
            // request's list and is gone by then.
            const StoredFile file = a.file;
            rows << new ZdRow(
                a.file.name,
                RowOptions{.subtitle = sub,
                           .leading = new IconTile(QStringLiteral("receipt"), QStringLiteral("grey"), 40),
                           .trailing = new ZdIcon(QStringLiteral("file_download"), 20, role(&ZdColors::muted)),
                           .onTap = [alive, cp, file] {
                               if (!alive) return;
                               attempt(alive, [cp, file] { return openStoredFile(*cp, file); });
                           }});
        }
        col->add(new ListCard(rows));
    }
    return col;
}

// Walks the list from its end, so the last event given becomes the top row.
QWidget *historyPart(const QList<PurchaseEvent> &events, const QString &me) {
    QList<QWidget *> rows;
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        const PurchaseEvent &e = *it;
        QString sub = fmt::nearDay(e.createdAt) + ", " + fmt::clock(e.createdAt);
        if (!e.note.isEmpty()) sub += " · " + buying::quoted(e.note);
        // An event without an actor gets an icon tile of the avatar's size, which keeps the texts
        // aligned. The cast gives both arms of the conditional a common type.
        QWidget *lead = e.actor ? static_cast<QWidget *>(Avatar::of(*e.actor, 36))
                                : new IconTile(QStringLiteral("history"), QStringLiteral("grey"), 36);
        rows << new ZdRow(purchaseEventText(e, me), RowOptions{.subtitle = sub, .leading = lead});
    }
    auto *col = new Col(gap::row);
    col->add(new GroupTitle(QStringLiteral("What happened")));
    col->add(new ListCard(rows));
    return col;
}

} // namespace buying
