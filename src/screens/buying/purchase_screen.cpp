#include "screens/buying/purchase_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "core/stored_files.h"
#include "screens/buying/buying_actions.h"
#include "screens/buying/buying_parts.h"
#include "ui/kit/icon_action.h"
#include "ui/kit/kit.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router_table.h"
#include "ui/rows/sees_money.h"
#include "ui/rows/purchase_widgets.h"
#include "ui/rows/task_widgets.h"
#include "ui/scaffold/screen_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

bool mayApproveNow(const PurchaseDetail &r) {
    return r.status == purchase_status::requested && r.allowedActions.contains(QStringLiteral("approve"));
}

QString placeOf(const PurchaseDetail &r) {
    if (r.kind == QLatin1String("company")) return QStringLiteral("Company");
    return r.project ? r.project->name : QString();
}

QString quoted(const QString &text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

} // namespace

Lamp purchaseScreenLamp(const PurchaseDetail &r, bool mayApprove) {
    if (r.status == purchase_status::requested)
        return {QStringLiteral("waiting"), mayApprove ? QStringLiteral("Waiting for you") : QStringLiteral("Waiting for the CEO")};
    if (r.status == purchase_status::returned) return {QStringLiteral("waiting"), QStringLiteral("Sent back for changes")};
    if (r.status == purchase_status::approved) return {QStringLiteral("waiting"), QStringLiteral("Approved – to order")};
    return purchaseLampOf(r.status);
}

QPair<QString, QString> purchaseStateTexts(const PurchaseDetail &r, bool mayApprove, const QString &ceo,
                                           const QString &me) {
    const QString s = r.status;
    if (s == purchase_status::requested) {
        if (mayApprove) return {"Your turn", "Approve it, send it back for changes, or reject it."};
        return {"What happens next", ceo + " checks it. You get a notification when he decides."};
    }
    if (s == purchase_status::returned)
        return {ceo + " wants a change",
                r.returnReason.isEmpty() ? QStringLiteral("Change it and send it again.") : quoted(r.returnReason)};
    if (s == purchase_status::approved) {
        if (!me.isEmpty() && r.requestedBy.id == me)
            return {"Approved", "Order it now, or mark it received if you bought it."};
        return {"Approved", fmt::firstName(r.requestedBy.fullName) + " or " + ceo + " orders it."};
    }
    if (s == purchase_status::ordered)
        return {"On the way", r.expectedOn ? "Expected " + fmt::day(*r.expectedOn) + ". Mark it received with the bill."
                                           : QStringLiteral("Mark it received when it arrives, with the bill.")};
    if (s == purchase_status::received) return {"Received", "Bought for " + fmt::money(r.cost) + "."};
    const QString line = r.closedReason.isEmpty() ? QString() : quoted(r.closedReason);
    if (s == purchase_status::rejected) return {"Rejected", line};
    return {"Cancelled", line};
}

QString purchaseEventText(const PurchaseEvent &e, const QString &me) {
    static const QHash<QString, QString> what{
        {"requested", "asked to buy it"}, {"approved", "approved it"},   {"returned", "sent it back for changes"},
        {"resent", "sent it again"},      {"rejected", "rejected it"},   {"ordered", "ordered it"},
        {"received", "received it"},      {"cancelled", "cancelled it"}, {"edited", "changed it"},
    };
    const QString who = !e.actor                           ? QStringLiteral("Someone")
                        : (!me.isEmpty() && e.actor->id == me) ? QStringLiteral("You")
                                                           : fmt::firstName(e.actor->fullName);
    return who + " " + what.value(e.type, e.type);
}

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
        QFont f = ts({}, 18, 13, i == current ? 600 : 400).font();
        p.setFont(f);
        p.setPen(strong ? z.ink : z.muted);
        const QRectF nameRect(col * i + 2, halo + dotSize + 8, col - 4, 18);
        p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter, QLatin1String(stopNames[i]));
        if (!subs_.value(i).isEmpty()) {
            p.setFont(ts({}, 16, 12).font());
            p.setPen(z.muted);
            const QRectF subRect(col * i + 2, halo + dotSize + 8 + 20, col - 4, 32);
            p.drawText(subRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, subs_.value(i));
        }
    }
}

