/*
 * Shows the company's members as a phone list or a wide table, with the company code and join
 * requests around it for the owner. Both forms have their own holders; formEntered empties those
 * of the form left, and aroundList fills the current ones through drawCode and drawRequests. Each
 * of these remembers what it last drew and skips equal work. The readers follow need: requests_
 * exists only for an owner and projects_ only off the phone form. Taps lead to the coroutines for
 * opening, deciding and making a new code.
 */
#include "screens/people/people_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "core/session.h"
#include "core/session_values.h"
#include "screens/people/people_rules.h"
#include "ui/kit/kit.h"
#include "ui/kit/metrics.h"
#include "ui/frames/wide_frame.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/cols.h"
#include "ui/lists/table.h"
#include "ui/rows/status.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QWidget *peopleHolder() {
    auto *w = new QWidget;
    // refill casts the holder's layout to QVBoxLayout without a check, so a holder has to keep
    // this kind of layout.
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(gap::group);
    return w;
}

// What the holder showed leaves it at once (the call may come from inside it,
// so it goes after the current event).
void refill(QWidget *holder, const QList<QWidget *> &parts) {
    auto *lay = static_cast<QVBoxLayout *>(holder->layout());
    while (QLayoutItem *item = lay->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    for (QWidget *w : parts) lay->addWidget(w);
    // A holder with nothing in it is hidden, so that the layout around it leaves no empty space or
    // gap for it.
    holder->setVisible(!parts.isEmpty());
}

// Runs a people action on its own; nothing it throws reaches the event loop.
void runPeopleTask(QCoro::Task<void> task) {
    // The task is a parameter so that it moves into the coroutine's frame. A capture would belong
    // to the lambda object, which is gone before a suspended task resumes.
    [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception &e) {
            qWarning("People action failed: %s", e.what());
        } catch (...) {
            qWarning("People action failed");
        }
    }(std::move(task));
}

} // namespace

PeopleScreen::PeopleScreen(Container &container, QWidget *parent)
    : ListDetailScreen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("People");
              p.gap = gap::section;
              return p;
          }(),
          std::nullopt, parent),
      c_(container), members_(membersProvider(container)) {
    // The holders come before anything that can draw: the ownership and form steps at the end of
    // the constructor lead to code that fills or empties them.
    phoneCode_ = peopleHolder();
    phoneRequests_ = peopleHolder();
    wideCode_ = peopleHolder();
    wideRequests_ = peopleHolder();
    setChildren({phoneCode_, phoneRequests_, phoneSlot()});
    // The table also shows the running projects' jobs (read only while wide).
    showList(members_, {LoadedSource::reader(QStringLiteral("projects"), projects_)});
    connect(&c_.isOwnerProvider(), &ObservableBase::changed, this, &PeopleScreen::followOwnership);
    connect(&c_.sessionController(), &SessionController::stateChanged, this, &PeopleScreen::redraw);
    // The signals report later changes only, so the ownership that already stands is applied once
    // by hand. This creates the requests reader for an owner before the form is entered.
    followOwnership();
    enterForm();
}

bool PeopleScreen::hasCode() const {
    const std::optional<Organisation> &org = c_.sessionProvider().state().org;
    // The code counts only for an owner with an organisation whose code is set and not empty.
    // drawCode relies on this order of tests when it dereferences both optionals.
    return c_.isOwnerProvider().value() && org && org->joinCode && !org->joinCode->isEmpty();
}

// The running projects are read only while the page is wide. The parts of the
// form left go; the form entered draws its own.
void PeopleScreen::formEntered(Form form) {
    const bool phone = form == Form::phone;
    if (phone)
        projects_.reset();
    else if (!projects_)
        projects_ = projectsProvider(c_, QStringLiteral("active"));
    // The list's loader is told of the handle after each change, whether it now holds a reader or
    // has just been reset; otherwise it would go on watching the earlier one.
    listLoaded()->watchReader(QStringLiteral("projects"), projects_);
    // Only the other form's holders are emptied. The current ones are left to drawCode and
    // drawRequests, which compare the holder too and so draw again after a change of form.
    refill(phone ? wideCode_ : phoneCode_, {});
    refill(phone ? wideRequests_ : phoneRequests_, {});
}

// The wide page's columns; the code card's column stands only while there is
// a card, until then its empty holder waits at the top of the list.
QWidget *PeopleScreen::wideList(bool) {
    const bool code = hasCode();
    // The page built last is reused while the card's presence is unchanged. When a code appears,
    // the arrangement goes from one column to two, with the card in a column of 340, and a new
    // page is needed.
    if (widePage_ && arrangedCode_ == code) return widePage_;
    arrangedCode_ = code;
    QList<ColSpec> columns;
    if (code)
        columns = {ColSpec{{wideRequests_, wideSlot()}, std::nullopt, 22}, ColSpec{{wideCode_}, 340, 22}};
    else
        columns = {ColSpec{{wideCode_, wideRequests_, wideSlot()}, std::nullopt, 22}};
    widePage_ = new WidePage({new Cols(columns, 24, 360)}, 22);
    return widePage_;
}

