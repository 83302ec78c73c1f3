/*
 * Shows one purchase request and keeps three things in step with it: the body, the foot bar with
 * the More button, and the readers for the project and its money. A change of the request first
 * runs bindSecondary, which picks the readers the request calls for, then refreshChrome, which
 * rebuilds the buttons; the body is drawn through loaded_, which follows the readers and values it
 * was given. Buttons and the menu act on a copy of the request, and a move whose answer was lost
 * is settled by reading the request again.
 */
#include "screens/buying/purchase_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "core/stored_files.h"
#include "data/purchase_writes.h"
#include "data/read_again.h"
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
    // Ownership also decides whether the project's finances are read, so this change rebinds the
    // readers besides refreshing the buttons.
    connect(&c_.isOwnerProvider(), &ObservableBase::changed, this, [this] {
        bindSecondary();
        refreshChrome();
    });
    // The body is built from all of these sources, so each is listed for it to follow; the project
    // and finance readers join later through bindSecondary.
    loaded_ = loadedOver<PurchaseDetail>(
        purchase_, [this](const PurchaseDetail &) { return body(); }, retryOf(purchase_),
        {LoadedSource::reader(QStringLiteral("events"), events_), LoadedSource::value(QStringLiteral("ceo"), *ceo_),
         LoadedSource::value(QStringLiteral("me"), c_.myIdProvider()),
         LoadedSource::value(QStringLiteral("owner"), c_.isOwnerProvider())});
    setChildren({loaded_});
    // The readers may already hold values and send no change for them, so both steps are run once
    // by hand. This has to come after loaded_ exists, or bindSecondary returns at once.
    bindSecondary();
    refreshChrome();
}

PurchaseScreen::~PurchaseScreen() = default;

// The project and its money are read once the request names its project; the
// body follows whichever readers are bound now.
void PurchaseScreen::bindSecondary() {
    // The signals are connected before loaded_ is made, so a change may arrive while there is
    // nothing to bind to yet.
    if (!loaded_) return;
    const auto &r = purchase_->value();
    const QString projectId = r && r->project ? r->project->id : QString();
    // Readers are replaced only when the project id differs, so a plain reload of the request
    // keeps them. The finance reader belongs to the old project, and resetting its flag lets the
    // block below bind the new one.
    if (projectId != boundProject_) {
        boundProject_ = projectId;
        project_ = projectId.isEmpty() ? nullptr : projectProvider(c_, projectId);
        finance_.reset();
        boundFinance_ = false;
    }
    // Finances are asked for only for a project purchase, and only when the viewer is an owner or
    // may approve; for other viewers no finance reader is made.
    const bool wantsFinance = r && !projectId.isEmpty() && r->kind == QLatin1String("project") &&
                              (c_.isOwnerProvider().value() || r->allowedActions.contains(QStringLiteral("approve")));
    if (wantsFinance != boundFinance_) {
        boundFinance_ = wantsFinance;
        finance_ = wantsFinance ? financeProvider(c_, projectId) : nullptr;
    }
    // Both handles are passed on each run, empty ones included, so the body does not go on
    // following a reader that was dropped.
    loaded_->watchReader(QStringLiteral("project"), project_);
    loaded_->watchReader(QStringLiteral("finance"), finance_);
}

// Reads the request without a check, so it may only be called once the request is loaded, as
// loadedOver does.
QWidget *PurchaseScreen::body() {
    const PurchaseDetail &r = *purchase_->value();
    const QString me = c_.myIdProvider().value();
    const QString ceo = ceo_->value();
    const bool mayApprove = buying::mayApproveNow(r);
    auto *col = new Col(gap::section);
    col->add(buying::headPart(r, me, mayApprove));
    col->add(buying::statePart(r, mayApprove, ceo, me));
    col->add(buying::itemsPart(r));
    col->add(buying::factsPart(r));
    // Project and finances load separately, so the card waits until both are there, and seesMoney
    // has the last word on whether this viewer gets it.
    if (finance_ && finance_->value() && project_ && project_->value() &&
        seesMoney(*project_->value(), c_.isOwnerProvider().value()))
        col->add(buying::moneyPart(r, *project_->value(), *finance_->value()));
    col->add(buying::billsPart(r, this, c_));
    if (events_->value() && !events_->value()->isEmpty()) col->add(buying::historyPart(*events_->value(), me));
    return col;
}