// ---- the screen ------------------------------------------------------------

namespace {

QWidget *headPart(const PurchaseDetail &r, const QString &me, bool mayApprove) {
    auto *col = new Col(8);
    auto *place = new ZdText(placeOf(r) + " · P-" + QString::number(r.number), ts(role(&ZdColors::muted), 20, 14));
    col->add(wrapLine({buying::kindChip(r.kind), place}, 10, 4));
    col->add(new ZdText(r.title, ts({}, 30, 24, 600)));
    QList<QWidget *> line{new StatusChip(purchaseScreenLamp(r, mayApprove), true)};
    if (me.isEmpty() || r.requestedBy.id != me)
        line << new Fact({}, fmt::firstName(r.requestedBy.fullName) + " asked " + fmt::nearDay(r.createdAt).toLower(), {},
                         Avatar::of(r.requestedBy, 22));
    col->add(wrapLine(line, 12, 6));
    return col;
}

QWidget *statePart(const PurchaseDetail &r, bool mayApprove, const QString &ceo, const QString &me) {
    const Lamp lamp = purchaseScreenLamp(r, mayApprove);
    const auto [headline, line] = purchaseStateTexts(r, mayApprove, ceo, me);
    auto *inner = new Col(16);
    auto *top = new QWidget;
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new StatusLamp(lamp.key, 44), 0, Qt::AlignTop);
    auto *texts = new Col(2);
    texts->add(new ZdText(headline, ts({}, 24, 17, 600)));
    if (!line.isEmpty()) texts->add(new ZdText(line, ts(role(&ZdColors::muted), 20, 14)));
    row->addWidget(texts, 1);
    inner->add(top);
    if (r.status != purchase_status::rejected && r.status != purchase_status::cancelled)
        inner->add(new PurchaseStops(r, ceo, mayApprove));
    return new ZdCard(inner);
}

QWidget *itemsPart(const PurchaseDetail &r) {
    // The lines are made as the card wants them (a long request makes those near the view); the total is the last row.
    const QList<PurchaseLine> lines = r.lines;
    const auto lineRow = [](const PurchaseLine &l) -> QWidget * {
        const auto paise = fmt::toPaise(l.quantity);
        QStringList parts{(fmt::quantity(paise ? l.quantity : QStringLiteral("0")) + " " + l.unit).trimmed()};
        if (!l.specification.isEmpty()) parts << l.specification;
        if (l.materialLine) parts << QStringLiteral("from the project’s list");
        auto *amount = new ZdText(fmt::money(l.estimatedCost), ts({}, 22, 15, 600));
        amount->setWrap(false);
        return new ZdRow(l.item, RowOptions{.subtitle = parts.join(" · "), .trailing = amount});
    };
    const auto totalRow = [cost = r.cost, estimated = r.estimatedCost, bill = r.actualCost.has_value()]() -> QWidget * {
        auto *total = new ZdText(fmt::money(cost), ts({}, 26, 19, 600));
        total->setWrap(false);
        if (bill)
            return new ZdRow(QStringLiteral("Bill amount"), RowOptions{.subtitle = "Asked for " + fmt::money(estimated),
                                                                      .trailing = total, .titleWeight = 600});
        return new ZdRow(QStringLiteral("Total"), RowOptions{.trailing = total, .titleWeight = 600});
    };
    auto *col = new Col(10);
    col->add(new GroupTitle(QStringLiteral("Items"), r.lines.size() >= 2 ? std::optional<int>(r.lines.size()) : std::nullopt));
    col->add(new ListCard(RowMaker{int(lines.size()) + 1, [lines, lineRow, totalRow](int i) -> QWidget * {
                                       return i < lines.size() ? lineRow(lines[i]) : totalRow();
                                   }}));
    return col;
}

