#pragma once
// The company's people: the owner's company code and join requests, and every
// member, each opening a short sheet of what can be done about them.
#include "api/models/people.h"
#include "data/readers.h"
#include "ui/scaffold/screen.h"

class Container;
class Loaded;

class PeopleScreen : public Screen {
    Q_OBJECT
public:
    explicit PeopleScreen(Container &container, QWidget *parent = nullptr);

    Loaded *membersLoaded() const { return members_; }

private:
    void followOwnership();
    void drawCode();
    void drawRequests();
    QWidget *memberList(const QList<Membership> &members);
    QWidget *requestCard(const JoinRequest &request);

    // People actions (people_actions.cpp).
    QCoro::Task<void> open(Membership member);
    QCoro::Task<void> decide(JoinRequest request, bool approve);
    QCoro::Task<void> handOver(Membership member);
    QCoro::Task<void> remove(Membership member);
    QCoro::Task<void> newCode();
    void changed();
    bool stillOwner() const;

    Container &c_;
    ReaderHandle<QList<Membership>> membersReader_;
    ReaderHandle<QList<JoinRequest>> requests_;
    Loaded *members_ = nullptr;
    QWidget *codeBox_ = nullptr;
    QWidget *requestsBox_ = nullptr;
};