// The join requests are read only while the user is the owner.
void PeopleScreen::followOwnership() {
    if (c_.isOwnerProvider().value()) {
        // Ownership can be reported again without having changed. The test keeps the present
        // reader, and with it the requests already loaded, and avoids hooking up a second redraw.
        if (!requests_) {
            requests_ = joinRequestsProvider(c_);
            redrawOn({requests_.get()});
        }
    } else {
        // Dropping the handle also tells drawRequests that there is nothing to show, so the redraw
        // below clears the cards.
        requests_.reset();
    }
    redraw();
}

void PeopleScreen::aroundList() {
    // On the wide page a card that comes or goes changes the columns.
    if (form() != Form::phone && widePage_ && arrangedCode_ != hasCode()) {
        rearrange();
        return;
    }
    drawCode();
    drawRequests();
}

void PeopleScreen::drawCode() {
    QWidget *codeBox = form() == Form::phone ? phoneCode_ : wideCode_;
    const QString code = hasCode() ? *c_.sessionProvider().state().org->joinCode : QString();
    // This is the fingerprint of what the card shows: the holder and the code. The same code in
    // the same holder means no work, while another form or a new code differs and is drawn. The
    // reader and version fields stay neutral here because the code comes from the session.
    const Drawn drawn{codeBox, nullptr, 0, code};
    if (codeDrawn_ == drawn) return;
    codeDrawn_ = drawn;
    // An empty code is remembered as drawn as well, so the holder is cleared once and not on each
    // redraw.
    if (code.isEmpty()) {
        refill(codeBox, {});
        return;
    }
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(gap::item);
    Ts labelStyle = styles::caption(role(&ZdColors::muted), 600);
    labelStyle.letterSpacing = 0.8;
    auto *label = new ZdText(QStringLiteral("COMPANY CODE"), labelStyle);
    label->setObjectName(QStringLiteral("companyCodeLabel"));
    lay->addWidget(label);
    auto *line = new QHBoxLayout;
    line->setSpacing(gap::group);
    Ts codeStyle = ts({}, 32, 24, 500); // the company code, large enough to read out; not a title
    codeStyle.mono = true;
    codeStyle.letterSpacing = 1;
    auto *codeText = new SelectableText(code, codeStyle);
    codeText->setObjectName(QStringLiteral("companyCode"));
    line->addWidget(codeText, 1);
    QPointer<PeopleScreen> self(this);
    auto *copy = new ZdButton(
        QStringLiteral("Copy"),
        [self, code] {
            // The code was captured by value, so copying works without the page; only the toast
            // needs it.
            QGuiApplication::clipboard()->setText(code);
            if (self) toast(self, QStringLiteral("Code copied"));
        },
        Btn::grey);
    copy->setFixedSize(96, metric::control);
    line->addWidget(copy);
    lay->addLayout(line);
    lay->addWidget(new LinkText(QStringLiteral("Make a new code"),
                                [self] {
                                    if (self) runPeopleTask(self->newCode());
                                }),
                   0, Qt::AlignLeft);
    refill(codeBox, {new ZdCard(box)});
}

void PeopleScreen::drawRequests() {
    QWidget *requestsBox = form() == Form::phone ? phoneRequests_ : wideRequests_;
    const bool owner = requests_ && c_.isOwnerProvider().value();
    // Reader and version stand in for the list, which saves comparing the requests one by one: new
    // data raises a different version and the cards are rebuilt. Without ownership both are
    // neutral, so losing it also counts as a change.
    const Drawn drawn{requestsBox, owner ? requests_.get() : nullptr, owner ? requests_->version() : 0, {}};
    if (requestsDrawn_ == drawn) return;
    requestsDrawn_ = drawn;
    const std::optional<QList<JoinRequest>> list = owner ? requests_->value() : std::nullopt;
    // A list not yet loaded and an empty one look the same here: no heading and no cards.
    if (!list || list->isEmpty()) {
        refill(requestsBox, {});
        return;
    }
    QList<QWidget *> parts{new SectionTitle(QStringLiteral("Asking to join · ") + QString::number(list->size()))};
    for (const JoinRequest &r : *list) parts << requestCard(r);
    refill(requestsBox, parts);
}

