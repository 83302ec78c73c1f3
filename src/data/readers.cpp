/*
 * Builds the shared readers that screens hold: a provider names its reader, adds an argument that
 * keys it, lists the change keys and live topic it depends on, and supplies a fetch for one server
 * path with the function that parses the answer. ReaderBase::run() later calls that fetch with the
 * REST client and the company id, and Reader keeps the parsed value. Fetches capture ids and
 * queries by value because they run again long after the provider has returned. Asking twice with
 * the same name and argument shares one reader while a handle lives. At the end, the owner's name
 * is derived from the members reader, and loadMembers asks once without a reader.
 */
#include "readers.h"

#include "readers_support.h"

#include "core/change_keys.h"
#include "core/format.h"
#include "data/server_path.h"

using namespace readers_detail;
using answers::many;
using answers::one;
using answers::paged;

// --- Projects and plans -----------------------------------------------------

ReaderHandle<QList<Project>> projectsProvider(Container &c, const QString &status) {
    // The braces fill ReaderDeps in order: change keys, live topic, watchesOrg; watchesAll keeps
    // its default of true. With watchesOrg set, run() hands the fetch the chosen company's id and
    // sends nothing while that id is empty.
    return make<QList<Project>>(
        c, "projects", status, {{keys::projects(), keys::tasks()}, {}, true}, [status](Api &api, const QString &orgId) {
            return getAs(api, org(orgId) + "/projects/", pageQuery({{"status", status}}), &paged<Project>);
        });
}

// The path needs only the project's id, so watchesOrg is off. The company argument is then an
// empty string, which is why fetches of this kind leave it unnamed.
ReaderHandle<Project> projectProvider(Container &c, const QString &id) {
    return make<Project>(c, "project", id, {{keys::project(id)}, {}, false}, [id](Api &api, const QString &) {
        return getAs(api, "/projects/" + pathSegment(id) + "/", {}, &one<Project>);
    });
}

// Unlike projectProvider, this reader also holds the project's live topic for as long as it lives.
// It counts the task key too, so a changed task runs it even when the project's own key is not
// announced.
ReaderHandle<ProjectOverview> projectOverviewProvider(Container &c, const QString &id) {
    return make<ProjectOverview>(
        c, "projectOverview", id, {{keys::project(id), keys::tasks()}, topics::project(id), false},
        [id](Api &api, const QString &) {
            return getAs(api, "/projects/" + pathSegment(id) + "/overview/", {}, &one<ProjectOverview>);
        });
}

// With no argument there is one such reader per container, not one per company. When the company
// changes, the same reader drops its value and runs again for the new one.
ReaderHandle<Project> generalProjectProvider(Container &c) {
    return make<Project>(c, "generalProject", {}, {{keys::tasks()}, {}, true}, [](Api &api, const QString &orgId) {
        return getAs(api, org(orgId) + "/general-project/", {}, &one<Project>);
    });
}

ReaderHandle<QList<PlanStep>> stepsProvider(Container &c, const QString &id) {
    return make<QList<PlanStep>>(c, "steps", id, {{keys::project(id)}, topics::project(id), false},
                                 [id](Api &api, const QString &) {
                                     return getAs(api, "/projects/" + pathSegment(id) + "/steps/", {}, &many<PlanStep>);
                                 });
}

// A step names its project only in the answer: the project's key and topic
// are learnt from each value.
ReaderHandle<PlanStep> stepProvider(Container &c, const QString &id) {
    // Before the first answer only the three fixed keys, or "all", can run this reader, since the
    // project is still unknown.
    return make<PlanStep>(
        c, "step", id, {{keys::projects(), keys::tasks(), keys::purchases()}, {}, false},
        [id](Api &api, const QString &) { return getAs(api, "/steps/" + pathSegment(id) + "/", {}, &one<PlanStep>); },
        [](const PlanStep &step) {
            // This runs for each value, so a step moved to another project swaps key and topic. A
            // step without a project returns an empty pair, which clears the learnt keys and lets
            // go of the topic.
            if (step.project.isEmpty()) return std::pair<QStringList, QString>{};
            return std::pair<QStringList, QString>{{keys::project(step.project)}, topics::project(step.project)};
        });
}

