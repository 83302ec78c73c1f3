// Handing the company over, with both people signed in on clients of their own:
// the same requests now answer differently for each, so every reader of both
// clients must read again and end where the stand-in stands.
#include "standin_fixture.h"

#include "api/models/quotation.h"
#include "core/api.h"
#include "core/api_error.h"
#include "core/container.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/readers.h"
#include "print_qstring.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

const QString kDemoPassword = QStringLiteral("demo-pass-2026");

// One person's client with the readers that the home, expenses and More
// screens hold: the company's expense figures, the list of claims, the team's day.
struct Client {
    QString id;
    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();
    std::shared_ptr<MemoryTokenStore> store = std::make_shared<MemoryTokenStore>();
    std::unique_ptr<Container> c;
    ReaderHandle<ExpenseSummary> summary;
    ReaderHandle<QList<Expense>> claims;
    ReaderHandle<OrgOverview> overview;

    Client(StandinFixture &server, const QString &email) {
        id = server.scalar(QStringLiteral("SELECT id FROM users WHERE email = ?"), {email}).toString();
        std::tie(store->access, store->refresh) = server.tokensFor(id);
        prefs->set(QStringLiteral("server"), server.baseUrl());
        c = std::make_unique<Container>(ContainerDeps{prefs, store});
    }
    ~Client() {
        summary.reset();
        claims.reset();
        overview.reset();
        c.reset();
    }

    void holdReaders() {
        summary = expenseSummaryProvider(*c);
        claims = expensesProvider(*c, ExpenseList{});
        overview = overviewProvider(*c);
    }
    bool settled() const {
        return c->sessionProvider().status() == SessionStatus::ready && !summary->running() && !claims->running() &&
               !overview->running();
    }

    // What the stand-in answers this person now.
    QJsonObject answer(const QString &path) { return await(c->apiProvider().get(path)).toObject(); }
    ExpenseSummary summaryNow() {
        return ExpenseSummary::fromJson(answer("/orgs/" + c->orgIdProvider().value() + "/expenses/summary/"));
    }
    QStringList claimIdsNow() {
        QStringList out;
        const QJsonArray results =
            answer("/orgs/" + c->orgIdProvider().value() + "/expenses/?&page_size=100").value("results").toArray();
        for (const QJsonValue &v : results) out << v.toObject().value("id").toString();
        return out;
    }
    QStringList claimIdsRead() const {
        QStringList out;
        if (claims->value())
            for (const Expense &e : *claims->value()) out << e.id;
        return out;
    }
    // The team's day as the reader holds it: read, or refused with this status.
    std::optional<int> overviewRefusal() const {
        if (!overview->error()) return std::nullopt;
        try {
            std::rethrow_exception(overview->error());
        } catch (const ApiError &e) {
            return e.status;
        } catch (...) {
            return -1;
        }
    }
};

} // namespace

TEST(SessionHandOver, BothPeopleReadTheCompanyAsTheirNewRolesAllow) {
    StandinFixture server(kDemoPassword);
    Client owner(server, QStringLiteral("owner@demo.zandrel.test"));
    Client asha(server, QStringLiteral("asha@demo.zandrel.test"));
    for (Client *p : {&owner, &asha}) {
        ASSERT_TRUE(waitUntil([&] { return p->c->sessionProvider().status() == SessionStatus::ready; }));
        p->holdReaders();
    }
    ASSERT_TRUE(waitUntil([&] { return owner.settled() && asha.settled(); }));
    ASSERT_TRUE(owner.c->isOwnerProvider().value());
    ASSERT_FALSE(asha.c->isOwnerProvider().value());
    const ExpenseSummary everyone = owner.summaryNow();
    const ExpenseSummary ashasOwn = asha.summaryNow();
    ASSERT_NE(everyone, ashasOwn); // otherwise the test shows nothing
    EXPECT_EQ(*owner.summary->value(), everyone);
    EXPECT_EQ(*asha.summary->value(), ashasOwn);
    EXPECT_EQ(asha.overviewRefusal(), std::optional<int>(403));

    // The owner hands over; each client hears of it only through the live channel.
    const QString org = owner.c->orgIdProvider().value();
    const QString membership =
        server.scalar(QStringLiteral("SELECT id FROM memberships WHERE org_id = ? AND user_id = ?"), {org, asha.id})
            .toString();
    QJsonObject body;
    body.insert(QStringLiteral("membership_id"), membership);
    await(owner.c->apiProvider().post("/orgs/" + org + "/transfer/", body));

    ASSERT_TRUE(waitUntil([&] { return asha.c->isOwnerProvider().value() && !owner.c->isOwnerProvider().value(); }));
    // Every figure as the stand-in now answers each of them.
    const ExpenseSummary forAsha = asha.summaryNow();
    const ExpenseSummary forOwner = owner.summaryNow();
    const QStringList claimsForAsha = asha.claimIdsNow();
    const QStringList claimsForOwner = owner.claimIdsNow();
    // The new owner reads the company's figures the old owner read.
    EXPECT_EQ(forAsha.waiting, everyone.waiting);
    EXPECT_EQ(forAsha.people, everyone.people);
    const auto caughtUp = [&] {
        return owner.settled() && asha.settled() && asha.summary->value() == forAsha &&
               owner.summary->value() == forOwner && asha.claimIdsRead() == claimsForAsha &&
               owner.claimIdsRead() == claimsForOwner && !asha.overviewRefusal() && owner.overviewRefusal() == 403;
    };
    EXPECT_TRUE(waitUntil(caughtUp, std::chrono::seconds(10)));
    EXPECT_EQ(asha.summary->value()->waitingCount, forAsha.waitingCount);
    EXPECT_EQ(asha.summary->value()->people.size(), forAsha.people.size());
    EXPECT_EQ(owner.summary->value()->waiting, forOwner.waiting);
    EXPECT_EQ(asha.claimIdsRead().size(), claimsForAsha.size());
    EXPECT_TRUE(asha.overview->value().has_value());
    EXPECT_EQ(owner.overviewRefusal(), std::optional<int>(403));
}