QWidget *factLine(const QString &icon, const QString &label, const QString &value) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new ZdIcon(icon, 18, role(&ZdColors::muted)), 0, Qt::AlignTop);
    auto *key = new ZdText(label, ts(role(&ZdColors::muted), 22, 14));
    key->setFixedWidth(92);
    row->addWidget(key, 0, Qt::AlignTop);
    row->addWidget(new ZdText(value, ts({}, 22, 15, 600)), 1);
    return w;
}

QWidget *factsPart(const PurchaseDetail &r) {
    auto *col = new Col(10);
    col->add(factLine("event", "Needed by", r.neededBy ? fmt::day(*r.neededBy) : QStringLiteral("No date")));
    col->add(factLine("store", "Vendor", r.vendor.isEmpty() ? QStringLiteral("Not sure") : r.vendor));
    if (!r.orderReference.isEmpty()) col->add(factLine("label", "Order no.", r.orderReference));
    if (!r.description.isEmpty()) col->add(factLine("notes", "Note", r.description));
    return new ZdCard(col);
}

QWidget *moneyPart(const PurchaseDetail &r, const Project &project, const FinanceDetail &f) {
    auto *col = new Col(8);
    col->add(new ZdText(project.name + " money", ts({}, 22, 16, 600)));
    col->add(new Kv(QStringLiteral("Project value (client’s order)"), fmt::money(f.poValue), {}, true));
    col->add(new Kv(QStringLiteral("Spent so far"), fmt::money(fmt::sumAmounts({f.spent, f.committed})), {}, true));
    if (r.status == purchase_status::requested)
        col->add(new Kv(QStringLiteral("After this request"), fmt::money(fmt::sumAmounts({f.spent, f.committed, r.cost})),
                        {}, true));
    return new ZdCard(col);
}

