#include "screens/buying/purchase_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "core/stored_files.h"
#include "screens/buying/buying_actions.h"
#include "screens/buying/buying_parts.h"
#include "screens/buying/buying_rules.h"
#include "ui/kit/icon_action.h"
#include "ui/kit/kit.h"
#include "ui/kit/loaded_reader.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router_table.h"
#include "ui/rows/sees_money.h"
#include "ui/rows/purchase_widgets.h"
#include "ui/rows/task_widgets.h"
#include "ui/scaffold/screen_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// ---- the screen ------------------------------------------------------------

namespace {

QWidget *headPart(const PurchaseDetail &r, const QString &me, bool mayApprove) {
    auto *col = new Col(gap::item);
    auto *place = new ZdText(buying::placeOf(r) + " · P-" + QString::number(r.number), styles::bodySmall(role(&ZdColors::muted)));
    col->add(wrapLine({buying::kindChip(r.kind), place}, gap::row, gap::tight));
    col->add(new ZdText(r.title, styles::pageTitle()));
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
    if (!line.isEmpty()) texts->add(new ZdText(line, styles::bodySmall(role(&ZdColors::muted))));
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
        auto *amount = new ZdText(fmt::money(l.estimatedCost), styles::body({}, 600));
        amount->setWrap(false);
        return new ZdRow(l.item, RowOptions{.subtitle = parts.join(" · "), .trailing = amount});
    };
    const auto totalRow = [cost = r.cost, estimated = r.estimatedCost, bill = r.actualCost.has_value()]() -> QWidget * {
        auto *total = new ZdText(fmt::money(cost), styles::cardTitle());
        total->setWrap(false);
        if (bill)
            return new ZdRow(QStringLiteral("Bill amount"), RowOptions{.subtitle = "Asked for " + fmt::money(estimated),
                                                                      .trailing = total, .titleWeight = 600});
        return new ZdRow(QStringLiteral("Total"), RowOptions{.trailing = total, .titleWeight = 600});
    };
    auto *col = new Col(gap::row);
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
    row->setSpacing(gap::row);
    row->addWidget(new ZdIcon(icon, 18, role(&ZdColors::muted)), 0, Qt::AlignTop);
    // 14 px on the value's 22 px line, so key and value share their baseline.
    auto *key = new ZdText(label, ts(role(&ZdColors::muted), 22, 14));
    key->setFixedWidth(92);
    row->addWidget(key, 0, Qt::AlignTop);
    row->addWidget(new ZdText(value, styles::body({}, 600)), 1);
    return w;
}

QWidget *factsPart(const PurchaseDetail &r) {
    auto *col = new Col(gap::row);
    col->add(factLine("event", "Needed by", r.neededBy ? fmt::day(*r.neededBy) : QStringLiteral("No date")));
    col->add(factLine("store", "Vendor", r.vendor.isEmpty() ? QStringLiteral("Not sure") : r.vendor));
    if (!r.orderReference.isEmpty()) col->add(factLine("label", "Order no.", r.orderReference));
    if (!r.description.isEmpty()) col->add(factLine("notes", "Note", r.description));
    return new ZdCard(col);
}

QWidget *moneyPart(const PurchaseDetail &r, const Project &project, const FinanceDetail &f) {
    auto *col = new Col(gap::item);
    col->add(new ZdText(project.name + " money", styles::rowTitle({}, 600)));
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
    auto *col = new Col(gap::row);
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
        if (!e.note.isEmpty()) sub += " · " + buying::quoted(e.note);
        QWidget *lead = e.actor ? static_cast<QWidget *>(Avatar::of(*e.actor, 36))
                                : new IconTile(QStringLiteral("history"), QStringLiteral("grey"), 36);
        rows << new ZdRow(purchaseEventText(e, me), RowOptions{.subtitle = sub, .leading = lead});
    }
    auto *col = new Col(gap::row);
    col->add(new GroupTitle(QStringLiteral("What happened")));
    col->add(new ListCard(rows));
    return col;
}

} // namespace

PurchaseScreen::PurchaseScreen(Container &container, QString id, QWidget *parent)
    : Screen(ScreenParams{.title = QStringLiteral("Buying"), .gap = gap::section}, parent), c_(container),
      id_(std::move(id)) {
    purchase_ = purchaseProvider(c_, id_);
    events_ = purchaseEventsProvider(c_, id_);
    ceo_ = ceoNameProvider(c_);
    // Before the body follows the request: a request that names another project
    // has its readers bound by the time the body is drawn.
    connect(purchase_.get(), &ReaderBase::changed, this, [this] {
        bindSecondary();
        refreshChrome();
    });
    const auto chrome = [this] { refreshChrome(); };
    connect(ceo_.get(), &ObservableBase::changed, this, chrome);
    connect(&c_.myIdProvider(), &ObservableBase::changed, this, chrome);
    connect(&c_.isOwnerProvider(), &ObservableBase::changed, this, [this] {
        bindSecondary();
        refreshChrome();
    });
    loaded_ = loadedOver<PurchaseDetail>(
        purchase_, [this](const PurchaseDetail &) { return body(); }, retryOf(purchase_),
        {LoadedSource::reader(QStringLiteral("events"), events_), LoadedSource::value(QStringLiteral("ceo"), *ceo_),
         LoadedSource::value(QStringLiteral("me"), c_.myIdProvider()),
         LoadedSource::value(QStringLiteral("owner"), c_.isOwnerProvider())});
    setChildren({loaded_});
    bindSecondary();
    refreshChrome();
}

PurchaseScreen::~PurchaseScreen() = default;

// The project and its money are read once the request names its project; the
// body follows whichever readers are bound now.
void PurchaseScreen::bindSecondary() {
    if (!loaded_) return;
    const auto &r = purchase_->value();
    const QString projectId = r && r->project ? r->project->id : QString();
    if (projectId != boundProject_) {
        boundProject_ = projectId;
        project_ = projectId.isEmpty() ? nullptr : projectProvider(c_, projectId);
        finance_.reset();
        boundFinance_ = false;
    }
    const bool wantsFinance = r && !projectId.isEmpty() && r->kind == QLatin1String("project") &&
                              (c_.isOwnerProvider().value() || r->allowedActions.contains(QStringLiteral("approve")));
    if (wantsFinance != boundFinance_) {
        boundFinance_ = wantsFinance;
        finance_ = wantsFinance ? financeProvider(c_, projectId) : nullptr;
    }
    loaded_->watchReader(QStringLiteral("project"), project_);
    loaded_->watchReader(QStringLiteral("finance"), finance_);
}

QWidget *PurchaseScreen::body() {
    const PurchaseDetail &r = *purchase_->value();
    const QString me = c_.myIdProvider().value();
    const QString ceo = ceo_->value();
    const bool mayApprove = buying::mayApproveNow(r);
    auto *col = new Col(gap::section);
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
    const ChromeMark mark{purchase_->version(), ceo_->value(), c_.myIdProvider().value(), c_.isOwnerProvider().value()};
    if (chromeMark_ == mark) return;
    chromeMark_ = mark;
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