ReaderHandle<QList<PlanEvent>> planEventsProvider(Container &c, const QString &id) {
    return make<QList<PlanEvent>>(
        c, "planEvents", id, {{keys::project(id)}, {}, false}, [id](Api &api, const QString &) {
            return getAs(api, "/projects/" + pathSegment(id) + "/plan-events/", pageQuery(), &paged<PlanEvent>);
        });
}

ReaderHandle<QList<MaterialLine>> materialsProvider(Container &c, const QString &id) {
    return make<QList<MaterialLine>>(
        c, "materials", id, {{keys::project(id)}, topics::project(id), false}, [id](Api &api, const QString &) {
            return getAs(api, "/projects/" + pathSegment(id) + "/materials/", {}, &many<MaterialLine>);
        });
}

ReaderHandle<QList<Meeting>> meetingsProvider(Container &c, const QString &id) {
    return make<QList<Meeting>>(
        c, "meetings", id, {{keys::project(id)}, topics::project(id), false}, [id](Api &api, const QString &) {
            return getAs(api, "/projects/" + pathSegment(id) + "/meetings/", pageQuery(), &paged<Meeting>);
        });
}

// Expenses are counted under a key of their own, so the project's key alone would leave these
// figures standing after an expense changed.
ReaderHandle<FinanceDetail> financeProvider(Container &c, const QString &id) {
    return make<FinanceDetail>(c, "finance", id, {{keys::project(id), keys::expenses()}, topics::project(id), false},
                               [id](Api &api, const QString &) {
                                   return getAs(api, "/projects/" + pathSegment(id) + "/finance/", {},
                                                &one<FinanceDetail>);
                               });
}

ReaderHandle<QList<StepTemplate>> stepTemplateProvider(Container &c) {
    return make<QList<StepTemplate>>(c, "stepTemplate", {}, {{keys::org()}, {}, true},
                                     [](Api &api, const QString &orgId) {
                                         return getAs(api, org(orgId) + "/step-template/", {}, &many<StepTemplate>);
                                     });
}

// --- Tasks and home ---------------------------------------------------------

ReaderHandle<TaskDetail> taskProvider(Container &c, const QString &id) {
    return make<TaskDetail>(c, "task", id, {{keys::task(id)}, topics::task(id), false},
                            [id](Api &api, const QString &) {
                                return getAs(api, "/tasks/" + pathSegment(id) + "/", {}, &one<TaskDetail>);
                            });
}

// Watches the same key as taskProvider but holds no live topic itself; the subscription belongs to
// the task's own reader.
ReaderHandle<QList<Comment>> taskCommentsProvider(Container &c, const QString &id) {
    return make<QList<Comment>>(c, "taskComments", id, {{keys::task(id)}, {}, false}, [id](Api &api, const QString &) {
        return getAs(api, "/tasks/" + pathSegment(id) + "/comments/", pageQuery(), &paged<Comment>);
    });
}

ReaderHandle<QList<TaskEvent>> taskEventsProvider(Container &c, const QString &id) {
    return make<QList<TaskEvent>>(c, "taskEvents", id, {{keys::task(id)}, {}, false}, [id](Api &api, const QString &) {
        return getAs(api, "/tasks/" + pathSegment(id) + "/events/", {}, &many<TaskEvent>);
    });
}

// The page size joins a query the path may already have: "/a/" becomes "/a/?page_size=100", and
// "/a/?b=1" becomes "/a/?b=1&page_size=100". The reader is keyed by the path as given. A company
// id inside that path stays fixed, because this reader does not follow the chosen company.
ReaderHandle<QList<TaskCard>> taskListProvider(Container &c, const QString &path) {
    const QString full = path + (path.contains(QLatin1Char('?')) ? "&" : "?") + "page_size=100";
    return make<QList<TaskCard>>(c, "taskList", path, {{keys::tasks()}, {}, false},
                                 [full](Api &api, const QString &) { return getAs(api, full, {}, &paged<TaskCard>); });
}