QWidget *billsPart(const PurchaseDetail &r, QWidget *context, Container &c) {
    QPointer<QWidget> alive(context);
    LinkText *add = nullptr;
    if (r.status != purchase_status::rejected && r.status != purchase_status::cancelled) {
        Container *cp = &c;
        add = new LinkText(QStringLiteral("+ Add the bill"), [alive, cp, r] {
            if (alive) addPurchaseBill(alive, *cp, r);
        });
    }
    auto *col = new Col(10);
    col->add(new GroupTitle(QStringLiteral("Bills and photos"), std::nullopt, add));
    if (!r.attachments.isEmpty()) {
        QList<QWidget *> rows;
        Container *cp = &c;
        for (const PurchaseAttachment &a : r.attachments) {
            const QString sub = (a.isBill ? QStringLiteral("Bill · ") : QString()) + fmt::day(a.createdAt) + " · " +
                                fmt::fileSize(a.file.size);
            const StoredFile file = a.file;
            rows << new ZdRow(a.file.name,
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

QWidget *historyPart(const QList<PurchaseEvent> &events, const QString &me) {
    QList<QWidget *> rows;
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        const PurchaseEvent &e = *it;
        QString sub = fmt::nearDay(e.createdAt) + ", " + fmt::clock(e.createdAt);
        if (!e.note.isEmpty()) sub += " · " + quoted(e.note);
        QWidget *lead = e.actor ? static_cast<QWidget *>(Avatar::of(*e.actor, 36))
                                : new IconTile(QStringLiteral("history"), QStringLiteral("grey"), 36);
        rows << new ZdRow(purchaseEventText(e, me), RowOptions{.subtitle = sub, .leading = lead});
    }
    auto *col = new Col(10);
    col->add(new GroupTitle(QStringLiteral("What happened")));
    col->add(new ListCard(rows));
    return col;
}

} // namespace

PurchaseScreen::PurchaseScreen(Container &container, QString id, QWidget *parent)
    : Screen(ScreenParams{.title = QStringLiteral("Buying"), .gap = 20}, parent), c_(container), id_(std::move(id)) {
    purchase_ = purchaseProvider(c_, id_);
    events_ = purchaseEventsProvider(c_, id_);
    ceo_ = ceoNameProvider(c_);
    const auto state = [this] {
        LoadedState s;
        s.hasData = purchase_->value().has_value();
        s.error = purchase_->error();
        s.running = purchase_->running();
        s.dataVersion = purchase_->version() + events_->version() + extra_ +
                        (project_ ? project_->version() : 0) + (finance_ ? finance_->version() : 0);
        return s;
    };
    QPointer<PurchaseScreen> self(this);
    loaded_ = new Loaded(state, [this] { return body(); }, [self] {
        if (self) self->purchase_->invalidate();
    });
    setChildren({loaded_});
    follow();
    bindSecondary();
    refreshChrome();
}

PurchaseScreen::~PurchaseScreen() = default;

void PurchaseScreen::follow() {
    connect(purchase_.get(), &ReaderBase::changed, this, [this] {
        bindSecondary();
        loaded_->refresh();
        refreshChrome();
    });
    loaded_->follow(events_.get(), &ReaderBase::changed);
    const auto bump = [this] {
        ++extra_;
        loaded_->refresh();
        refreshChrome();
    };
    connect(ceo_.get(), &CeoName::changed, this, bump);
    connect(&c_.myIdProvider(), &ObservableBase::changed, this, bump);
    connect(&c_.isOwnerProvider(), &ObservableBase::changed, this, [this, bump] {
        bindSecondary();
        bump();
    });
}

// The project and its money are read once the request names its project.
void PurchaseScreen::bindSecondary() {
    const auto &r = purchase_->value();
    const QString projectId = r && r->project ? r->project->id : QString();
    if (projectId != boundProject_) {
        boundProject_ = projectId;
        project_.reset();
        finance_.reset();
        boundFinance_ = false;
        if (!projectId.isEmpty()) {
            project_ = projectProvider(c_, projectId);
            loaded_->follow(project_.get(), &ReaderBase::changed);
        }
    }
    const bool wantsFinance = r && !projectId.isEmpty() && r->kind == QLatin1String("project") &&
                              (c_.isOwnerProvider().value() || r->allowedActions.contains(QStringLiteral("approve")));
    if (wantsFinance != boundFinance_) {
        boundFinance_ = wantsFinance;
        finance_ = wantsFinance ? financeProvider(c_, projectId) : nullptr;
        if (finance_) loaded_->follow(finance_.get(), &ReaderBase::changed);
    }
}

QWidget *PurchaseScreen::body() {
    const PurchaseDetail &r = *purchase_->value();
    const QString me = c_.myIdProvider().value();
    const QString ceo = ceo_->value();
    const bool mayApprove = mayApproveNow(r);
    auto *col = new Col(20);
    col->add(headPart(r, me, mayApprove));
    col->add(statePart(r, mayApprove, ceo, me));
    col->add(itemsPart(r));
    col->add(factsPart(r));
    if (finance_ && finance_->value() && project_ && project_->value() &&
        seesMoney(*project_->value(), c_.isOwnerProvider().value()))
        col->add(moneyPart(r, *project_->value(), *finance_->value()));
    col->add(billsPart(r, this, c_));
    if (events_->value() && !events_->value()->isEmpty()) col->add(historyPart(*events_->value(), me));
    return col;
}

// The foot bar and the More button follow the request as loaded.
void PurchaseScreen::refreshChrome() {
    const auto &r = purchase_->value();
    const quint64 version = purchase_->version() + extra_;
    if (version == chromeVersion_ && ceo_->value() == chromeCeo_) return;
    chromeVersion_ = version;
    chromeCeo_ = ceo_->value();
    if (!r) {
        setFooter(nullptr);
        setActions({});
        return;
    }
    footer_ = buildFooter(*r);
    setFooter(footer_);
    const bool hasMenu = r->allowedActions.contains(QStringLiteral("edit")) ||
                         r->allowedActions.contains(QStringLiteral("cancel")) ||
                         r->allowedActions.contains(QStringLiteral("delete"));
    if (hasMenu) {
        QPointer<PurchaseScreen> self(this);
        const PurchaseDetail request = *r;
        more_ = new IconAction(QStringLiteral("more_horiz"), QStringLiteral("More"), [self, request] {
            if (self) self->openMenu(request);
        });
        setActions({more_});
    } else {
        more_ = nullptr;
        setActions({});
    }
}

QList<ZdButton *> PurchaseScreen::footButtons() const {
    QList<ZdButton *> out;
    if (auto *bar = qobject_cast<FootBar *>(footer_.data()))
        for (QWidget *b : bar->buttons())
            if (auto *button = qobject_cast<ZdButton *>(b)) out << button;
    return out;
}

QWidget *PurchaseScreen::buildFooter(const PurchaseDetail &r) {
    const QStringList &allowed = r.allowedActions;
    Doing ref = c_.doing();
    QPointer<QWidget> self(this);
    const QString ceo = ceo_->value();
    const QString first = fmt::firstName(r.requestedBy.fullName);
    QList<QWidget *> buttons;
    if (allowed.contains(QStringLiteral("approve"))) {
        buttons << new ActionButton("Approve " + fmt::money(r.cost), [ref, r] { return purchaseAct(ref, r, "approve"); },
                                    Btn::primary, QStringLiteral("check"), "Approved. " + first + " has been told");
        buttons << new ZdButton(QStringLiteral("Send back for changes"), [self, ref, r] {
            if (self) sendPurchaseBack(self, ref, r);
        }, Btn::grey);
        buttons << new ZdButton(QStringLiteral("Reject"), [self, ref, r] {
            if (self) rejectPurchase(self, ref, r);
        }, Btn::danger);
    } else if (allowed.contains(QStringLiteral("resend"))) {
        const QString edit = routes::pathWith(QStringLiteral("/buy?edit="), r.id);
        buttons << new ZdButton(QStringLiteral("Change it and send again"), [self, edit] {
            if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(edit);
        }, Btn::primary);
        buttons << new ActionButton(QStringLiteral("Send again as it is"), [ref, r] { return purchaseAct(ref, r, "resend"); },
                                    Btn::grey, {}, "Sent to " + ceo);
    } else if (allowed.contains(QStringLiteral("order"))) {
        buttons << new ZdButton(QStringLiteral("Mark as ordered"), [self, ref, r] {
            if (self) orderPurchase(self, ref, r);
        }, Btn::primary);
        buttons << new ZdButton(QStringLiteral("It is here already"), [self, ref, r] {
            if (self) receivePurchase(self, ref, r);
        }, Btn::grey);
    } else if (allowed.contains(QStringLiteral("receive"))) {
        buttons << new ZdButton(QStringLiteral("Mark as received"), [self, ref, r] {
            if (self) receivePurchase(self, ref, r);
        }, Btn::primary);
    } else if (allowed.contains(QStringLiteral("cancel")) && r.requestedBy.id == c_.myIdProvider().value()) {
        buttons << new ZdButton(QStringLiteral("Cancel this request"), [self, ref, r] {
            if (self) cancelPurchase(self, ref, r);
        }, Btn::danger);
    }
    if (buttons.isEmpty()) return nullptr;
    return new FootBar(buttons);
}

void PurchaseScreen::openMenu(const PurchaseDetail &r) {
    QList<Choice<QString>> choices;
    const bool editable = r.status == purchase_status::requested || r.status == purchase_status::returned;
    if (r.allowedActions.contains(QStringLiteral("edit")) && editable)
        choices << Choice<QString>{"edit", "Change the items", std::nullopt, new IconTile("edit", "grey", 40)};
    if (r.allowedActions.contains(QStringLiteral("cancel")))
        choices << Choice<QString>{"cancel", "Cancel the request", std::nullopt, new IconTile("block", "grey", 40)};
    if (r.allowedActions.contains(QStringLiteral("delete")))
        choices << Choice<QString>{"delete", "Delete", std::nullopt, new IconTile("delete", "red", 40)};
    buying::runMenu(this, c_.doing(), r, choices);
}
