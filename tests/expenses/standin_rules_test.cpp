// The stand-in's expense writes: the checks of a new claim, the pay-back's refusals
// (which pay nothing), who may do what, and what a correction of a rejection does.
#include "expenses_fixture.h"

namespace expenses_test {
namespace {

class ExpenseWrites : public ExpensesBase {};

// The amount travels as text, so a case can send spellings that a JSON number cannot carry, such
// as "1,250" or an empty day beside a valid amount.
QJsonObject claim(const QString &amount, const QString &day, const QString &description) {
    return {{"amount", amount}, {"spent_on", day}, {"description", description}};
}

TEST_F(ExpenseWrites, ANewClaimIsCheckedFieldByField) {
    Person &asha = person(kAsha);
    const QString path = "/orgs/" + asha.org() + "/expenses/";
    const QString today = asha.c->today().toString(Qt::ISODate);
    const QString tomorrow = asha.c->today().addDays(1).toString(Qt::ISODate);
    // Needs a closed project among the server's rows: without one the id would be empty and the
    // last case would no longer be about a closed project.
    const QString closed = server->scalar("SELECT id FROM projects WHERE status = 'closed'").toString();
    struct Case {
        const char *what;
        QJsonObject body;
        QString field; // empty: accepted
    };
    // Amount, day and description are all acceptable here, so a refusal can only be about the
    // project.
    QJsonObject withClosed = claim("10", today, "Tea");
    withClosed.insert("project_id", closed);
    const Case cases[] = {
        {"today, whole rupees", claim("250", today, "Bus"), {}},
        {"paise", claim("0.05", today, "Stamp"), {}},
        {"a future day", claim("250", tomorrow, "Bus"), "spent_on"},
        {"no day", claim("250", "", "Bus"), "spent_on"},
        {"zero", claim("0", today, "Bus"), "amount"},
        {"zero with decimals", claim("0.00", today, "Bus"), "amount"},
        {"thousands separator", claim("1,250", today, "Bus"), "amount"},
        {"three decimals", claim("12.505", today, "Bus"), "amount"},
        {"negative", claim("-5", today, "Bus"), "amount"},
        {"blank description", claim("250", today, "   "), "description"},
        {"closed project", withClosed, "project_id"},
    };
    // Counted first, so the check after the loop holds whatever rows exist already: two of the
    // eleven cases are accepted, and the table must grow by exactly 2.
    const int before = server->scalar("SELECT COUNT(*) FROM expenses").toInt();
    int added = 0;
    for (const Case &k : cases) {
        // A status of 0 stands for a call that was not refused; otherwise fields holds the refused
        // fields by name.
        const auto [status, fields] = asha.refusal([&] { return asha.api().post(path, k.body); });
        if (k.field.isEmpty()) {
            EXPECT_EQ(status, 0) << k.what;
            ++added;
        } else {
            EXPECT_EQ(status, 400) << k.what;
            // The whole key list is compared, so blaming a second field besides the wrong one
            // fails too.
            EXPECT_EQ(fields.keys(), QStringList{k.field}) << k.what;
        }
    }
    EXPECT_EQ(server->scalar("SELECT COUNT(*) FROM expenses").toInt(), before + added);
    EXPECT_EQ(server->scalar("SELECT amount FROM expenses WHERE description = 'Stamp'").toString(), "0.05");
    // Seven refused cases are also called "Bus", so a count of 1 shows that a refused claim sends
    // no notice.
    EXPECT_EQ(server->scalar("SELECT COUNT(*) FROM notifications WHERE type = 'expense_submitted' AND body LIKE 'Bus%'")
                  .toInt(),
              1)
        << "the owner is told of a member's claim";

    // The owner's own claim tells nobody.
    Person &owner = person(kOwner);
    owner.post(path, claim("99", today, "Own cab"));
    EXPECT_EQ(server->scalar("SELECT COUNT(*) FROM notifications WHERE body LIKE 'Own cab%'").toInt(), 0);
}

TEST_F(ExpenseWrites, PayingIsTheOwnersAndAllOrNothing) {
    Person &owner = person(kOwner);
    Person &ravi = person(kRavi);
    const QString path = "/orgs/" + owner.org() + "/expenses/pay/";
    // The claims auto_ and diesel are waiting to be paid. The underscore is there because auto is
    // a keyword.
    const QString auto_ = idOf("Auto fare to the cafe site"), diesel = idOf("Diesel for the van");
    const QString paid = idOf("Screws and glue"), rejected = idOf("Courier of samples");
    auto body = [](QStringList ids, const QString &how) {
        return QJsonObject{{"ids", QJsonArray::fromStringList(ids)}, {"paid_how", how}};
    };
    // An empty field means that only the status is checked, as for the 403 and 409 cases.
    struct Case {
        const char *what;
        Person *who;
        QJsonObject body;
        int status;
        QString field;
    };
    // Two cases put the payable auto_ beside an id that cannot be paid. A server that paid what it
    // could and skipped the rest would turn auto_ to "paid", and the status check in the loop
    // would catch it.
    const Case cases[] = {
        {"a member", &ravi, body({auto_}, "Cash"), 403, {}},
        {"an already paid one among them", &owner, body({auto_, paid}, "Cash"), 409, {}},
        {"a rejected one", &owner, body({rejected}, "UPI"), 409, {}},
        {"an unknown id", &owner, body({auto_, "no-such"}, "UPI"), 409, {}},
        {"no ids", &owner, body({}, "UPI"), 400, "ids"},
        {"an unknown way", &owner, body({auto_}, "Cheque"), 400, "paid_how"},
    };
    for (const Case &k : cases) {
        const auto [status, fields] = k.who->refusal([&] { return k.who->api().post(path, k.body); });
        EXPECT_EQ(status, k.status) << k.what;
        if (!k.field.isEmpty()) {
            // Looser than the check of a new claim: other keys may be present as well.
            EXPECT_TRUE(fields.contains(k.field)) << k.what;
        }
        EXPECT_EQ(statusOf(auto_), "submitted") << k.what << ": nothing is paid";
    }

    // Must come after the refusals: each of them expects auto_ to be still waiting, and a claim
    // already paid would be answered with 409.
    owner.post(path, body({auto_, diesel}, "With salary"));
    for (const QString &id : {auto_, diesel}) {
        EXPECT_EQ(statusOf(id), "paid");
        EXPECT_EQ(server->scalar("SELECT paid_how FROM expenses WHERE id = ?", {id}).toString(), "With salary");
        // The request carries only ids and paid_how, so the day of payment is filled in by the
        // server.
        EXPECT_EQ(server->scalar("SELECT paid_on FROM expenses WHERE id = ?", {id}).toString(),
                  owner.c->today().toString(Qt::ISODate));
    }
    // Both claims are Ravi's and went in one call, so he gets a single notice that counts 2
    // expenses, not one notice for each.
    EXPECT_EQ(
        server
            ->scalar("SELECT COUNT(*) FROM notifications WHERE type = 'expense_paid' AND user_id = ? AND body LIKE "
                     "'2 expenses%'",
                     {server->userId(kRavi)})
            .toInt(),
        1)
        << "each person is told once";
}

TEST_F(ExpenseWrites, RightsFollowTheTableAndACorrectedRejectionWaitsAgain) {
    Person &owner = person(kOwner);
    Person &meera = person(kMeera);
    Person &ravi = person(kRavi);
    const QString courier = idOf("Courier of samples"); // Meera's, rejected
    const QString autoFare = idOf("Auto fare to the cafe site"); // Ravi's, waiting
    // Reads the actions from the person's own list, so one call answers two questions. An empty
    // result means the claim is listed but nothing may be done with it; "not listed" means the
    // person does not see it at all. The checks below rely on the two being different.
    auto actions = [&](Person &p, const QString &id) {
        const QJsonArray list =
            await(p.api().get("/orgs/" + p.org() + "/expenses/")).toObject().value("results").toArray();
        for (const QJsonValue &v : list)
            if (v.toObject().value("id").toString() == id) {
                QStringList out;
                for (const QJsonValue &a : v.toObject().value("allowed_actions").toArray()) out << a.toString();
                return out;
            }
        return QStringList{"not listed"};
    };
    // Paying is missing from the owner's actions although the owner may pay this claim: it is a
    // call on a set of ids, not on one claim.
    EXPECT_EQ(actions(owner, autoFare), QStringList{"reject"});
    EXPECT_EQ(actions(ravi, autoFare), (QStringList{"edit", "delete"}));
    EXPECT_EQ(actions(meera, courier), (QStringList{"edit", "delete"}));
    EXPECT_EQ(actions(owner, courier), QStringList{});
    EXPECT_EQ(actions(meera, autoFare), QStringList{"not listed"}) << "a member sees only their own";
    // "user=" narrows the owner's list to one person; a member cannot widen theirs with it.
    const QJsonArray ravis = await(owner.api().get("/orgs/" + owner.org() + "/expenses/?user=" + server->userId(kRavi)))
                                 .toObject()
                                 .value("results")
                                 .toArray();
    EXPECT_EQ(ravis.size(),
              server->scalar("SELECT COUNT(*) FROM expenses WHERE user_id = ?", {server->userId(kRavi)}).toInt());
    const QJsonArray widened =
        await(meera.api().get("/orgs/" + meera.org() + "/expenses/?user=" + server->userId(kRavi)))
            .toObject()
            .value("results")
            .toArray();
    // Empty, not Meera's own claims: the filter is applied on top of what she may see, and no
    // claim is both hers and Ravi's.
    EXPECT_TRUE(widened.isEmpty());

    // Refused by the table: the owner corrects or removes someone's claim, a member rejects.
    EXPECT_EQ(owner.refusal([&] {
                       return owner.api().patch("/expenses/" + autoFare + "/", {{"amount", "1"}});
                   })
                  .first,
              403);
    EXPECT_EQ(owner.refusal([&] { return owner.api().del("/expenses/" + autoFare + "/"); }).first, 403);
    EXPECT_EQ(ravi.refusal([&] {
                      return ravi.api().post("/expenses/" + autoFare + "/reject/", QJsonObject{{"reason", "x"}});
                  })
                  .first,
              403);
    // Meera does not see this claim in her list, yet she is answered 403, just as the owner is.
    EXPECT_EQ(meera.refusal([&] { return meera.api().del("/expenses/" + autoFare + "/"); }).first, 403);
    // A rejection needs its reason.
    const auto noReason = owner.refusal([&] {
        // A single space counts as no reason. The claim is still waiting and the owner may reject
        // it, so the 400 can only be about the reason.
        return owner.api().post("/expenses/" + autoFare + "/reject/", QJsonObject{{"reason", " "}});
    });
    EXPECT_EQ(noReason.first, 400);
    EXPECT_TRUE(noReason.second.contains("reason"));

    // A future day in a correction is refused under its key; a good one sends it to the owner again.
    const QString tomorrow = meera.c->today().addDays(1).toString(Qt::ISODate);
    // Tried while the claim is still rejected, so the good correction below starts from the same
    // state.
    const auto future = meera.refusal([&] {
        return meera.api().patch("/expenses/" + courier + "/", {{"spent_on", tomorrow}});
    });
    EXPECT_EQ(future.first, 400);
    EXPECT_EQ(future.second.keys(), QStringList{"spent_on"});
    // The claim may have been announced before, so only the difference counts. Taken right before
    // the good correction, which alone must add the one notice.
    const int toldBefore =
        server
            ->scalar("SELECT COUNT(*) FROM notifications WHERE target_id = ? AND type = 'expense_submitted'", {courier})
            .toInt();
    // A partial change: spent_on is left out, and the description is sent as it already was.
    await(
        meera.api().patch("/expenses/" + courier + "/", {{"amount", "1999.5"}, {"description", "Courier of samples"}}));
    // The payment below depends on this state, since paying a rejected claim is refused with 409.
    EXPECT_EQ(statusOf(courier), "submitted");
    // The note of the old rejection has to go, or a waiting claim would still carry a reason for
    // refusal.
    EXPECT_EQ(server->scalar("SELECT decision_note FROM expenses WHERE id = ?", {courier}).toString(), "");
    // Sent as 1999.5 and kept with two decimals.
    EXPECT_EQ(server->scalar("SELECT amount FROM expenses WHERE id = ?", {courier}).toString(), "1999.50");
    EXPECT_EQ(
        server
            ->scalar("SELECT COUNT(*) FROM notifications WHERE target_id = ? AND type = 'expense_submitted'", {courier})
            .toInt(),
        toldBefore + 1);
    // Once paid, nobody changes it any more: for its claimant it moved on.
    owner.post("/orgs/" + owner.org() + "/expenses/pay/",
               QJsonObject{{"ids", QJsonArray{courier}}, {"paid_how", "UPI"}});
    // 409 and not 403: Meera had the right to delete this claim until it was paid, so it is the
    // state that refuses her.
    EXPECT_EQ(meera.refusal([&] { return meera.api().del("/expenses/" + courier + "/"); }).first, 409);
    // Empty rather than "not listed": she still sees the paid claim but can do nothing with it.
    EXPECT_EQ(actions(meera, courier), QStringList{});
}

} // namespace
} // namespace expenses_test
