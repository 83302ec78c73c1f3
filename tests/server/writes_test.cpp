// The stand-in's one write path, against the demo company: a repeated Idempotency-Key
// creates nothing on any create route, the rights table refuses an employee and a removed
// member, money takes at most two decimals, "today" is the company's day, files are read
// by their record's rights and served safely, and a removed member reads nothing.
#include "server_fixture.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <functional>

namespace {

const QString kPassword = "demo-password-1";

// One file part of a multipart form. field is the name the part is sent under: "file" unless the
// case says otherwise, as with the expense form, which takes its picture as "receipt".
struct Upload {
    QString name;
    QByteArray type;
    QByteArray data;
    QString field = "file";
};

const QByteArray kPdf = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n";
// Written as hex because the data holds zero bytes, at which a plain string literal would be cut
// off. The download test compares these bytes with what the server gives back.
const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489");

class WritesTest : public ServerTest {
protected:
    // The demo data must be in place before the ids are looked up, and the ids before anyone signs
    // in. Signing in goes through the server object, so no test here depends on the login route.
    void SetUp() override {
        ServerTest::SetUp();
        seedDemo(server(), kPassword);
        org = scalar("SELECT id FROM orgs WHERE name = 'Demo Interiors'");
        owner = user("owner");
        asha = user("asha");
        kabir = user("kabir");
        ravi = user("ravi");
        ownerToken = server().signIn(owner).access;
        ashaToken = server().signIn(asha).access;
        kabirToken = server().signIn(kabir).access;
        raviToken = server().signIn(ravi).access;
    }

    QString user(const QString &name) {
        return scalar("SELECT id FROM users WHERE email = ?", {name + "@demo.zandrel.test"});
    }
    // A NULL reads as an empty string. Callers check for that before they build a path, since an
    // empty id would turn a record's path into a different one and the test would check the wrong
    // thing.
    QString scalar(const QString &sql, const QVariantList &values = {}) {
        return server().db().scalar(sql, values).toString();
    }
    int count(const QString &sql, const QVariantList &values = {}) { return server().db().scalar(sql, values).toInt(); }

    // An open project on which the user has no job.
    QString projectWithout(const QString &userId) {
        // IS NOT is used in place of <> because a project may have no checker: comparing NULL with
        // <> gives NULL, which would drop the row, while IS NOT counts it as a different person.
        // Sorting by name makes the choice the same on each run. The user's id is bound three
        // times, for manager, checker and helper.
        return scalar("SELECT id FROM projects WHERE org_id = ? AND kind = 'project' AND status = 'active'"
                      " AND manager_id IS NOT ? AND checker_id IS NOT ?"
                      " AND id NOT IN (SELECT project_id FROM project_helpers WHERE user_id = ?) ORDER BY name LIMIT 1",
                      {org, userId, userId, userId});
    }

    // A request without a key carries no Idempotency-Key header at all, which differs from sending
    // an empty one.
    Reply write(const QByteArray &method, const QString &path, const QJsonObject &body, const QString &token,
                const QByteArray &key = {}) {
        HeaderList headers;
        if (!key.isEmpty()) headers.append({"Idempotency-Key", key});
        return call(method, path, body, token, headers);
    }

    Reply upload(const QString &path, const Upload &file, const QString &token, const QByteArray &key = {},
                 const QList<QPair<QString, QString>> &fields = {}) {
        // The boundary is fixed, so no field value or file content used in a test may contain it,
        // or the form would be cut at that place.
        const QByteArray boundary = "zdtestboundary";
        QByteArray body;
        for (const auto &[name, value] : fields)
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n" +
                    value.toUtf8() + "\r\n";
        // The file part comes after the plain fields. The line break before the closing boundary
        // belongs to the boundary and not to the file, so the data arrives without added bytes;
        // the two dashes after the last boundary end the form.
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + file.field.toUtf8() +
                "\"; filename=\"" + file.name.toUtf8() + "\"\r\nContent-Type: " + file.type + "\r\n\r\n" + file.data +
                "\r\n--" + boundary + "--\r\n";
        HeaderList headers;
        if (!key.isEmpty()) headers.append({"Idempotency-Key", key});
        return send("POST", path, body, "multipart/form-data; boundary=" + boundary, token, headers);
    }

    // Uses the server's clock and not the machine's, so it follows setClock. The zone is written
    // out and has to match the demo company's: at 19:00 UTC on the 10th it is 00:30 on the 11th
    // there, and a form dated by UTC would be a day behind.
    QString companyToday() { return server().now().toTimeZone(QTimeZone("Asia/Kolkata")).date().toString(Qt::ISODate); }