QWidget *PeopleScreen::requestCard(const JoinRequest &request) {
    auto *who = new QWidget;
    auto *lay = new QHBoxLayout(who);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(gap::group);
    lay->addWidget(Avatar::of(request.user, 32), 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(gap::hair);
    text->addWidget(new ZdText(request.user.fullName, styles::body({}, 500)));
    text->addWidget(
        new ZdText(request.user.email + QStringLiteral(" · asked ") + fmt::ago(request.createdAt), styles::caption()));
    lay->addLayout(text, 1);
    QPointer<PeopleScreen> self(this);
    // The captures are read only before the wait, and decide takes its own copy of the request.
    // That matters because the decision can lead to a redraw that removes this very button while
    // the coroutine is suspended.
    auto *approve = new ActionButton(QStringLiteral("Approve"), [self, request]() -> QCoro::Task<void> {
        if (self) {
            auto t = self->decide(request, true);
            co_await std::move(t);
        }
    });
    auto *reject = new ActionButton(
        QStringLiteral("Reject"),
        [self, request]() -> QCoro::Task<void> {
            if (self) {
                auto t = self->decide(request, false);
                co_await std::move(t);
            }
        },
        Btn::grey);
    return new ActionCard(who, new Two(approve, reject));
}

QWidget *PeopleScreen::phoneView() {
    // The phone form has no table, so the pointer is cleared to keep it from naming one that
    // belonged to the wide form.
    table_ = nullptr;
    // The value is dereferenced unchecked, so the members must be loaded before either view is
    // built.
    const QList<Membership> &members = *members_->value();
    const QList<Membership> sorted = sortedMembers(members);
    QPointer<PeopleScreen> self(this);
    // Made as the card wants them: a long list makes the rows near the view.
    const auto row = [self](const Membership &m) -> QWidget * {
        RowOptions o;
        o.subtitle = m.user.email;
        o.leading = Avatar::of(m.user, 32);
        o.titleWeight = 500;
        // The owner's chip takes the place of the arrow, but the row can still be tapped like the
        // others.
        if (m.role == Organisation::ownerRole)
            o.trailing = new ZdChip(QStringLiteral("Owner"), QStringLiteral("amber"));
        else
            o.chevron = true;
        o.onTap = [self, m] {
            if (self) runPeopleTask(self->open(m));
        };
        return new ZdRow(m.user.fullName, o);
    };
    // The row maker captures the sorted list and the row function by value, since it is called
    // after this method has returned. Qt's lists share their data, so the copy costs little.
    return new Col(gap::group,
                   {new SectionTitle(QStringLiteral("In the company · ") + QString::number(members.size())),
                    new ListCard(RowMaker{int(sorted.size()), [row, sorted](int i) { return row(sorted[i]); }})});
}

QWidget *PeopleScreen::wideView() {
    const QList<Membership> &members = *members_->value();
    // With no project list loaded the jobs are worked out from an empty one, and a member who is
    // not the owner then reads "No job on a project".
    const QList<Project> projects = projects_ && projects_->value() ? *projects_->value() : QList<Project>{};
    QPointer<PeopleScreen> self(this);
    // Made as the table wants them: a long list makes the rows near the view.
    const auto rowOf = [self, projects](const Membership &m) {
        TRow row;
        // The row is keyed by the user's id, not the membership's: user id "7" gives "member:7".
        // Code that looks up a row has to build the same key.
        row.record = QStringLiteral("member:") + m.user.id;
        row.height = 60;
        CellTwoStyle person;
        person.left = Avatar::of(m.user, 32);
        // The cast gives both branches a common type; pointers to two different widget classes do
        // not combine in a conditional expression.
        QWidget *end = m.role == Organisation::ownerRole
                           ? static_cast<QWidget *>(new ZdChip(QStringLiteral("Owner"), QStringLiteral("amber")))
                           : new ZdIcon(QStringLiteral("chevron_right"), 22, role(&ZdColors::muted));
        auto *endBox = new QWidget;
        auto *endLayout = new QHBoxLayout(endBox);
        endLayout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the free width and pushes the chip or arrow to the right edge of its
        // cell.
        endLayout->addStretch(1);
        endLayout->addWidget(end);
        row.cells = {cellTwo(m.user.fullName, m.user.email, person), cellText(memberJobs(m, projects)), endBox};
        row.onTap = [self, m] {
            if (self) runPeopleTask(self->open(m));
        };
        return row;
    };
    // Sorted once here and then captured by value, so that row i means the same member whenever
    // the table asks for it.
    const QList<Membership> sorted = sortedMembers(members);
    auto *table = new ZdTable(
        {TCol{QStringLiteral("Person"), 260}, TCol{QStringLiteral("Jobs in projects")}, TCol{QString(), 70, true}},
        TableRows(int(sorted.size()), [rowOf, sorted](int i) { return rowOf(sorted[i]); }));
    // Kept for use outside this method; phoneView clears it again when the list takes the table's
    // place.
    table_ = table;
    return new Col(gap::group,
                   {new SectionTitle(QStringLiteral("In the company · ") + QString::number(members.size())), table});
}
