#pragma once
// The company's people: the owner's company code and join requests, and every
// member, each opening a short sheet of what can be done about them. On a wide
// page the members are a table with their jobs in the running projects, and the
// code card stands in a column of its own.
#include "api/models/people.h"
#include "api/models/project.h"
#include "data/readers.h"
#include "ui/lists/table.h"
#include "ui/scaffold/screen.h"

class Container;
class Loaded;

class PeopleScreen : public Screen {
    Q_OBJECT
public:
    explicit PeopleScreen(Container &container, QWidget *parent = nullptr);

    Loaded *membersLoaded() const { return members_; }
    // The members' table of the wide page; none on other forms.
    ZdTable *membersTable() const { return table_; }

private:
    void followOwnership();
    // Lays the parts out for the current form: a list, or the wide page's columns.
    void arrange();
    bool hasCode() const;
    void drawCode();
    void drawRequests();
    QWidget *memberList(const QList<Membership> &members);
    QWidget *memberTable(const QList<Membership> &members);
    QWidget *requestCard(const JoinRequest &request);

    // People actions (people_actions.cpp).
    QCoro::Task<void> open(Membership member);
    QCoro::Task<void> decide(JoinRequest request, bool approve);
    QCoro::Task<void> handOver(Membership member);
    QCoro::Task<void> remove(Membership member);
    QCoro::Task<void> newCode();
    // After a change of the company: the session (role, company, code) read again.
    void reloadSession();
    bool stillOwner() const;

    Container &c_;
    ReaderHandle<QList<Membership>> membersReader_;
    ReaderHandle<QList<JoinRequest>> requests_;
    // The running projects, read only while the page is wide.
    ReaderHandle<QList<Project>> projects_;
    Loaded *members_ = nullptr;
    QPointer<ZdTable> table_;
    QWidget *codeBox_ = nullptr;
    QWidget *requestsBox_ = nullptr;
    std::optional<bool> arrangedWide_;
    bool arrangedCode_ = false;
};