    QString org, owner, asha, kabir, ravi;
    QString ownerToken, ashaToken, kabirToken, raviToken;
};

// ---- a repeated key ----

struct CreateCase {
    // Also the text from which the case's key is made, so two cases must not share a name.
    const char *name;
    QString path;
    QJsonObject body; // a JSON body, unless upload is set
    // When set, the case is sent as a multipart form by upload and body is not used.
    std::optional<Upload> upload;
    QString countSql; // what the create adds one of
};

TEST_F(WritesTest, EveryCreateAnswersARepeatedKeyWithItsFirstAnswerAndCreatesNothing) {
    // Each route that hangs from a record needs one in a fitting state, such as a purchase still
    // requested or a quotation still being prepared. The rows are found by state, so the test
    // leans on the demo data holding one of each.
    const QString project = scalar("SELECT id FROM projects WHERE org_id = ? AND kind = 'project' AND status = 'active'"
                                   " ORDER BY name LIMIT 1",
                                   {org});
    const QString step =
        scalar("SELECT id FROM plan_steps WHERE project_id = ? AND kind = 'work' ORDER BY position LIMIT 1", {project});
    const QString task = scalar("SELECT id FROM tasks WHERE org_id = ? ORDER BY number LIMIT 1", {org});
    const QString purchase =
        scalar("SELECT id FROM purchases WHERE org_id = ? AND status = 'requested' LIMIT 1", {org});
    const QString quotation =
        scalar("SELECT id FROM quotations WHERE org_id = ? AND status = 'preparing' LIMIT 1", {org});
    // The demo may hold no submitted claim of the owner's. This id is therefore left out of the
    // check below, and the receipt case is added only when a claim was found.
    const QString claim = scalar("SELECT id FROM expenses WHERE user_id = ? AND status = 'submitted' LIMIT 1", {owner});
    const QString templ =
        scalar("SELECT id FROM step_templates WHERE org_id = ? AND kind = 'work' ORDER BY position LIMIT 1", {org});
    ASSERT_FALSE(project.isEmpty() || step.isEmpty() || task.isEmpty() || purchase.isEmpty() || quotation.isEmpty());
    // Shared by every case that attaches a file to a record. The chat file is the exception: it
    // counts messages, since sending the file is what creates the message.
    const QString files = "SELECT COUNT(*) FROM files";
    const Upload photo{"site.png", "image/png", kPng};
    // All paths are built here, before the first request, so nothing a case creates is used by
    // another. Each case runs as the owner, which keeps rights out of the question.
    std::vector<CreateCase> cases = {
        {"expense",
         "/orgs/" + org + "/expenses/",
         {{"amount", "450.50"}, {"spent_on", companyToday()}, {"description", "Taxi to the site"}},
         {},
         "SELECT COUNT(*) FROM expenses"},
        {"purchase",
         "/orgs/" + org + "/purchases/",
         {{"kind", "company"}, {"description", "Printer paper"}, {"lines", QJsonArray{QJsonObject{{"item", "Paper"}}}}},
         {},
         "SELECT COUNT(*) FROM purchases"},
        {"payment",
         "/projects/" + project + "/finance/payments/",
         {{"label", "Advance"}, {"amount", "1000"}},
         {},
         "SELECT COUNT(*) FROM payments"},
        {"general task",
         "/orgs/" + org + "/tasks/",
         {{"title", "Call the client"}, {"assignee_id", asha}},
         {},
         "SELECT COUNT(*) FROM tasks"},
        {"project task",
         "/projects/" + project + "/tasks/",
         {{"title", "Measure the hall"}, {"assignee_id", asha}, {"step_id", step}},
         {},
         "SELECT COUNT(*) FROM tasks"},
        {"quotation",
         "/orgs/" + org + "/quotations/",
         {{"client", "Mr Rao"}, {"title", "Kitchen"}},
         {},
         "SELECT COUNT(*) FROM quotations"},
        {"task note",
         "/tasks/" + task + "/comments/",
         {{"body", "Done by noon"}},
         {},
         "SELECT COUNT(*) FROM task_comments"},
        {"meeting notes",
         "/projects/" + project + "/meetings/",
         {{"held_on", companyToday()}, {"points", "Tiles"}},
         {},
         "SELECT COUNT(*) FROM meetings"},
        {"company chat message",
         "/orgs/" + org + "/chat/messages/",
         {{"body", "Hello"}},
         {},
         "SELECT COUNT(*) FROM chat_messages"},
        {"project chat message",
         "/projects/" + project + "/chat/messages/",
         {{"body", "On my way"}},
         {},
         "SELECT COUNT(*) FROM chat_messages"},
        {"chat file", "/orgs/" + org + "/chat/messages/", {}, photo, "SELECT COUNT(*) FROM chat_messages"},
        {"list line",
         "/projects/" + project + "/materials/",
         {{"kind", "material"}, {"item", "Plywood 18 mm"}, {"quantity", "4"}},
         {},
         "SELECT COUNT(*) FROM material_lines"},
        {"standard step",
         "/orgs/" + org + "/step-template/",
         {{"name", "Polish"}},
         {},
         "SELECT COUNT(*) FROM step_templates"},
        {"plan step",
         "/projects/" + project + "/steps/",
         {{"name", "Touch-up"}, {"track", "common"}},
         {},
         "SELECT COUNT(*) FROM plan_steps"},
        {"project",
         "/orgs/" + org + "/projects/",
         {{"name", "Lobby"},
          {"client", "Hotel"},
          {"manager_id", asha},
          {"helper_ids", QJsonArray{kabir}},
          {"po_not_needed", true},
          {"steps", QJsonArray{QJsonObject{{"template", templ}}}}},
         {},
         "SELECT COUNT(*) FROM projects"},
        {"company", "/orgs/", {{"name", "Second Company"}}, {}, "SELECT COUNT(*) FROM orgs"},
        {"task file", "/tasks/" + task + "/attachments/", {}, photo, files},
        {"step file", "/steps/" + step + "/attachments/", {}, photo, files},
        {"purchase file", "/purchases/" + purchase + "/attachments/", {}, photo, files},
        {"quotation file",
         "/quotations/" + quotation + "/files/",
         {},
         Upload{"offer.pdf", "application/pdf", kPdf},
         files},
        {"PO file", "/projects/" + project + "/finance/po-file/", {}, Upload{"po.pdf", "application/pdf", kPdf}, files},
    };
    if (!claim.isEmpty()) cases.push_back({"receipt", "/expenses/" + claim + "/receipts/", {}, photo, files});
    for (const CreateCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A key of its own for each case: the same key on a different request is refused with 422,
        // which would fail the next case for the wrong reason.
        const QByteArray key = QByteArray("key-") + c.name;
        auto post = [&] {
            return c.upload ? upload(c.path, *c.upload, ownerToken, key)
                            : write("POST", c.path, c.body, ownerToken, key);
        };
        // Counted afresh for each case, because several add to the same table: the two chat
        // messages and the chat file all count chat_messages.
        const int before = count(c.countSql);
        const Reply first = post();
        ASSERT_TRUE(first.status == 200 || first.status == 201) << first.status << " " << first.body.toStdString();
        // Fatal, because the check on the repeat means nothing if the first request did not add
        // exactly one row.
        ASSERT_EQ(count(c.countSql), before + 1);
        const Reply again = post();
        // The repeat answers 200 even where the first answer was 201, while the body must match
        // byte for byte. That rules out an answer rebuilt from the record with a new id or a later
        // time.
        EXPECT_EQ(again.status, 200) << again.body.toStdString();
        EXPECT_EQ(again.body, first.body);
        EXPECT_EQ(count(c.countSql), before + 1) << "the repeat created another";
    }
}

TEST_F(WritesTest, AKeyIsKeptOnlyForASuccessAndOnlyForItsOwnRequest) {
    const QString path = "/orgs/" + org + "/expenses/";
    const QJsonObject claim{{"amount", "120"}, {"spent_on", companyToday()}, {"description", "Tea for the crew"}};
    const int before = count("SELECT COUNT(*) FROM expenses");
    // The form is refused, corrected and sent again with its key: the correction is made.
    QJsonObject wrong = claim;
    // Three decimals are one too many, so this copy of the claim is refused. Had the refusal used
    // up the key, the corrected form would get the stored 400 back, or 422 for a different body,
    // and not 201.
    wrong.insert("amount", "12.345");
    EXPECT_EQ(write("POST", path, wrong, ashaToken, "form-1").status, 400);
    EXPECT_EQ(write("POST", path, claim, ashaToken, "form-1").status, 201);
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), before + 1);
    // Another user's key of the same text is their own.
    EXPECT_EQ(write("POST", path, claim, kabirToken, "form-1").status, 201);
    // Two more than at the start: one claim of Asha's and one of Kabir's, both sent with the same
    // key text. Keys are thus kept apart by user.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), before + 2);
    // The key on another request is refused, and creates nothing.
    const Reply other = write("POST", "/orgs/" + org + "/chat/messages/", {{"body", "Hi"}}, ashaToken, "form-1");
    EXPECT_EQ(other.status, 422);
    // Who has left the company gets nothing back of it, not even the first answer.
    const QString membership = scalar("SELECT id FROM memberships WHERE org_id = ? AND user_id = ?", {org, asha});
    ASSERT_EQ(write("DELETE", "/orgs/" + org + "/members/" + membership + "/", {}, ownerToken).status, 200);
    // The same path, body and key succeeded above, so a stored answer exists. Getting 404 shows
    // that membership is checked before the stored answer is handed out.
    EXPECT_EQ(write("POST", path, claim, ashaToken, "form-1").status, 404);
    // Unchanged since Kabir's claim: neither the key used on another route nor the request after
    // the removal added an expense.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), before + 2);
}

// ---- the rights table ----

struct RefusedCase {
    const char *name;
    QByteArray method;
    QString path;
    QJsonObject body;
    // When set, the case goes out through upload, which sends POST whatever method says; the
    // upload cases name POST as well.
    std::optional<Upload> upload;
};