ReaderHandle<MyWork> myWorkProvider(Container &c) {
    // Paths under /me/ have no place for the company, so it travels as the "org" query value
    // instead.
    return make<MyWork>(c, "myWork", {}, {{keys::tasks()}, {}, true}, [](Api &api, const QString &orgId) {
        return getAs(api, "/me/work/", {{"org", orgId}}, &one<MyWork>);
    });
}

ReaderHandle<OrgOverview> overviewProvider(Container &c) {
    return make<OrgOverview>(
        c, "overview", {}, {{keys::tasks(), keys::projects(), keys::purchases(), keys::quotations()}, {}, true},
        [](Api &api, const QString &orgId) { return getAs(api, org(orgId) + "/overview/", {}, &one<OrgOverview>); });
}

// --- Purchases, quotations and expenses ---------------------------------------

ReaderHandle<PurchaseDetail> purchaseProvider(Container &c, const QString &id) {
    return make<PurchaseDetail>(c, "purchase", id, {{keys::purchase(id)}, {}, false}, [id](Api &api, const QString &) {
        return getAs(api, "/purchases/" + pathSegment(id) + "/", {}, &one<PurchaseDetail>);
    });
}

ReaderHandle<QList<PurchaseEvent>> purchaseEventsProvider(Container &c, const QString &id) {
    return make<QList<PurchaseEvent>>(
        c, "purchaseEvents", id, {{keys::purchase(id)}, {}, false}, [id](Api &api, const QString &) {
            return getAs(api, "/purchases/" + pathSegment(id) + "/events/", {}, &many<PurchaseEvent>);
        });
}

// The query keys are ready-made queries that the screens build; they go into
// the path as they are.
namespace {

// The lists below are keyed by their query, as the server reads it.
ReaderHandle<QList<PurchaseCard>> purchasesReader(Container &c, const QString &query) {
    return make<QList<PurchaseCard>>(
        c, "purchases", query, {{keys::purchases()}, {}, true}, [query](Api &api, const QString &orgId) {
            // For an empty query this ends in "/purchases/?&page_size=100"; the empty part before
            // the "&" carries no parameter, so the list is unfiltered.
            return getAs(api, org(orgId) + "/purchases/?" + query + "&page_size=100", {}, &paged<PurchaseCard>);
        });
}

// The result is both the filter and the reader's key, so two lists must not share a text. There is
// no default label, which lets a compiler that checks switches point out a value added to the
// enum.
QString purchaseListQuery(PurchaseList list) {
    switch (list) {
    case PurchaseList::mine: return QStringLiteral("mine=true");
    case PurchaseList::toApprove: return QStringLiteral("to_approve=true");
    case PurchaseList::everyone: break;
    }
    return QString();
}

// The open list filters by "state", the two closed ones by "status". Anything not named above the
// last case also ends up as the open list.
QString quotationListQuery(QuotationList list) {
    switch (list) {
    case QuotationList::approved: return QStringLiteral("status=approved");
    case QuotationList::rejected: return QStringLiteral("status=rejected");
    case QuotationList::open: break;
    }
    return QStringLiteral("state=open");
}

// Person 7 with waitingOnly gives "user=7&status=submitted"; with neither filter the text is
// empty. The parts keep a fixed order so that equal filters give equal text and therefore share
// one reader.
QString expenseListQuery(const ExpenseList &list) {
    QStringList parts;
    if (!list.personId.isEmpty()) parts << serverPath("user=", list.personId);
    if (list.waitingOnly) parts << QStringLiteral("status=submitted");
    return parts.join(QLatin1Char('&'));
}

} // namespace

