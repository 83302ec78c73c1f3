// The data layer's writes against the stand-in: each sends its method, path,
// body and create key, and once the server has taken it announces the keys
// that the readers of its records watch.
#include "core/api.h"
#include "core/container.h"
#include "core/create_key.h"
#include "core/prefs.h"
#include "core/sync_hub.h"
#include "core/token_store.h"
#include "data/expense_writes.h"
#include "data/purchase_writes.h"
#include "data/quotation_writes.h"
#include "signed_in_test.h"
#include "standin.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

using WritesTest = testing_support::SignedInTest;

// Takes its list by value, so the caller's order stays as it was. Sorting both sides makes the
// comparison one of content: project:x1, purchase:p1, purchases, in whatever order they were
// announced.
QStringList sorted(QStringList keys) {
    keys.sort();
    return keys;
}

} // namespace

TEST_F(WritesTest, EachWriteSendsItsRequestAndAnnouncesItsKeys) {
    // Two purchases that differ in whether a project is set: approving the first has to announce
    // project:x1 as well, while sending back the second announces only purchases and purchase:p2.
    PurchaseDetail inProject;
    inProject.id = "p1";
    inProject.project = ProjectRef{.id = "x1", .name = "Pump house", .color = {}};
    PurchaseDetail company;
    company.id = "p2";
    const CreateKey key;
    // The write that creates a quotation is answered with a full record from the fixture, not with
    // the "{}" that the other rows use.
    const QJsonObject records =
        QJsonDocument::fromJson(testing_support::readFixture("records/quotation.json")).object();
    const QByteArray quotation =
        QJsonDocument(records.value("quotation_detail").toObject()).toJson(QJsonDocument::Compact);
    // A missing entry would turn into an empty object without any error, so the test stops here
    // rather than failing later in the quotation row.
    ASSERT_NE(quotation, QByteArray("{}"));

    struct Row {
        const char *name;
        // Takes no arguments: the lambdas refer to d, key and the purchases in this test by
        // reference, so those have to stay alive until the last row is sent.
        std::function<QCoro::Task<void>()> send;
        QByteArray method;
        QString path; // relative to /api/v1; "{org}" is the company
        QJsonObject body;
        bool keyed; // carries the create key
        QStringList keys;
        QByteArray answer = "{}";
    };
    Doing d = c->doing();
    const std::vector<Row> rows = {
        {"purchase moves with its project",
         [&] { return purchase_writes::approve(d, inProject); },
         "POST",
         "/purchases/p1/approve/",
         {},
         false,
         {"purchases", "purchase:p1", "project:x1"}},
        {"a company purchase has no project",
         [&] { return purchase_writes::sendBack(d, company, "Fewer"); },
         "POST",
         "/purchases/p2/return/",
         {{"reason", "Fewer"}},
         false,
         {"purchases", "purchase:p2"}},
        {"a change counts both projects",
         [&] {
             // The purchase is given by id alone, so the caller lists the projects it touches.
             // Both x2 and x1 are expected among the keys.
             return purchase_writes::change(d, "p1", {{"vendor", "Shop"}}, {"x2", "x1"});
         },
         "PATCH",
         "/purchases/p1/",
         {{"vendor", "Shop"}},
         false,
         {"purchases", "purchase:p1", "project:x2", "project:x1"}},
        {"a new purchase",
         [&] {
             // The project is passed beside the body, which holds only the kind; it is what yields
             // the key project:x1.
             return purchase_writes::create(d, orgId, {{"kind", "project"}}, "x1", key.headers());
         },
         "POST",
         "/orgs/{org}/purchases/",
         {{"kind", "project"}},
         true,
         {"purchases", "project:x1"}},
        {"a deleted purchase has no key of its own",
         [&] { return purchase_writes::remove(d, inProject); },
         "DELETE",
         "/purchases/p1/",
         {},
         false,
         {"purchases", "project:x1"}},
        {"a quotation move",
         [&] {
             // The name of the move becomes the last part of the path: "reject" gives
             // /quotations/q1/reject/.
             return quotation_writes::move(d, "q1", "reject", {{"reason", "Price"}});
         },
         "POST",
         "/quotations/q1/reject/",
         {{"reason", "Price"}},
         false,
         {"quotations", "quotation:q1"}},
        {"a new quotation",
         [&]() -> QCoro::Task<void> {
             // This create returns a task with a result, which does not fit Task<void>, so the
             // lambda is a coroutine itself and throws the result away. Its captures live in the
             // lambda object, which rows keeps until the await is over.
             auto made = quotation_writes::create(d, orgId, {{"client", "A"}}, key.headers());
             co_await std::move(made);
         },
         "POST",
         "/orgs/{org}/quotations/",
         {{"client", "A"}},
         true,
         {"quotations"},
         quotation},
        {"a deleted quotation",
         [&] { return quotation_writes::remove(d, "q1"); },
         "DELETE",
         "/quotations/q1/",
         {},
         false,
         {"quotations"}},
        {"a payment",
         [&] {
             // The ids are sent in the order given, and JSON arrays compare by order, so e2 has to
             // come first in the body too.
             return expense_writes::pay(d, orgId, {"e2", "e1"}, "cash");
         },
         "POST",
         "/orgs/{org}/expenses/pay/",
         {{"ids", QJsonArray{"e2", "e1"}}, {"paid_how", "cash"}},
         false,
         {"expenses"}},
    };

    // This test uses the container's own hub, so keys are seen when they are flushed, not while
    // they are pending. One spy serves all rows and is emptied before each.
    QSignalSpy flushed(&c->changeTicks(), &ChangeTicks::flushed);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // replace() changes the string in place, so it works on a copy of the row's path.
        const QString path = QString(row.path).replace("{org}", orgId);
        server->faults().clearLog();
        server->faults().failNext(row.method, path, 200, row.answer);
        flushed.clear();
        await(row.send());
        const auto sent = server->faults().last(row.method, path);
        ASSERT_TRUE(sent.has_value());
        EXPECT_EQ(sent->path, "/api/v1" + path);
        // The bodies of deletes are not compared. For the rest, an empty body reads as an empty
        // object, so a row with {} accepts either.
        if (row.method != "DELETE") {
            EXPECT_EQ(QJsonDocument::fromJson(sent->body).object(), row.body);
        }
        EXPECT_EQ(sent->header(CreateKey::header).toStdString(), row.keyed ? key.value().toStdString() : std::string());
        // The flush may come after the write has finished, so the test waits for it, up to five
        // seconds.
        ASSERT_TRUE(waitUntil([&] { return !flushed.isEmpty(); }, std::chrono::seconds(5)));
        // Only the first flush is read, so the keys of one write have to arrive together.
        EXPECT_EQ(sorted(flushed.first().first().toStringList()), sorted(row.keys));
        server->faults().clear();
    }
}