TEST_F(WritesTest, AnEmployeeAndARemovedMemberAreRefusedOnEveryRouteTheRightsTableNames) {
    // Ravi has no job on this project; the records below are others'.
    const QString project = projectWithout(ravi);
    ASSERT_FALSE(project.isEmpty());
    const QString step =
        scalar("SELECT id FROM plan_steps WHERE project_id = ? AND kind = 'work' ORDER BY position LIMIT 1", {project});
    // Looked up separately, since the project chosen above need not have a step in progress.
    // Handing in is then refused for want of the right and not because of the step's state.
    const QString inProgressStep = scalar("SELECT s.id FROM plan_steps s JOIN projects p ON p.id = s.project_id"
                                          " WHERE p.org_id = ? AND s.state = 'in_progress' AND p.status = 'active'"
                                          " AND p.manager_id IS NOT ? LIMIT 1",
                                          {org, ravi});
    const QString templ = scalar("SELECT id FROM step_templates WHERE org_id = ? AND kind = 'work' LIMIT 1", {org});
    // Claims, purchases and tasks are chosen in a state where the action itself would be possible.
    // A record that had moved on could give 409 and hide whether the right was checked.
    const QString othersClaim =
        scalar("SELECT id FROM expenses WHERE org_id = ? AND user_id <> ? AND status = 'submitted'"
               " LIMIT 1",
               {org, ravi});
    const QString purchase =
        scalar("SELECT id FROM purchases WHERE org_id = ? AND requested_by <> ? AND status = 'requested'"
               " LIMIT 1",
               {org, ravi});
    const QString quotation =
        scalar("SELECT id FROM quotations WHERE org_id = ? AND status = 'preparing' LIMIT 1", {org});
    const QString message =
        scalar("SELECT id FROM chat_messages WHERE org_id = ? AND project_id IS NULL AND author_id <> ?"
               " AND is_deleted = 0 LIMIT 1",
               {org, ravi});
    // Leaves out each way Ravi could have a say: as assignee, as giver, or as manager or checker
    // of the project. The checker is compared with IS NOT because a project may have none.
    const QString othersTask =
        scalar("SELECT id FROM tasks WHERE org_id = ? AND status = 'submitted' AND assignee_id <> ?"
               " AND created_by <> ? AND project_id IN (SELECT id FROM projects WHERE manager_id <> ?"
               " AND checker_id IS NOT ?) LIMIT 1",
               {org, ravi, ravi, ravi, ravi});
    const QString ownerMembership = scalar("SELECT id FROM memberships WHERE org_id = ? AND user_id = ?", {org, owner});
    const QString ashaMembership = scalar("SELECT id FROM memberships WHERE org_id = ? AND user_id = ?", {org, asha});
    for (const QString &id : {step, inProgressStep, templ, othersClaim, purchase, quotation, message, othersTask})
        ASSERT_FALSE(id.isEmpty());
    const Upload pdf{"offer.pdf", "application/pdf", kPdf};
    const Upload photo{"bill.png", "image/png", kPng};
    const std::vector<RefusedCase> cases = {
        {"add a standard step", "POST", "/orgs/" + org + "/step-template/", {{"name", "Polish"}}, {}},
        {"change a standard step",
         "PATCH",
         "/orgs/" + org + "/step-template/" + templ + "/",
         {{"name", "Sanding"}},
         {}},
        {"remove a standard step", "DELETE", "/orgs/" + org + "/step-template/" + templ + "/", {}, {}},
        {"pay back expenses",
         "POST",
         "/orgs/" + org + "/expenses/pay/",
         {{"ids", QJsonArray{othersClaim}}, {"paid_how", "UPI"}},
         {}},
        {"reject an expense", "POST", "/expenses/" + othersClaim + "/reject/", {{"reason", "No bill"}}, {}},
        {"correct another's expense", "PATCH", "/expenses/" + othersClaim + "/", {{"description", "Mine now"}}, {}},
        {"remove another's expense", "DELETE", "/expenses/" + othersClaim + "/", {}, {}},
        {"rename a project", "PATCH", "/projects/" + project + "/", {{"name", "Renamed"}}, {}},
        {"start a project",
         "POST",
         "/orgs/" + org + "/projects/",
         {{"name", "Lobby"}, {"client", "Hotel"}, {"manager_id", ravi}},
         {}},
        {"add a quotation", "POST", "/orgs/" + org + "/quotations/", {{"client", "Mr Rao"}, {"title", "Kitchen"}}, {}},
        {"add a quotation file", "POST", "/quotations/" + quotation + "/files/", {}, pdf},
        {"send a quotation", "POST", "/quotations/" + quotation + "/send/", {}, {}},
        {"hand the company over", "POST", "/orgs/" + org + "/transfer/", {{"membership_id", ashaMembership}}, {}},
        {"new join code", "POST", "/orgs/" + org + "/join-code/rotate/", {}, {}},
        {"remove a member", "DELETE", "/orgs/" + org + "/members/" + ownerMembership + "/", {}, {}},
        {"add a list line",
         "POST",
         "/projects/" + project + "/materials/",
         {{"kind", "material"}, {"item", "Plywood"}},
         {}},
        {"change the project's money", "PATCH", "/projects/" + project + "/finance/", {{"po_number", "PO-1"}}, {}},
        {"add a payment",
         "POST",
         "/projects/" + project + "/finance/payments/",
         {{"label", "Advance"}, {"amount", "10"}},
         {}},
        {"add the PO file", "POST", "/projects/" + project + "/finance/po-file/", {}, pdf},
        {"add meeting notes", "POST", "/projects/" + project + "/meetings/", {{"held_on", companyToday()}}, {}},
        {"change another's message",
         "PATCH",
         "/orgs/" + org + "/chat/messages/" + message + "/",
         {{"body", "Edited"}},
         {}},
        {"remove another's message", "DELETE", "/orgs/" + org + "/chat/messages/" + message + "/", {}, {}},
        {"add a file to another's purchase", "POST", "/purchases/" + purchase + "/attachments/", {}, photo},
        {"approve a purchase", "POST", "/purchases/" + purchase + "/approve/", {}, {}},
        {"approve another's task", "POST", "/tasks/" + othersTask + "/approve/", {}, {}},
        {"add a plan step", "POST", "/projects/" + project + "/steps/", {{"name", "Extra"}, {"track", "common"}}, {}},
        {"rename a plan step", "PATCH", "/steps/" + step + "/", {{"name", "Renamed"}}, {}},
        {"leave a step out", "POST", "/steps/" + step + "/leave-out/", {}, {}},
        {"hand a step in", "POST", "/steps/" + inProgressStep + "/hand-in/", {}, {}},
    };
    // One case can be sent under any token. No key goes along, so each request is judged by itself
    // and not answered from an earlier one.
    auto sendAs = [&](const RefusedCase &c, const QString &token) {
        return c.upload ? upload(c.path, *c.upload, token) : write(c.method, c.path, c.body, token);
    };
    // First round: Ravi is a member without the right, which is 403 on every route. It has to run
    // before his removal, since the second round expects another answer to the same requests.
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = sendAs(c, raviToken);
        EXPECT_EQ(r.status, 403) << r.body.toStdString();
    }
    // Removed, Ravi is not told the company's records exist.
    const QString raviMembership = scalar("SELECT id FROM memberships WHERE org_id = ? AND user_id = ?", {org, ravi});
    // The owner removes him through the route, as would happen in use. His token still counts as a
    // sign-in afterwards: the second round expects 404, not the 401 of an unknown caller.
    ASSERT_EQ(write("DELETE", "/orgs/" + org + "/members/" + raviMembership + "/", {}, ownerToken).status, 200);
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = sendAs(c, raviToken);
        EXPECT_EQ(r.status, 404) << r.body.toStdString();
    }
    // Nothing of the above was written.
    EXPECT_EQ(count("SELECT COUNT(*) FROM projects WHERE name IN ('Renamed', 'Lobby')"), 0);
    // This claim was the target of paying back, rejecting, correcting and removing. One row that
    // is still submitted shows that none of the four got through in either round.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses WHERE id = ? AND status = 'submitted'", {othersClaim}), 1);
}

