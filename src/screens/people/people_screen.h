#pragma once
// The company's people: the owner's company code and join requests, and every
// member, each opening a short sheet of what can be done about them. On a wide
// page the members are a table with their jobs in the running projects, and the
// code card stands in a column of its own.
#include "api/models/people.h"
#include "api/models/project.h"
#include "data/readers.h"
#include "ui/lists/list_detail.h"
#include "ui/lists/table.h"

class Container;
class Loaded;

class PeopleScreen : public ListDetailScreen {
    Q_OBJECT
public:
    explicit PeopleScreen(Container &container, QWidget *parent = nullptr);

    Loaded *membersLoaded() const { return listLoaded(); }
    // The members' table of the wide page; none on other forms.
    ZdTable *membersTable() const { return table_; }

protected:
    QWidget *phoneView() override;
    QWidget *wideView() override;
    QWidget *wideList(bool full) override;
    void formEntered(Form form) override;
    void aroundList() override;

private:
    void followOwnership();
    bool hasCode() const;
    void drawCode();
    void drawRequests();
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

    // What a part was drawn from: it is drawn again only when that changes,
    // since a request's buttons may be busy and the code may be selected.
    struct Drawn {
        const QWidget *box = nullptr;
        const void *from = nullptr;
        quint64 version = 0;
        QString text;
        bool operator==(const Drawn &) const = default;
    };

    Container &c_;
    ReaderHandle<QList<Membership>> members_;
    ReaderHandle<QList<JoinRequest>> requests_;
    // The running projects, read only while the page is wide.
    ReaderHandle<QList<Project>> projects_;
    QPointer<ZdTable> table_;
    // The code card and the requests on the phone page and on the wide page.
    QWidget *phoneCode_ = nullptr, *phoneRequests_ = nullptr;
    QWidget *wideCode_ = nullptr, *wideRequests_ = nullptr;
    std::optional<Drawn> codeDrawn_, requestsDrawn_;
    QPointer<QWidget> widePage_;
    bool arrangedCode_ = false; // the wide page has the code card's column
};