ReaderHandle<QList<PurchaseCard>> purchasesProvider(Container &c, PurchaseList list) {
    return purchasesReader(c, purchaseListQuery(list));
}

// Shares the "purchases" name with the enum lists; the "project=" prefix keeps its keys apart from
// theirs.
ReaderHandle<QList<PurchaseCard>> projectPurchasesProvider(Container &c, const QString &projectId) {
    return purchasesReader(c, serverPath("project=", projectId));
}

ReaderHandle<QList<PurchaseCard>> purchasesToApproveProvider(Container &c) {
    return purchasesProvider(c, PurchaseList::toApprove);
}

// The key of the quotation lists is not watched here, so announcing only the lists, as after a
// delete, does not by itself ask for a quotation that is gone.
ReaderHandle<QuotationDetail> quotationProvider(Container &c, const QString &id) {
    return make<QuotationDetail>(
        c, "quotation", id, {{keys::quotation(id), keys::projects()}, {}, false}, [id](Api &api, const QString &) {
            return getAs(api, "/quotations/" + pathSegment(id) + "/", {}, &one<QuotationDetail>);
        });
}

ReaderHandle<QList<QuotationCard>> quotationsProvider(Container &c, QuotationList list) {
    const QString query = quotationListQuery(list);
    return make<QList<QuotationCard>>(c, "quotations", query, {{keys::quotations(), keys::projects()}, {}, true},
                                      [query](Api &api, const QString &orgId) {
                                          return getAs(api, org(orgId) + "/quotations/?" + query + "&page_size=100", {},
                                                       &paged<QuotationCard>);
                                      });
}

// The company id is read now and becomes part of the path: company 7 and quotation 12 give
// "/orgs/7/tasks/?quotation=12". Call it once a company is chosen, and again after the company
// changes, as the reader it returns keeps the old path.
ReaderHandle<QList<TaskCard>> quotationTasksProvider(Container &c, const QString &id) {
    return taskListProvider(c, serverPath("/orgs/", ReaderRegistry::of(c).currentOrgId(), "/tasks/?quotation=", id));
}

ReaderHandle<QList<Expense>> expensesProvider(Container &c, const ExpenseList &list) {
    const QString query = expenseListQuery(list);
    return make<QList<Expense>>(
        c, "expenses", query, {{keys::expenses()}, {}, true}, [query](Api &api, const QString &orgId) {
            return getAs(api, org(orgId) + "/expenses/?" + query + "&page_size=100", {}, &paged<Expense>);
        });
}

ReaderHandle<ExpenseSummary> expenseSummaryProvider(Container &c) {
    return make<ExpenseSummary>(c, "expenseSummary", {}, {{keys::expenses()}, {}, true},
                                [](Api &api, const QString &orgId) {
                                    return getAs(api, org(orgId) + "/expenses/summary/", {}, &one<ExpenseSummary>);
                                });
}

ReaderHandle<FinanceSummary> financeSummaryProvider(Container &c) {
    return make<FinanceSummary>(c, "financeSummary", {},
                                {{keys::projects(), keys::purchases(), keys::expenses()}, {}, true},
                                [](Api &api, const QString &orgId) {
                                    return getAs(api, org(orgId) + "/finance/summary/", {}, &one<FinanceSummary>);
                                });
}

ReaderHandle<QList<FinanceRow>> financeListProvider(Container &c) {
    return make<QList<FinanceRow>>(c, "financeList", {},
                                   {{keys::projects(), keys::purchases(), keys::expenses()}, {}, true},
                                   [](Api &api, const QString &orgId) {
                                       return getAs(api, org(orgId) + "/finance/", pageQuery(), &paged<FinanceRow>);
                                   });
}

// --- Company, people, inbox, chat, search and numbers --------------------------