// ---- money ----

TEST_F(WritesTest, MoneyTakesAtMostTwoDecimalsOnEveryMoneyField) {
    const QString project = scalar("SELECT id FROM projects WHERE org_id = ? AND kind = 'project' AND status = 'active'"
                                   " ORDER BY name LIMIT 1",
                                   {org});
    // The bill is entered when a purchase is received, so that case needs one that is already
    // ordered.
    const QString ordered = scalar("SELECT id FROM purchases WHERE org_id = ? AND status = 'ordered' LIMIT 1", {org});
    ASSERT_FALSE(ordered.isEmpty());
    struct Field {
        const char *name;
        QByteArray method;
        QString path;
        QJsonObject body; // the amount goes in under key
        // key is where the amount goes in the request, errorKey where the message is expected in
        // the answer. They are kept apart so that a route may report under another name.
        QString key;
        QString errorKey;
    };
    const std::vector<Field> money = {
        {"payment", "POST", "/projects/" + project + "/finance/payments/", {{"label", "Advance"}}, "amount", "amount"},
        {"expense",
         "POST",
         "/orgs/" + org + "/expenses/",
         {{"spent_on", companyToday()}, {"description", "Taxi"}},
         "amount",
         "amount"},
        {"list line",
         "POST",
         "/projects/" + project + "/materials/",
         {{"kind", "material"}, {"item", "Plywood"}},
         "estimated_cost",
         "estimated_cost"},
        {"client order", "PATCH", "/projects/" + project + "/finance/", {}, "po_value", "po_value"},
        {"bill", "POST", "/purchases/" + ordered + "/receive/", {}, "actual_cost", "actual_cost"},
    };
    for (const Field &f : money) {
        SCOPED_TRACE(f.name);
        // The same amount comes once as text and once as a JSON number, since a client may send
        // either, and a third value has four decimals. Each must be refused and not rounded to
        // two.
        for (const QJsonValue &amount : {QJsonValue("100.999"), QJsonValue(100.999), QJsonValue("100.9999")}) {
            // A fresh copy for each amount, so the shared case stays as written and the round with
            // valid amounts starts from the same fields.
            QJsonObject body = f.body;
            body.insert(f.key, amount);
            const Reply r = write(f.method, f.path, body, ownerToken);
            EXPECT_EQ(r.status, 400) << r.body.toStdString();
            EXPECT_EQ(r.errorField(f.errorKey), "Write the amount in rupees, like 1250.50.");
        }
    }
    // Purchase lines carry their message under "lines"; two decimals go through everywhere.
    const QJsonObject line{{"item", "Paper"}, {"estimated_cost", "10.005"}};
    // A bad amount inside a line is reported under the list's own name, not under estimated_cost,
    // so this case does not fit the table above.
    const Reply lines = write("POST", "/orgs/" + org + "/purchases/",
                              {{"kind", "company"}, {"description", "Paper"}, {"lines", QJsonArray{line}}}, ownerToken);
    EXPECT_EQ(lines.status, 400);
    EXPECT_EQ(lines.errorField("lines"), "Write the amount in rupees, like 1250.50.");
    // Runs after all the refusals because these writes do go through and change the records. It
    // also shows that the 400s came from the decimals and not from some other field of the body.
    for (const Field &f : money) {
        SCOPED_TRACE(f.name);
        QJsonObject body = f.body;
        body.insert(f.key, "100.99");
        const Reply r = write(f.method, f.path, body, ownerToken);
        EXPECT_TRUE(r.status == 200 || r.status == 201) << r.body.toStdString();
    }
    // Exactly one row: the valid payment. The refused amounts begin with the same digits, so one
    // that was cut to two decimals and stored would add to this count.
    EXPECT_EQ(count("SELECT COUNT(*) FROM payments WHERE amount = '100.99'"), 1);
}

// ---- today ----

TEST_F(WritesTest, TodayIsTheCompanysDayInItsOwnTimeZone) {
    // 20:00 UTC is 01:30 the next morning in the demo company's zone (India, +05:30).
    server().setClock(QDateTime(QDate(2026, 3, 10), QTime(20, 0), Qt::UTC));
    // Access tokens have a limited life and the clock has just been moved, so the owner signs in
    // again under the new time.
    ownerToken = server().signIn(owner).access;
    // Written out and not taken from companyToday(), so the expected day does not come from a
    // calculation like the one under test.
    const QString companyDay = "2026-03-11";
    // The client step a client signs off, ready to be finished with the day.
    const QString clientStep = scalar("SELECT s.id FROM plan_steps s JOIN projects p ON p.id = s.project_id"
                                      " WHERE p.org_id = ? AND p.status = 'active' AND s.kind = 'client' LIMIT 1",
                                      {org});
    ASSERT_FALSE(clientStep.isEmpty());
    // Direct updates bring the step to where it can be finished, whatever the demo left it as: in
    // progress, with no rule, and with its tasks done. What remains to be judged is the day.
    server().db().run("UPDATE plan_steps SET state = 'in_progress', rule = '' WHERE id = ?", {clientStep});
    server().db().run("UPDATE tasks SET status = 'done' WHERE step_id = ?", {clientStep});
    // In UTC it is still the 10th, so a server that counted in UTC would take the 11th for a day
    // in the future and refuse. The trailing underscore is there because signed is a C++ keyword.
    const Reply signed_ = write("POST", "/steps/" + clientStep + "/finish/",
                                {{"client_approved_on", companyDay}, {"note", "Signed by Mr Rao"}}, ownerToken);
    EXPECT_EQ(signed_.status, 200) << signed_.body.toStdString();
    EXPECT_EQ(scalar("SELECT client_approved_on FROM plan_steps WHERE id = ?", {clientStep}), companyDay);

    // An expense of the company's today is taken, of tomorrow refused.
    const QString path = "/orgs/" + org + "/expenses/";
    // Sends the same claim each time with only the day changed, so a different answer can only
    // come from the day or from the company's zone.
    auto spentOn = [&](const QString &day) {
        return write("POST", path, {{"amount", "50"}, {"spent_on", day}, {"description", "Tea"}}, ownerToken);
    };
    EXPECT_EQ(spentOn(companyDay).status, 201);
    // The limit is exact: the 11th was accepted just above, and the 12th, one day later, is
    // refused.
    EXPECT_EQ(spentOn("2026-03-12").errorField("spent_on"), "The day cannot be after today.");

    // A company far to the west is still on the 10th; one without a zone counts in UTC.
    server().db().run("UPDATE orgs SET timezone = 'Pacific/Honolulu' WHERE id = ?", {org});
    // Honolulu is ten hours behind UTC, so 20:00 UTC is 10:00 on the 10th. The 11th, accepted a
    // moment ago, is now in the future. The zone is changed in the database, so it must be read
    // again for each request.
    EXPECT_EQ(spentOn(companyDay).errorField("spent_on"), "The day cannot be after today.");
    EXPECT_EQ(spentOn("2026-03-10").status, 201);
    server().db().run("UPDATE orgs SET timezone = NULL WHERE id = ?", {org});
    // Without a zone the day is that of 20:00 UTC, again the 10th. A fallback to the zone of the
    // demo company would accept the 11th here.
    EXPECT_EQ(spentOn(companyDay).errorField("spent_on"), "The day cannot be after today.");
    EXPECT_EQ(spentOn("2026-03-10").status, 201);
}