// The foot bar and the More button follow the request as loaded.
void PurchaseScreen::refreshChrome() {
    const auto &r = purchase_->value();
    // The mark holds the values the buttons depend on. Several signals lead here, and when none of
    // these values changed the existing buttons stay as they are. Any further value that
    // buildFooter or the menu comes to read must be added to the mark.
    const ChromeMark mark{purchase_->version(), ceo_->value(), c_.myIdProvider().value(), c_.isOwnerProvider().value()};
    if (chromeMark_ == mark) return;
    chromeMark_ = mark;
    if (!r) {
        setFooter(nullptr);
        setActions({});
        return;
    }
    // The bar is also kept in footer_ so that footButtons can find it later.
    footer_ = buildFooter(*r);
    setFooter(footer_);
    const bool hasMenu = r->allowedActions.contains(QStringLiteral("edit")) ||
                         r->allowedActions.contains(QStringLiteral("cancel")) ||
                         r->allowedActions.contains(QStringLiteral("delete"));
    if (hasMenu) {
        QPointer<PurchaseScreen> self(this);
        // The menu works on the request as it was when the button was made; a new version changes
        // the mark and brings a new button.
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

// Without a foot bar the cast gives null and the list stays empty.
QList<ZdButton *> PurchaseScreen::footButtons() const {
    QList<ZdButton *> out;
    if (auto *bar = qobject_cast<FootBar *>(footer_.data()))
        for (QWidget *b : bar->buttons())
            if (auto *button = qobject_cast<ZdButton *>(b)) out << button;
    return out;
}

// Only the first matching action decides the buttons, in the order approve, resend, order,
// receive, cancel. A request that allows both approve and cancel gets the three approval buttons
// here, and cancel is left to the More menu. Null means there is no foot bar.
QWidget *PurchaseScreen::buildFooter(const PurchaseDetail &r) {
    const QStringList &allowed = r.allowedActions;
    Doing ref = c_.doing();
    QPointer<QWidget> self(this);
    const QString ceo = ceo_->value();
    const QString first = fmt::firstName(r.requestedBy.fullName);
    QList<QWidget *> buttons;
    if (allowed.contains(QStringLiteral("approve"))) {
        auto *approve = new ActionButton(
            "Approve " + fmt::money(r.cost), [ref, r] { return purchase_writes::approve(ref, r); }, Btn::primary,
            QStringLiteral("check"), "Approved. " + first + " has been told");
        // Lets the button find out, after a lost answer, whether the approval went through.
        approve->setSettle(settleOf(QStringLiteral("approve")));
        buttons << approve;
        // Both settles are made here because the click handlers hold only the guarded widget
        // pointer, not a PurchaseScreen to ask.
        const Settle sentBack = settleOf(QStringLiteral("return")), rejected = settleOf(QStringLiteral("reject"));
        buttons << new ZdButton(
            QStringLiteral("Send back for changes"),
            [self, ref, r, sentBack] {
                if (self) sendPurchaseBack(self, ref, r, sentBack);
            },
            Btn::grey);
        buttons << new ZdButton(
            QStringLiteral("Reject"),
            [self, ref, r, rejected] {
                if (self) rejectPurchase(self, ref, r, rejected);
            },
            Btn::danger);
    } else if (allowed.contains(QStringLiteral("resend"))) {
        const QString edit = routes::pathWith(QStringLiteral("/buy?edit="), r.id);
        buttons << new ZdButton(
            QStringLiteral("Change it and send again"),
            [self, edit] {
                if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(edit);
            },
            Btn::primary);
        auto *resend = new ActionButton(
            QStringLiteral("Send again as it is"), [ref, r] { return purchase_writes::resend(ref, r); }, Btn::grey, {},
            "Sent to " + ceo);
        resend->setSettle(settleOf(QStringLiteral("resend")));
        buttons << resend;
    } else if (allowed.contains(QStringLiteral("order"))) {
        buttons << new ZdButton(
            QStringLiteral("Mark as ordered"),
            [self, ref, r] {
                if (self) orderPurchase(self, ref, r);
            },
            Btn::primary);
        // Opens the same sheet as the receive branch, so an approved request can be received
        // without being marked as ordered first.
        buttons << new ZdButton(
            QStringLiteral("It is here already"),
            [self, ref, r] {
                if (self) receivePurchase(self, ref, r);
            },
            Btn::grey);
    } else if (allowed.contains(QStringLiteral("receive"))) {
        buttons << new ZdButton(
            QStringLiteral("Mark as received"),
            [self, ref, r] {
                if (self) receivePurchase(self, ref, r);
            },
            Btn::primary);
    } else if (allowed.contains(QStringLiteral("cancel")) && r.requestedBy.id == c_.myIdProvider().value()) {
        // Only the requester gets cancel in the foot bar; anyone else allowed to cancel finds it
        // in the More menu.
        const Settle cancelled = settleOf(QStringLiteral("cancel"));
        buttons << new ZdButton(
            QStringLiteral("Cancel this request"),
            [self, ref, r, cancelled] {
                if (self) cancelPurchase(self, ref, r, cancelled);
            },
            Btn::danger);
    }
    if (buttons.isEmpty()) return nullptr;
    return new FootBar(buttons);
}

// The returned function holds the reader handle and the action but not the screen, so it can still
// run after the screen is gone. For "approve" it reads the request again and reports it done when
// the status is approved.
Settle PurchaseScreen::settleOf(const QString &action) const {
    const ReaderHandle<PurchaseDetail> request = purchase_;
    return [request, action] {
        return readAgainShows<PurchaseDetail>(
            request, [action](const PurchaseDetail &r) { return buying::purchaseShowsDone(action, r); });
    };
}

void PurchaseScreen::openMenu(const PurchaseDetail &r) {
    QList<Choice<QString>> choices;
    // Changing the items also needs a status in which the request is with the approver or back
    // with the requester; an edit action alone does not offer the entry.
    const bool editable = r.status == purchase_status::requested || r.status == purchase_status::returned;
    if (r.allowedActions.contains(QStringLiteral("edit")) && editable)
        choices << Choice<QString>{"edit", "Change the items", std::nullopt, new IconTile("edit", "grey", 40)};
    if (r.allowedActions.contains(QStringLiteral("cancel")))
        choices << Choice<QString>{"cancel", "Cancel the request", std::nullopt, new IconTile("block", "grey", 40)};
    if (r.allowedActions.contains(QStringLiteral("delete")))
        choices << Choice<QString>{"delete", "Delete", std::nullopt, new IconTile("delete", "red", 40)};
    // The ids given above are what runMenu compares. The task is not awaited, and the settle
    // passed along is used only when cancel is picked.
    buying::runMenu(this, c_.doing(), r, choices, settleOf(QStringLiteral("cancel")));
}