ReaderHandle<QList<Membership>> membersProvider(Container &c) {
    return make<QList<Membership>>(c, "members", {}, {{keys::org()}, {}, true}, [](Api &api, const QString &orgId) {
        return getAs(api, org(orgId) + "/members/", {}, &many<Membership>);
    });
}

ReaderHandle<QList<JoinRequest>> joinRequestsProvider(Container &c) {
    return make<QList<JoinRequest>>(
        c, "joinRequests", {}, {{keys::org(), keys::inbox()}, {}, true}, [](Api &api, const QString &orgId) {
            return getAs(api, org(orgId) + "/join-requests/", pageQuery({{"status", "pending"}}), &paged<JoinRequest>);
        });
}

// These counts draw on many kinds of records, hence the long key list. One flush that carries
// several of the keys still asks for a single run, because onFlushed stops at the first match.
ReaderHandle<Badges> badgesProvider(Container &c) {
    return make<Badges>(c, "badges", {},
                        {{keys::tasks(), keys::projects(), keys::purchases(), keys::expenses(), keys::inbox(),
                          keys::chat(), keys::org()},
                         {},
                         true},
                        [](Api &api, const QString &orgId) {
                            return getAs(api, "/me/badges/", {{"org", orgId}}, &one<Badges>);
                        });
}

// The inbox is one page too: no more notices than were asked for.
static PagedNotice inboxPage(const QByteArray &raw) {
    // A plain function of the bytes, the shape answers::readAnswer takes. That may call it on a
    // worker thread, so it works on its own values only.
    PagedNotice page = answers::oneKeeping<PagedNotice>(raw, answers::kPageSize);
    // Only a longer list is resized; resizing a shorter one would pad it with empty notices.
    if (page.results.size() > answers::kPageSize) page.results.resize(answers::kPageSize);
    return page;
}

// No company is sent or watched, so switching company leaves the inbox value in place.
ReaderHandle<PagedNotice> inboxProvider(Container &c) {
    return make<PagedNotice>(c, "inbox", {}, {{keys::inbox()}, {}, false}, [](Api &api, const QString &) {
        return getAs(api, "/me/notifications/", pageQuery(), &inboxPage);
    });
}

// Runs again only when a view invalidates it, or with a new REST client.
ReaderHandle<NotificationSettings> notificationSettingsProvider(Container &c) {
    ReaderDeps deps;
    // Having no keys is not enough: with watchesAll left on, the "all" key would still run this
    // reader.
    deps.watchesAll = false;
    return make<NotificationSettings>(c, "notificationSettings", {}, deps, [](Api &api, const QString &) {
        return getAs(api, "/me/notification-settings/", {}, &one<NotificationSettings>);
    });
}

ReaderHandle<SearchResults> searchProvider(Container &c, const QString &text) {
    // Each distinct text is a reader of its own, so an answer to an earlier text cannot replace
    // the results of a later one.
    return make<SearchResults>(c, "search", text, {{keys::tasks(), keys::projects(), keys::quotations()}, {}, true},
                               [text](Api &api, const QString &orgId) {
                                   return getAs(api, org(orgId) + "/search/", {{"q", text}}, &one<SearchResults>);
                               });
}

ReaderHandle<QList<ChatRoom>> chatRoomsProvider(Container &c) {
    return make<QList<ChatRoom>>(c, "chatRooms", {}, {{keys::chat(), keys::projects()}, {}, true},
                                 [](Api &api, const QString &orgId) {
                                     return getAs(api, "/me/chat/rooms/", {{"org", orgId}}, &many<ChatRoom>);
                                 });
}

ReaderHandle<PersonStats> myStatsProvider(Container &c, const QString &period) {
    // The day is read on each run, not when the reader is made, so a reader kept past midnight
    // asks about the new day the next time it runs. Capturing the container by reference works
    // because the registry that keeps the readers is part of it, and the day is read before the
    // request is awaited.
    return make<PersonStats>(c, "myStats", period, {{keys::tasks(), keys::expenses()}, {}, true},
                             [period, &c](Api &api, const QString &orgId) {
                                 return getAs(api, org(orgId) + "/stats/me/", periodQuery(period, c.today()),
                                              &one<PersonStats>);
                             });
}