// ---- files ----

TEST_F(WritesTest, FilesAreReadByTheirRecordsRightsAndServedSafely) {
    // Asha's receipt: hers and the owner's to read, not another member's.
    const QString claimPath = "/orgs/" + org + "/expenses/";
    // Claim and picture go in one form, so the expense and its file are created by the same
    // request. The part is named "receipt" and the amounts travel as plain text fields.
    const Reply claim = upload(claimPath, {"receipt.png", "image/png", kPng, "receipt"}, ashaToken, {},
                               {{"amount", "80"}, {"spent_on", companyToday()}, {"description", "Auto fare"}});
    ASSERT_EQ(claim.status, 201) << claim.body.toStdString();
    // The answer gives the id of the claim, not that of the file, so the file is found through the
    // row that ties it to the expense.
    const QString receipt = scalar("SELECT file_id FROM record_files WHERE owner_kind = 'expense' AND owner_id = ?",
                                   {claim.obj().value("id").toString()});
    ASSERT_FALSE(receipt.isEmpty());
    const QString receiptPath = "/files/" + receipt + "/download/";
    EXPECT_EQ(get(receiptPath, ashaToken).status, 200);
    EXPECT_EQ(get(receiptPath, ownerToken).status, 200);
    // Ravi is a member of the company, but the claim is not his. He gets 404 and not 403, so the
    // answer does not tell him that such a file exists.
    EXPECT_EQ(get(receiptPath, raviToken).status, 404);

    // The client's order file goes with the project's money.
    const QString project = projectWithout(ravi);
    // The project is one on which Ravi has no job, which is the situation the 404 below describes.
    const Reply po =
        upload("/projects/" + project + "/finance/po-file/", {"po.pdf", "application/pdf", kPdf}, ownerToken);
    ASSERT_EQ(po.status, 201) << po.body.toStdString();
    const QString poPath = "/files/" + po.obj().value("id").toString() + "/download/";
    EXPECT_EQ(get(poPath, ownerToken).status, 200);
    EXPECT_EQ(get(poPath, raviToken).status, 404);

    // A page sent in the chat comes back as plain bytes; a picture keeps its type.
    auto served = [&](const Upload &file) {
        // Asha sends the file and Kabir downloads it, so the headers are checked on what another
        // member receives and not on the uploader's own copy.
        const Reply sent = upload("/orgs/" + org + "/chat/messages/", file, ashaToken);
        EXPECT_EQ(sent.status, 201) << sent.body.toStdString();
        const QString id =
            scalar("SELECT file_id FROM chat_messages WHERE id = ?", {sent.obj().value("id").toString()});
        return get("/files/" + id + "/download/", kabirToken);
    };
    // Header names are compared without regard to case, as HTTP does. A missing header gives an
    // empty value, so the comparison fails with readable output.
    auto header = [](const Reply &r, const QByteArray &name) {
        for (const auto &[key, value] : r.headers)
            if (key.toLower() == name.toLower()) return value;
        return QByteArray();
    };
    const Reply page = served({"invite.html", "text/html", "<script>alert(1)</script>"});
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(header(page, "Content-Type"), "application/octet-stream");
    // With "attachment" a browser saves the page and does not open it, and nosniff keeps the
    // browser from guessing a page from the bytes. Without these the script in it could run as
    // part of the site.
    EXPECT_TRUE(header(page, "Content-Disposition").startsWith("attachment"))
        << header(page, "Content-Disposition").data();
    EXPECT_EQ(header(page, "X-Content-Type-Options"), "nosniff");
    // An SVG calls itself an image but may carry script, so it has to be treated like the page
    // above and not like the PNG below. A rule that let every image type through would fail here.
    const Reply drawing = served({"plan.svg", "image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg'/>"});
    EXPECT_EQ(header(drawing, "Content-Type"), "application/octet-stream");
    const Reply picture = served({"site.png", "image/png", kPng});
    EXPECT_EQ(header(picture, "Content-Type"), "image/png");
    EXPECT_EQ(header(picture, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(picture.body, kPng);
}

// ---- a removed member ----

TEST_F(WritesTest, ARemovedMemberReadsNothingOfTheCompany) {
    const int before = count("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND org_id = ?", {asha, org});
    // Fatal, because the zeros expected after the removal would prove nothing if Asha had no
    // notices to begin with.
    ASSERT_GT(before, 0) << "the demo gives Asha notices";
    EXPECT_GT(get("/me/notifications/", ashaToken).obj().value("count").toInt(), 0);
    const QString membership = scalar("SELECT id FROM memberships WHERE org_id = ? AND user_id = ?", {org, asha});
    ASSERT_EQ(write("DELETE", "/orgs/" + org + "/members/" + membership + "/", {}, ownerToken).status, 200);

    const QJsonObject notices = get("/me/notifications/", ashaToken).obj();
    EXPECT_EQ(notices.value("count").toInt(), 0);
    EXPECT_EQ(notices.value("unread").toInt(), 0);
    // Without a company the badges still answer, with nothing counted; naming the company she has
    // left gives 404, and so does its search.
    EXPECT_EQ(get("/me/badges/", ashaToken).obj().value("notifications").toInt(), 0);
    EXPECT_EQ(get("/me/badges/?org=" + org, ashaToken).status, 404);
    EXPECT_EQ(get("/orgs/" + org + "/search/?q=a", ashaToken).status, 404);
    // Marking everything as read is still allowed without a membership, but the answer must not
    // give away a count of the company's unread notices.
    EXPECT_EQ(write("POST", "/me/notifications/read/", {{"all", true}}, ashaToken).obj().value("unread").toInt(), 0);
    // Joined again, the company's notices are there again.
    server().addMember(org, asha);
    // The count is back at its first value, so the removal hid the notices and did not delete
    // them.
    EXPECT_EQ(get("/me/notifications/", ashaToken).obj().value("count").toInt(), before);
}

// ---- a record that moved on ----

struct MovedOnCase {
    const char *name;
    // Kept as a function and not run when the table is built, so that each change happens just
    // before the write it is meant to get in the way of.
    std::function<void()> before; // another person's write a moment earlier
    std::function<Reply()> write; // what the caller had in front of them
    // 409 when the caller has the right but the record's state no longer allows the write, 403
    // when the caller lacks the right in any state.
    int status;
    QString message;
};

TEST_F(WritesTest, AWriteOnARecordThatMovedOnIsAConflictAndAMissingRightIsForbidden) {
    const QString task = scalar("SELECT id FROM tasks WHERE title = 'Fit the workstation panels'");
    // The first task is left out because both get cancelled and each case needs its own. The owner
    // must not be the assignee, or the person who cancels and the one who ticks would be the same.
    const QString taskWithList =
        scalar("SELECT t.id FROM tasks t WHERE t.status = 'in_progress' AND t.assignee_id <> ?"
               " AND t.id <> ? AND EXISTS (SELECT 1 FROM task_checklist c WHERE c.task_id = t.id)"
               " LIMIT 1",
               {owner, task});
    const QString listLine = scalar("SELECT id FROM task_checklist WHERE task_id = ? LIMIT 1", {taskWithList});
    const QString listAssignee = scalar("SELECT assignee_id FROM tasks WHERE id = ?", {taskWithList});
    const QString purchase =
        scalar("SELECT id FROM purchases WHERE org_id = ? AND status = 'requested' AND requested_by <> ?"
               " LIMIT 1",
               {org, owner});
    const QString requester = scalar("SELECT requested_by FROM purchases WHERE id = ?", {purchase});
    const QString quotation = scalar("SELECT id FROM quotations WHERE org_id = ? AND status = 'sent' LIMIT 1", {org});
    const QString claim = scalar(
        "SELECT id FROM expenses WHERE org_id = ? AND status = 'submitted' AND user_id <> ? LIMIT 1", {org, owner});
    const QString claimant = scalar("SELECT user_id FROM expenses WHERE id = ?", {claim});
    const QString joinRequest =
        scalar("SELECT id FROM join_requests WHERE org_id = ? AND status = 'pending' LIMIT 1", {org});
    // The assignee, the requester and the claimant are read from these rows, so checking the rows
    // is enough to cover them.
    for (const QString &id : {task, taskWithList, listLine, purchase, quotation, claim, joinRequest})
        ASSERT_FALSE(id.isEmpty());
    // Who holds these roles depends on the demo data, so a token is made on demand and not taken
    // from the four that SetUp keeps.
    auto tokenOf = [&](const QString &userId) { return server().signIn(userId).access; };
    auto ok = [](const Reply &r) { ASSERT_EQ(r.status, 200) << r.body.toStdString(); };
    const QString taskMoved = "This task has changed. Look at it again.";

    // The cases run in this order and share records. The giver's case near the end meets a task
    // the first case has cancelled and still expects 403, so a missing right is reported ahead of
    // a changed state. The quotation is likewise already back in rework when the employee tries to
    // approve it.
    const std::vector<MovedOnCase> cases = {
        {"the assignee hands in a task the owner cancelled",
         [&] {
             ok(write("POST", "/tasks/" + task + "/cancel/", {{"reason", "Client away"}}, ownerToken));
         },
         [&] { return write("POST", "/tasks/" + task + "/submit/", {}, kabirToken); }, 409, taskMoved},
        {"the assignee ticks the list of a task the owner cancelled",
         [&] {
             ok(write("POST", "/tasks/" + taskWithList + "/cancel/", {{"reason", "Not needed"}}, ownerToken));
         },
         [&] {
             return write("PATCH", "/tasks/" + taskWithList + "/checklist/" + listLine + "/", {{"is_done", true}},
                          tokenOf(listAssignee));
         },
         409, taskMoved},
        {"the requester changes a purchase the owner approved",
         [&] { ok(write("POST", "/purchases/" + purchase + "/approve/", {}, ownerToken)); },
         [&] {
             return write("PATCH", "/purchases/" + purchase + "/", {{"title", "Changed"}}, tokenOf(requester));
         },
         409, "This purchase request has changed. Look at it again."},
        {"the owner marks a quotation approved that was sent back for changes",
         [&] {
             ok(write("POST", "/quotations/" + quotation + "/rework/", {{"note", "Cheaper"}}, ownerToken));
         },
         [&] { return write("POST", "/quotations/" + quotation + "/approve/", {}, ownerToken); }, 409,
         "This quotation has changed. Look at it again."},
        {"the claimant corrects a claim the owner paid back",
         [&] {
             ok(write("POST", "/orgs/" + org + "/expenses/pay/", {{"ids", QJsonArray{claim}}, {"paid_how", "UPI"}},
                      ownerToken));
         },
         [&] {
             return write("PATCH", "/expenses/" + claim + "/", {{"description", "Changed"}}, tokenOf(claimant));
         },
         409, "This expense has changed. Look at it again."},
        {"the owner turns down a join request already let in",
         [&] { ok(write("POST", "/orgs/" + org + "/join-requests/" + joinRequest + "/approve/", {}, ownerToken)); },
         [&] { return write("POST", "/orgs/" + org + "/join-requests/" + joinRequest + "/reject/", {}, ownerToken); },
         409, "This request was already decided."},
        // Without the right in any state it stays a missing right.
        {"the giver hands in a task they gave", [] {},
         [&] { return write("POST", "/tasks/" + task + "/submit/", {}, ashaToken); }, 403,
         "You are not allowed to do this."},
        {"an employee marks a quotation approved", [] {},
         [&] { return write("POST", "/quotations/" + quotation + "/approve/", {}, raviToken); }, 403,
         "You are not allowed to do this."},
    };
    for (const MovedOnCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const Reply r = c.write();
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
        // Converted to std::string so that a failure prints readable text.
        EXPECT_EQ(r.error().value("message").toString().toStdString(), c.message.toStdString());
    }
    // None of the refused writes changed anything.
    EXPECT_EQ(scalar("SELECT status FROM tasks WHERE id = ?", {task}), "cancelled");
    // The list may hold ticks that came with the demo, so only those made within the last 60
    // seconds of the server's clock are counted. The refused tick would be one of them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM task_checklist WHERE task_id = ? AND is_done = 1 AND done_at > ?",
                    {taskWithList, isoTime(server().now().addSecs(-60))}),
              0);
    EXPECT_EQ(scalar("SELECT title FROM purchases WHERE id = ?", {purchase}) == "Changed", false);
    // The status is still what the other write of that case made it. Neither the owner's late
    // approval nor the employee's moved it on.
    EXPECT_EQ(scalar("SELECT status FROM quotations WHERE id = ?", {quotation}), "rework");
    EXPECT_EQ(scalar("SELECT status FROM join_requests WHERE id = ?", {joinRequest}), "approved");
}

