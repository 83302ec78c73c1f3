#include "screens/people/people_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "core/session.h"
#include "core/session_values.h"
#include "screens/people/people_notions.h"
#include "ui/kit/kit.h"
#include "ui/kit/loaded_reader.h"
#include "ui/rows/status.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QWidget *peopleHolder() {
    auto *w = new QWidget;
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(12);
    return w;
}

void refill(QWidget *holder, const QList<QWidget *> &parts) {
    auto *lay = static_cast<QVBoxLayout *>(holder->layout());
    while (QLayoutItem *item = lay->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    for (QWidget *w : parts) lay->addWidget(w);
    holder->setVisible(!parts.isEmpty());
}

// Runs a people action on its own; nothing it throws reaches the event loop.
void runPeopleTask(QCoro::Task<void> task) {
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
    : Screen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("People");
              p.gap = 20;
              return p;
          }(),
          parent),
      c_(container), membersReader_(membersProvider(container)) {
    codeBox_ = peopleHolder();
    requestsBox_ = peopleHolder();
    QPointer<PeopleScreen> self(this);
    members_ = loadedOver<QList<Membership>>(
        membersReader_, [self](const QList<Membership> &m) { return self ? self->memberList(m) : nullptr; },
        [self] {
            if (self) self->membersReader_->invalidate();
        });
    setChildren({codeBox_, requestsBox_, members_});
    connect(&c_.isOwnerProvider(), &ObservableBase::changed, this, &PeopleScreen::followOwnership);
    connect(&c_.sessionController(), &SessionController::stateChanged, this, &PeopleScreen::drawCode);
    followOwnership();
}

// The join requests are read only while the user is the owner.
void PeopleScreen::followOwnership() {
    if (c_.isOwnerProvider().value()) {
        if (!requests_) {
            requests_ = joinRequestsProvider(c_);
            connect(requests_.get(), &ReaderBase::changed, this, &PeopleScreen::drawRequests);
        }
    } else {
        requests_.reset();
    }
    drawCode();
    drawRequests();
    members_->refresh();
}

void PeopleScreen::drawCode() {
    const std::optional<Organisation> &org = c_.sessionProvider().state().org;
    if (!c_.isOwnerProvider().value() || !org || !org->joinCode || org->joinCode->isEmpty()) {
        refill(codeBox_, {});
        return;
    }
    const QString code = *org->joinCode;
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(8);
    lay->addWidget(new ZdText(QStringLiteral("COMPANY CODE"), ts(role(&ZdColors::muted), 18, 13, 600)));
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    Ts codeStyle = ts({}, 32, 24, 500);
    codeStyle.mono = true;
    auto *codeText = new ZdText(code, codeStyle);
    codeText->setObjectName(QStringLiteral("companyCode"));
    line->addWidget(codeText, 1);
    QPointer<PeopleScreen> self(this);
    auto *copy = new ZdButton(
        QStringLiteral("Copy"),
        [self, code] {
            QGuiApplication::clipboard()->setText(code);
            if (self) toast(self, QStringLiteral("Code copied"));
        },
        Btn::grey);
    copy->setFixedSize(96, 44);
    line->addWidget(copy);
    lay->addLayout(line);
    lay->addWidget(new LinkText(QStringLiteral("Make a new code"), [self] {
        if (self) runPeopleTask(self->newCode());
    }), 0, Qt::AlignLeft);
    refill(codeBox_, {new ZdCard(box)});
}

void PeopleScreen::drawRequests() {
    const std::optional<QList<JoinRequest>> list =
        requests_ && c_.isOwnerProvider().value() ? requests_->value() : std::nullopt;
    if (!list || list->isEmpty()) {
        refill(requestsBox_, {});
        return;
    }
    QList<QWidget *> parts{
        new SectionTitle(QStringLiteral("Asking to join · ") + QString::number(list->size()))};
    for (const JoinRequest &r : *list) parts << requestCard(r);
    refill(requestsBox_, parts);
}

QWidget *PeopleScreen::requestCard(const JoinRequest &request) {
    auto *who = new QWidget;
    auto *lay = new QHBoxLayout(who);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(12);
    lay->addWidget(Avatar::of(request.user, 32), 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(new ZdText(request.user.fullName, ts({}, 22, 15, 500)));
    text->addWidget(new ZdText(request.user.email + QStringLiteral(" · asked ") + fmt::ago(request.createdAt),
                               ts(role(&ZdColors::muted), 18, 13)));
    lay->addLayout(text, 1);
    QPointer<PeopleScreen> self(this);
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
    auto *card = new ActionCard(who, new Two(approve, reject));
    return new ZdCard(card);
}

QWidget *PeopleScreen::memberList(const QList<Membership> &members) {
    const QList<Membership> sorted = sortedMembers(members);
    QList<QWidget *> rows;
    QPointer<PeopleScreen> self(this);
    for (const Membership &m : sorted) {
        RowOptions o;
        o.subtitle = m.user.email;
        o.leading = Avatar::of(m.user, 32);
        o.titleWeight = 500;
        if (m.role == Organisation::ownerRole) o.trailing = new ZdChip(QStringLiteral("Owner"), QStringLiteral("amber"));
        else o.chevron = true;
        o.onTap = [self, m] {
            if (self) runPeopleTask(self->open(m));
        };
        rows << new ZdRow(m.user.fullName, o);
    }
    return new Col(12, {new SectionTitle(QStringLiteral("In the company · ") + QString::number(members.size())),
                        new ListCard(rows)});
}