ReaderHandle<PersonStats> personStatsProvider(Container &c, const QString &personId, const QString &period) {
    // The separator keeps pairs apart: person "1" with period "23" and person "12" with period "3"
    // would otherwise both be keyed "123" and share one reader.
    return make<PersonStats>(c, "personStats", personId + QChar(0x1f) + period,
                             {{keys::tasks(), keys::expenses()}, {}, true},
                             [personId, period, &c](Api &api, const QString &orgId) {
                                 return getAs(api, org(orgId) + "/stats/people/" + pathSegment(personId) + "/",
                                              periodQuery(period, c.today()), &one<PersonStats>);
                             });
}

ReaderHandle<PeopleStats> peopleStatsProvider(Container &c, const QString &period) {
    return make<PeopleStats>(c, "peopleStats", period, {{keys::tasks(), keys::expenses(), keys::org()}, {}, true},
                             [period, &c](Api &api, const QString &orgId) {
                                 return getAs(api, org(orgId) + "/stats/people/", periodQuery(period, c.today()),
                                              &one<PeopleStats>);
                             });
}

// --- The owner's name and the one-off member lookup ---------------------------

QString ceoNameOf(const QList<Membership> &members) {
    // The first owner in the server's order wins. An empty list, as before the first answer, gives
    // the fallback below.
    for (const Membership &m : members)
        if (m.role == QLatin1String("owner")) return fmt::firstName(m.user.fullName);
    return QStringLiteral("the CEO");
}

std::shared_ptr<Observable<QString>> ceoNameProvider(Container &c) {
    // The name and the reader it is read from go together; the name goes first,
    // and with it its connection to the reader.
    using Members = Reader<QList<Membership>>;
    // A reader without a value counts as an empty list, so the name is the fallback until members
    // arrive, and again after a company change drops the value.
    const auto of = [](const Members &r) { return ceoNameOf(r.value().value_or(QList<Membership>{})); };
    struct Held {
        // The constructor lets make_shared build the observable in place, since a QObject can be
        // neither copied nor moved.
        explicit Held(ReaderHandle<QList<Membership>> m, QString first)
            : members(std::move(m)), name(std::move(first)) {}
        // C++ destroys fields in reverse order of declaration, so this handle must stay above the
        // name; swapped, the reader could go first.
        ReaderHandle<QList<Membership>> members;
        Observable<QString> name;
    };
    auto members = membersProvider(c);
    // The name starts from whatever the shared reader holds already, so a list loaded for another
    // screen shows without waiting for a change.
    auto held = std::make_shared<Held>(members, of(*members));
    Members *reader = members.get();
    Observable<QString> *name = &held->name;
    // The name is the connection's context, so the connection ends with it. The lambda takes raw
    // pointers on purpose: capturing `held` would let the reader's connection keep alive the very
    // handle that keeps the reader alive.
    QObject::connect(reader, &ReaderBase::changed, name, [reader, name, of] { name->set(of(*reader)); });
    // The aliasing constructor returns a pointer to the name that shares ownership of the whole
    // Held, so the caller's handle keeps the members reader running too.
    return std::shared_ptr<Observable<QString>>(held, name);
}

namespace {
QCoro::Task<QList<Membership>> fetchMembers(Api &api, QString orgId) {
    return getAs(api, org(orgId) + "/members/", {}, &many<Membership>);
}
} // namespace

// The company is fixed at the call and not followed afterwards, and there is no wait for one as in
// ReaderBase::run(), so a company must already be chosen. The list is not stored in a reader, and
// a failure reaches the caller when it awaits the task.
QCoro::Task<QList<Membership>> loadMembers(Container &c) {
    return fetchMembers(c.apiProvider(), ReaderRegistry::of(c).currentOrgId());
}