TEST_F(WritesTest, AQuotationIsOfferedToBeSentOnlyWithItsPdfAndTheSendFollowsTheSameRule) {
    // A newly made quotation has no file yet, which the demo ones cannot promise.
    const Reply made =
        write("POST", "/orgs/" + org + "/quotations/", {{"client", "Mr Rao"}, {"title", "Kitchen"}}, ownerToken);
    ASSERT_EQ(made.status, 201) << made.body.toStdString();
    const QString q = "/quotations/" + made.obj().value("id").toString() + "/";
    // Asks the server anew on each call, so the same check can be used before and after the
    // upload.
    auto offered = [&] { return get(q, ownerToken).obj().value("allowed_actions").toArray().contains("send"); };

    EXPECT_FALSE(offered());
    const Reply early = write("POST", q + "send/", {}, ownerToken);
    // 409 and not 403: the owner may send quotations, only this one is not ready. The action
    // missing from the list and the refusal must go together, or the app would offer what the
    // server turns down.
    EXPECT_EQ(early.status, 409);
    EXPECT_EQ(early.error().value("message").toString(), "Upload the PDF first.");
    EXPECT_EQ(get(q, ownerToken).obj().value("status").toString(), "preparing");

    ASSERT_EQ(upload(q + "files/", Upload{"offer.pdf", "application/pdf", kPdf}, ownerToken).status, 201);
    EXPECT_TRUE(offered());
    const Reply sent = write("POST", q + "send/", {}, ownerToken);
    EXPECT_EQ(sent.status, 200) << sent.body.toStdString();
    EXPECT_EQ(sent.obj().value("status").toString(), "sent");
}

TEST_F(WritesTest, ATaskGivenToItsCoWorkerHasThemAsItsAssigneeOnly) {
    const QString task = scalar("SELECT id FROM tasks WHERE title = 'Fit the workstation panels'");
    // Fatal, because the loop at the end would pass without meaning anything if Ravi had not been
    // a co-worker beforehand.
    ASSERT_EQ(count("SELECT COUNT(*) FROM task_co_workers WHERE task_id = ? AND user_id = ?", {task, ravi}), 1);
    const Reply r = write("POST", "/tasks/" + task + "/reassign/", {{"assignee_id", ravi}}, ownerToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QJsonObject detail = get("/tasks/" + task + "/", ownerToken).obj();
    EXPECT_EQ(detail.value("assignee").toObject().value("id").toString(), ravi);
    // Passes on an empty list too, which is a correct outcome when Ravi was the only co-worker.
    for (const QJsonValue &w : detail.value("co_workers").toArray())
        EXPECT_NE(w.toObject().value("id").toString(), ravi);
}

TEST_F(WritesTest, AReopenReasonIsTheLatestReasonTheTaskShows) {
    struct Case {
        const char *name;
        bool sentBackBefore;
        int revisions; // after the reopen
    };
    // Both a return and a reopen count as a revision: one of each makes 2, and the reopen alone
    // makes 1.
    const Case cases[] = {{"sent back once before", true, 2}, {"never sent back", false, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes its own task, so the revisions counted are only those of its own steps.
        const Reply made = write("POST", "/orgs/" + org + "/tasks/",
                                 {{"title", QString("Sand the top ") + c.name}, {"assignee_id", kabir}}, ownerToken);
        ASSERT_EQ(made.status, 201) << made.body.toStdString();
        const QString t = "/tasks/" + made.obj().value("id").toString() + "/";
        // Carries out one action on the task and expects 200. Each action needs the state the one
        // before it left, so the calls below cannot be reordered.
        auto act = [&](const QString &action, const QString &token, const QJsonObject &body = {}) {
            const Reply r = write("POST", t + action + "/", body, token);
            ASSERT_EQ(r.status, 200) << action.toStdString() << " " << r.body.toStdString();
        };
        act("start", kabirToken);
        act("submit", kabirToken);
        // After a return the task is handed in again without another start, so a return must leave
        // it in a state from which it can be submitted.
        if (c.sentBackBefore) {
            act("return", ownerToken, {{"reason", "The edge is rough"}});
            act("submit", kabirToken);
        }
        act("approve", ownerToken);
        act("reopen", ownerToken, {{"reason", "One corner is still open"}});
        const QJsonObject detail = get(t, kabirToken).obj();
        EXPECT_EQ(detail.value("status").toString(), "in_progress");
        // In the first case the task already carries "The edge is rough", and the later reason
        // must take its place. In the second there was no reason, and the reopen alone must set
        // one.
        EXPECT_EQ(detail.value("return_reason").toString(), "One corner is still open");
        EXPECT_EQ(detail.value("revision_count").toInt(), c.revisions);
    }
}

} // namespace

// ---- a plan step's rights ----

// Every step of an open and of a closed project, seen by each of the people around it: a
// write the step's allowed_actions leave out is refused, 409 when the person's role gives
// it in another state (or the project is closed), 403 when it never does, and the plan
// stays as it was. Adding a step or notes to the closed project follows the same rule, and
// a file goes on an open step by anyone on the project.
TEST_F(WritesTest, AStepRefusesWhatItsAllowedActionsLeaveOutAndForbidsOnlyWithoutTheRole) {
    // Asks for a project whose manager, checker and at least one helper are different people, none
    // of the first two being the owner. If one person held two roles, a refusal could not be put
    // down to either.
    const QString project = scalar(
        "SELECT p.id FROM projects p WHERE p.org_id = ? AND p.kind = 'project' AND p.status = 'active'"
        " AND p.checker_id IS NOT NULL AND p.checker_id <> p.manager_id AND p.manager_id <> ? AND p.checker_id <> ?"
        " AND EXISTS (SELECT 1 FROM project_helpers h WHERE h.project_id = p.id AND h.user_id NOT IN (p.manager_id, "
        "p.checker_id))"
        " ORDER BY p.name LIMIT 1",
        {org, owner, owner});
    const QString closed =
        scalar("SELECT id FROM projects WHERE org_id = ? AND kind = 'project' AND status = 'closed' LIMIT 1", {org});
    ASSERT_FALSE(project.isEmpty());
    ASSERT_FALSE(closed.isEmpty());
    const QString manager = scalar("SELECT manager_id FROM projects WHERE id = ?", {project});
    const QString checker = scalar("SELECT checker_id FROM projects WHERE id = ?", {project});
    const QString helper =
        scalar("SELECT h.user_id FROM project_helpers h WHERE h.project_id = ? AND h.user_id NOT IN (?, ?)",
               {project, manager, checker});
    // A plain member with no part in the open project. Nothing is said about the closed one, where
    // the same person may have a job.
    const QString outsider = scalar("SELECT m.user_id FROM memberships m WHERE m.org_id = ? AND m.role = 'member'"
                                    " AND m.user_id NOT IN (?, ?) AND m.user_id NOT IN"
                                    " (SELECT user_id FROM project_helpers WHERE project_id = ?)",
                                    {org, manager, checker, project});
    ASSERT_FALSE(outsider.isEmpty());

    const std::pair<const char *, QString> people[] = {
        {"owner", owner}, {"manager", manager}, {"checker", checker}, {"helper", helper}, {"outsider", outsider}};
    struct Write {
        // The name as it appears in allowed_actions, with an underscore, while the path has a
        // hyphen. rename and remove act on the step itself, so their path is empty and only the
        // method tells them apart.
        const char *action;
        QByteArray method;
        QString path; // after /steps/{id}/
        QJsonObject body;
        bool forChecker; // else for who runs the project
    };
    const Write writes[] = {
        {"hand_in", "POST", "hand-in/", {{"note", "Done"}}, false},
        {"finish", "POST", "finish/", {{"client_approved_on", companyToday()}, {"note", "Mr Rao"}}, false},
        {"approve", "POST", "approve/", {}, true},
        {"return", "POST", "return/", {{"reason", "Again"}}, true},
        {"leave_out", "POST", "leave-out/", {}, false},
        {"bring_back", "POST", "bring-back/", {}, false},
        {"rename", "PATCH", "", {{"name", "Renamed"}}, false},
        {"remove", "DELETE", "", {}, false},
    };
    // Joins the id, state and name of every step in both projects into one text, so a single
    // comparison shows whether a step was added, removed, renamed or moved to another state.
    const QString planSql = "SELECT group_concat(id || state || name, ',') FROM plan_steps WHERE project_id IN (?, ?)";
    const QString planBefore = scalar(planSql, {project, closed});
    int refused = 0;
    for (const QString &p : {project, closed}) {
        // The list is read once for each project and stays valid for all five people, because only
        // refused writes are sent.
        const QList<QSqlRecord> steps = server().db().all("SELECT id, state FROM plan_steps WHERE project_id = ?", {p});
        for (const auto &[name, id] : people) {
            const QString token = server().signIn(id).access;
            // Who runs the project works its steps; its checker decides on them; the owner does both.
            const bool runs = id == owner || id == scalar("SELECT manager_id FROM projects WHERE id = ?", {p});
            // Looked up for each project and not taken from the person's label, which describes
            // the open project only: its outsider may well be the one who checks the closed one.
            const bool checks = id == owner || id == scalar("SELECT checker_id FROM projects WHERE id = ?", {p});
            for (const QSqlRecord &step : steps) {
                const QString path = "/steps/" + step.value("id").toString() + "/";
                const QJsonArray allowed = get(path, token).obj().value("allowed_actions").toArray();
                for (const Write &w : writes) {
                    // What is allowed is skipped, not tried out: it would go through, change the
                    // plan and alter what the next person may do.
                    if (allowed.contains(QString(w.action))) continue;
                    SCOPED_TRACE(std::string(name) + " " + w.action + " on a step " +
                                 step.value("state").toString().toStdString() + (p == closed ? " (closed)" : ""));
                    const bool hasRole = w.forChecker ? checks : runs;
                    const Reply r = write(w.method, path + w.path, w.body, token);
                    // A manager who tries to approve gets 403, since that belongs to the checker;
                    // the checker who approves a step not handed in gets 409. For the owner both
                    // flags are true, so each refusal is a 409.
                    EXPECT_EQ(r.status, hasRole ? 409 : 403) << r.body.toStdString();
                    ++refused;
                }
            }
        }
    }
    // Without this the test would also pass if every action were offered to everyone and nothing
    // was ever sent.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(scalar(planSql, {project, closed}), planBefore);

    // Adding a step: 409 on the closed project for who runs it, 403 for anyone else.
    const QString closedManager = scalar("SELECT manager_id FROM projects WHERE id = ?", {closed});
    const QJsonObject step{{"name", "Polish"}, {"track", "common"}};
    // The manager of the closed project would have the right if it were open, so the answer is 409
    // and names the way out. The helper below is refused with 403 on a project that is open.
    const Reply late = write("POST", "/projects/" + closed + "/steps/", step, server().signIn(closedManager).access);
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(late.error().value("message").toString(), "This project is closed. Open it again to change its plan.");
    EXPECT_EQ(write("POST", "/projects/" + project + "/steps/", step, server().signIn(helper).access).status, 403);
    // Notes on the closed project, by the same rule.
    const QJsonObject notes{{"held_on", companyToday()}, {"points", "Snag list"}};
    const Reply closedNotes =
        write("POST", "/projects/" + closed + "/meetings/", notes, server().signIn(closedManager).access);
    EXPECT_EQ(closedNotes.status, 409);
    EXPECT_EQ(closedNotes.error().value("message").toString(),
              "This project is closed. Open it again to change its notes.");
    // Chosen anew for the closed project, as the outsider above was picked for the open one only.
    // The closed project's id is bound first because the JOIN stands before the WHERE. IS NOT
    // keeps the row when the project has no manager or checker.
    const QString noJob =
        scalar("SELECT m.user_id FROM memberships m JOIN projects p ON p.id = ? WHERE m.org_id = ?"
               " AND m.role = 'member' AND m.user_id IS NOT p.manager_id AND m.user_id IS NOT p.checker_id"
               " AND m.user_id NOT IN (SELECT user_id FROM project_helpers WHERE project_id = p.id) LIMIT 1",
               {closed, org});
    ASSERT_FALSE(noJob.isEmpty());
    EXPECT_EQ(write("POST", "/projects/" + closed + "/meetings/", notes, server().signIn(noJob).access).status, 403);

    // A file: anyone on the project while the step is open; nobody once it is finished.
    const QString open =
        scalar("SELECT id FROM plan_steps WHERE project_id = ? AND state = 'in_progress' LIMIT 1", {project});
    // The demo project must hold both a step in progress and a finished one; the pair shows the
    // effect of the state with the same helper and the same picture.
    const QString done =
        scalar("SELECT id FROM plan_steps WHERE project_id = ? AND state = 'finished' LIMIT 1", {project});
    ASSERT_FALSE(open.isEmpty());
    ASSERT_FALSE(done.isEmpty());
    const Upload photo{"site.png", "image/png", kPng};
    EXPECT_EQ(upload("/steps/" + open + "/attachments/", photo, server().signIn(helper).access).status, 201);
    // The outsider is refused on an open step, so it is the missing job that gives 403. The helper
    // on the finished step has the job and gets 409.
    EXPECT_EQ(upload("/steps/" + open + "/attachments/", photo, server().signIn(outsider).access).status, 403);
    const Reply finished = upload("/steps/" + done + "/attachments/", photo, server().signIn(helper).access);
    EXPECT_EQ(finished.status, 409);
    EXPECT_EQ(finished.error().value("message").toString(), "This step has changed. Look at it again.");
}

// ---- the one update ----

TEST_F(WritesTest, AnUpdateBindsEveryValueAndTakesOnlyPlainNames) {
    Database &db = server().db();
    const QString project = projectWithout(ravi);
    // Holds both kinds of quote, a semicolon and a comment mark. Pasted into the statement it
    // would end the value early; bound as a value it is stored and read back unchanged.
    const QString text = "O'Brien\"; DROP TABLE users; --";
    // An empty QVariant is written as NULL, which is how a column such as the checker is cleared.
    db.update("projects", project, {{"client", text}, {"checker_id", QVariant()}});
    EXPECT_EQ(scalar("SELECT client FROM projects WHERE id = ?", {project}), text);
    EXPECT_TRUE(db.scalar("SELECT checker_id FROM projects WHERE id = ?", {project}).isNull());
    // Column names cannot be bound, so they are checked instead. An added assignment, a comment
    // mark and an empty name are refused, and so is a capital letter, although SQLite itself would
    // accept "Client" for client.
    for (const char *column : {"client = 'x', name", "client--", "", "Client"})
        EXPECT_THROW(db.update("projects", project, {{column, "x"}}), DbError) << column;
    // The table name goes into the statement as text too and follows the same rule. The value and
    // the id here are ordinary, so only the name can be the cause.
    EXPECT_THROW(db.update("projects; DELETE FROM users", project, {{"client", "x"}}), DbError);
    // Still the text from the first update, so each refusal came before anything was written.
    EXPECT_EQ(scalar("SELECT client FROM projects WHERE id = ?", {project}), text);
    EXPECT_GT(count("SELECT COUNT(*) FROM users"), 0);
}
