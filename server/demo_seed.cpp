// The demo company that --demo puts into an empty data folder, so that a person trying
// the client sees a lived-in company: projects in several states with their plans,
// lists, money and meetings; tasks in every status with checklists, notes and files;
// purchase requests, quotations, expenses, notifications and chat. Every date is
// counted from the server's clock, so the demo always looks current.
#include "demo_seed_meetings.h"
#include "demo_seed_inbox.h"
#include "fields.h"
#include "files.h"
#include "standin.h"
#include "work_records.h"

#include <QDate>
#include <array>

// Has to stay outside the unnamed namespace that opens below: declared in there it would get
// internal linkage, and the call in seedDemo() could not link to a definition elsewhere.
void seedNumbersDemo(StandinServer &server, const QString &org, const QString &password);

namespace {

// ---- small generated files ----

quint32 crc32(const QByteArray &data) {
    // The table holds the CRC step for each of the 256 byte values, worked out bit by bit on the
    // first call and kept for later ones. The constant is the bit-reversed CRC-32 polynomial that
    // PNG uses, which is why the shifts go right and the low bit is tested.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The register starts with its bits all set and is inverted at the end, as PNG's checksum
    // asks. Empty input therefore gives 0, from 0xFFFFFFFF ^ 0xFFFFFFFF.
    quint32 c = 0xFFFFFFFFu;
    // Each byte is mixed into the low eight bits to pick a table entry, while the other 24 bits
    // move down for the next round. The order of the bytes therefore counts, not just their
    // values.
    for (const char byte : data) c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray bigEndian(quint32 v) {
    // Shifting picks out the bytes from the highest to the lowest whatever the host's own byte
    // order is. The width 48 becomes 00 00 00 30 in hex. The array has no terminating zero, so the
    // length 4 must be passed along.
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// A small RGB picture: a soft two-colour gradient, enough to show as a photo.
QByteArray demoPng(quint8 r, quint8 g, quint8 b) {
    // One row takes 1 + 48 * 3 = 145 bytes, so the raw picture is 32 * 145 = 4640 bytes before
    // compression. The PNG header is built from the same two numbers, so the loops and the header
    // must keep using them together.
    const int w = 48, h = 32;
    QByteArray raw;
    for (int y = 0; y < h; ++y) {
        // PNG expects a filter byte in front of each row, not once for the picture. Without it a
        // reader would take the first red value for a filter number and shift the rest of the row.
        raw.append(char(0)); // no filter
        for (int x = 0; x < w; ++x) {
            // Dividing by twice the width moves red at most about halfway to 255, so the value
            // cannot overflow a byte. With r = 200, the last column gives 200 + 55 * 47 / 96 =
            // 226. Green does the same down the rows, and blue stays flat.
            raw.append(char(r + (255 - r) * x / (2 * w)));
            raw.append(char(g + (255 - g) * y / (2 * h)));
            raw.append(char(b));
        }
    }
    // A PNG chunk is length, type, data and checksum. The length counts the data alone, while the
    // checksum covers type and data together; mixing up the two makes readers reject the picture.
    // IEND passes no data and still gets a length of 0 and a checksum.
    auto chunk = [](const QByteArray &type, const QByteArray &data) {
        return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
    };
    // After the two sizes come the sample depth and colour type, which must agree with the three
    // one-byte samples written per pixel above. The explicit length 5 is needed because the text
    // holds zero bytes, at which a plain C string would end.
    const QByteArray header = bigEndian(w) + bigEndian(h) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // qCompress puts a 4-byte length before the zlib stream that PNG wants.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", qCompress(raw).mid(4)) +
           chunk("IEND", {});
}

// A one-page PDF with a title and a few lines of text.
QByteArray demoPdf(const QString &title, const QStringList &lines) {
    // Backslashes are doubled first; done last, that would also double the ones just put before
    // the brackets. "A (b)" becomes "A \(b\)", so a bracket in a title cannot end the PDF string
    // early. Characters outside Latin-1 do not survive toLatin1().
    auto escaped = [](QString t) { return t.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)").toLatin1(); };
    // Title and lines share one text block. The first Td counts from the page's lower left corner,
    // so the title's baseline sits at 780 on a page 842 units high, and the font then drops from
    // 18 to 11 for the lines.
    QByteArray content = "BT /F1 18 Tf 56 780 Td (" + escaped(title) + ") Tj /F1 11 Tf";
    // Td is relative to the start of the previous line, so the lines land at 758, 736, 714 and so
    // on. Nothing wraps or starts a new page: a 36th line would be at 780 - 792 = -12, below the
    // paper.
    for (const QString &line : lines) content += " 0 -22 Td (" + escaped(line) + ") Tj";
    content += " ET";
    // An object's number is its place in this list plus one, and the references inside the texts
    // rely on that: "4 0 R" means the fourth entry, the content stream. Inserting or moving an
    // entry means renumbering those references.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is written, because the cross-reference table must
        // point at its first byte. The first object starts at 9, the length of the "%PDF-1.4" line
        // with its newline.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table counts one entry more than there are objects, since entry 0 is the fixed head of
    // the free list. Five objects give "0 6" here and /Size 6 in the trailer.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // A cross-reference entry is exactly 20 bytes long, so readers can jump to one by its number.
    // Hence the padding to ten digits, 9 becoming 0000000009, and the space kept before the
    // newline.
    for (const qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // A reader starts from the end of the file: startxref gives the byte position of the table,
    // and /Root names the catalog, object 1. The position was saved before the table was added, so
    // it points at the word "xref".
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// ---- the company's work ----

class DemoWork {
public:
    // The staff ids come in a fixed order: asha, ravi, meera, kabir. A shorter list leaves the
    // later names empty, through value(). The clock is read once, so the records of one run share
    // the same "now". Members are set in the order of their declaration, and today reads db and
    // org, so those two must stay declared before it.
    DemoWork(StandinServer &server, const QString &org, const QString &owner, const QStringList &staff)
        : server(server), db(server.db()), org(org), owner(owner), asha(staff.value(0)), ravi(staff.value(1)),
          meera(staff.value(2)), kabir(staff.value(3)), now(server.now()), today(fields::companyToday(db, org)) {}

    // The order matters because later parts look up what earlier ones stored. Projects fill the
    // project, step and manager lists; material lines and tasks fill the maps by name; purchases
    // link to material lines, quotations update a project and a task, and notifications point at
    // ids from nearly all of them.
    void seed() {
        projectsAndPlans();
        materialLists();
        tasks();
        purchases();
        quotations();
        expenses();
        money();
        notifications();
        chat();
    }

private:
    // Counts back from the one saved clock value, so at(5) in two tables gives the same instant. A
    // larger number is older, and a negative one would lie in the future, the opposite sign from
    // day().
    QString at(qint64 hoursAgo) const { return isoTime(now.addSecs(-3600 * hoursAgo)); }
    // Negative numbers are past days and positive ones future days. It starts from the company's
    // own date, while at() starts from the clock, so the two are not interchangeable near
    // midnight.
    QString day(int fromToday) const { return today.addDays(fromToday).toString(Qt::ISODate); }
    // Gives SQL NULL when the value does not apply. Both arguments are worked out before the call,
    // even when present is false, so callers with an index that may be -1 use projects.value(),
    // which tolerates it, rather than at().
    QVariant maybe(bool present, const QVariant &value) const { return present ? value : QVariant(); }

    // Draws the picture, stores it as a file of the company uploaded by the given person, and
    // returns the file's id. The caller still has to link that id to a task, a message or a
    // record. pdf() and textFile() work alike.
    QString png(const QString &name, const QString &by, quint8 r, quint8 g, quint8 b) {
        return files::store(server, org, by, name, "image/png", demoPng(r, g, b));
    }
    QString pdf(const QString &name, const QString &by, const QString &title, const QStringList &lines) {
        return files::store(server, org, by, name, "application/pdf", demoPdf(title, lines));
    }
    QString textFile(const QString &name, const QString &by, const QString &text) {
        return files::store(server, org, by, name, "text/plain", text.toUtf8());
    }
    // Ties a stored file to its owner through a kind and an id, so steps, purchases, quotations
    // and expenses share one table. bill marks a purchase's bill as distinct from its quote.
    // revision is set for quotation files and stays 0 for the others.
    void keepFile(const char *kind, const QString &ownerId, const QString &fileId, int hoursAgo, bool bill = false,
                  int revision = 0) {
        db.run("INSERT INTO record_files (id, owner_kind, owner_id, file_id, is_bill, revision, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?)",
               {newId(), kind, ownerId, fileId, bill ? 1 : 0, revision, at(hoursAgo)});
    }
    // Project and step are positions in the lists built by projectsAndPlans(), not ids, so both
    // lists must already hold the project. A step of -1 marks an event of the plan as a whole:
    // step_id is then NULL and step_name the empty text.
    void planEvent(int project, int step, const char *type, const QVariant &actor, int hoursAgo,
                   const QString &note = {}) {
        // The test guards the lookup: at(-1) on the step list would be out of range, so plan-wide
        // events must not reach it.
        const QString stepId = step < 0 ? QString() : projectSteps.at(project).at(step);
        db.run("INSERT INTO plan_events (id, project_id, step_id, step_name, type, actor_id, note, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), projects.at(project), maybe(step >= 0, stepId), step < 0 ? QString() : stepNames[step], type,
                actor, note, at(hoursAgo)});
    }

    void projectsAndPlans();
    void materialLists();
    QString addTask(const QString &projectId, const QVariant &stepId, const QString &title, const QString &status,
                    const QString &priority, const QString &assignee, const QString &creator, int due, bool declined,
                    int revisions, const QString &holdReason, int doneHoursAgo, bool needsProof);
    void tasks();
    void purchases();
    void quotations();
    void expenses();
    void money();
    void notifications();
    void chat();
    void chatHistory(const QStringList &ids);

    StandinServer &server;
    Database &db;
    const QString org, owner, asha, ravi, meera, kabir;
    const QDateTime now;
    const QDate today;

    // projects, projectSteps and managers run in parallel, in the order of the table in
    // projectsAndPlans(). The other seed tables name a project by its position, so 0 is the
    // residence and 5 the villa; new projects belong at the end.
    QStringList projects;
    QList<QStringList> projectSteps;
    QStringList managers;
    // Kept apart from projects, so that the positions there stay those of the six client projects.
    // Tasks with project -1 go here; purchases, expenses and chat lines with -1 get a NULL project
    // instead.
    QString general;
    QHash<QString, QString> materialByItem; // item -> line id, for the purchases that cover them
    // The exact title is the key, so titles must be unique: a repeated one would replace the
    // earlier id. After a title is reworded, value() quietly returns an empty id, so the lookups
    // in the later parts must be reworded with it.
    QHash<QString, QString> taskByTitle;
    // Filled in the order of insertion. Notifications and quotations pick entries by position, so
    // new rows belong after the ones already there.
    QStringList purchaseIds, quotationIds, expenseIds;
    // Runs across the whole company, not per project. addTask() also uses remainders of it to
    // spread due times and attachments, so inserting a task in the middle of the table changes
    // which later tasks have them.
    int taskNumber = 0;

    // A step's position picks its name here and its kind, track, rule and check flag from the
    // arrays in projectsAndPlans(). The loops there count to 6, so these lists and that number
    // have to change together.
    static constexpr const char *stepNames[] = {"Site measurement",  "Design concept", "Client sign-off",
                                                "Material purchase", "Carpentry",      "Finishing and handover"};
};

// Writes each client project with its helpers, six plan steps, plan history, files and meetings,
// then the general project. A step's state is derived from doneSteps and waiting, and the history
// is derived from the same two values, so that the steps and their events tell one story.
void DemoWork::projectsAndPlans() {
    struct ProjectSeed {
        const char *name, *client, *color, *status, *po;
        QString manager, checker;
        int doneSteps; // steps finished; the next is at work, handed in when waiting
        bool waiting;
    };
    const ProjectSeed seeds[] = {
        {"Sharma residence", "Anil Sharma", "#E57373", "active", "received", asha, owner, 2, true},
        {"Lotus cafe fit-out", "Lotus Foods", "#64B5F6", "active", "waiting", ravi, asha, 1, false},
        {"Orchid office, 3rd floor", "Orchid Systems", "#81C784", "active", "received", asha, ravi, 4, false},
        {"Verma kitchen", "Priya Verma", "#FFB74D", "on_hold", "not_needed", ravi, owner, 1, false},
        {"Bloom boutique", "Bloom Retail", "#BA68C8", "active", "waiting", owner, asha, 0, false},
        {"Greenfield villa", "Greenfield Homes", "#4DB6AC", "closed", "received", asha, owner, 6, false},
    };
    // The four arrays describe the steps by position and are shared by the projects. Index 3, for
    // instance, is an ordinary piece of work on the hardware track that carries the material_list
    // rule and needs no check.
    const char *stepKinds[] = {"work", "work", "client", "work", "work", "close"};
    const char *stepTracks[] = {"common", "common", "common", "hardware", "hardware", "common"};
    const char *stepRules[] = {"", "", "", "material_list", "", ""};
    const bool stepChecked[] = {false, true, false, false, true, false};

    // The age of the project in hours, 1440 for the first, which is 60 days. Other dates follow
    // from it: the start is day -60, the due date is 45 - 1440 / 48 = 15 days ahead, and the last
    // update is 360 hours ago.
    int hours = 24 * 60;
    int index = 0;
    for (const ProjectSeed &p : seeds) {
        const QString id = newId();
        const bool closed = QString(p.status) == "closed";
        projects.append(id);
        managers.append(p.manager);
        // The project row goes in before its helpers, steps and meetings, because open() turned
        // foreign keys on and SQLite then checks whatever references the schema declares.
        // closed_at is filled for a closed project only.
        db.run("INSERT INTO projects (id, org_id, kind, name, description, client, color, status, start_date, due_date,"
               " manager_id, checker_id, po_state, closed_at, created_at, updated_at)"
               " VALUES (?, ?, 'project', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {id, org, p.name, QString("Interiors for ") + p.client + ".", p.client, p.color, p.status,
                day(-hours / 24), day(45 - hours / 48), p.manager, p.checker, p.po, maybe(closed, at(24 * 3)),
                at(hours), at(hours / 4)});
        for (const QString &helper : {kabir, meera})
            db.run("INSERT INTO project_helpers (project_id, user_id) VALUES (?, ?)", {id, helper});
        QStringList steps;
        for (int i = 0; i < 6; ++i) {
            // The residence has doneSteps 2 and waiting set, so steps 0 and 1 are finished, 2
            // waits for its check, 3 is at work through the special case below, and 4 and 5 are
            // not started. The villa has 6, so each of its steps is finished.
            QString state = "not_started";
            if (i < p.doneSteps)
                state = "finished";
            else if (i == p.doneSteps && !closed)
                state = p.waiting ? "waiting_check" : "in_progress";
            // The residence buys its material while the client looks at the concept.
            else if (index == 0 && i == p.doneSteps + 1)
                state = "in_progress";
            // The office's carpentry came back once from its check.
            const bool sentBack = index == 2 && i == 4;
            const QString sid = newId();
            steps.append(sid);
            // The date columns follow the state. The hand-in columns are set only on the step now
            // waiting for a check, the check columns only on finished steps that need one, and
            // opened_at on whatever has left not_started. Steps open four days apart: 30, 26, 22
            // days ago and so on.
            db.run("INSERT INTO plan_steps (id, project_id, position, name, track, kind, rule, state, needs_check,"
                   " return_reason, opened_at, handed_in_at, handed_in_by, checked_at, checked_by, finished_at, "
                   "created_at)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {sid, id, i + 1, stepNames[i], stepTracks[i], stepKinds[i], stepRules[i], state,
                    stepChecked[i] ? 1 : 0, sentBack ? "The shutter edges need banding." : "",
                    maybe(state != "not_started", at(24 * (30 - i * 4))), maybe(state == "waiting_check", at(5)),
                    maybe(state == "waiting_check", p.manager),
                    maybe(state == "finished" && stepChecked[i], at(24 * (28 - i * 4))),
                    maybe(state == "finished" && stepChecked[i], p.checker),
                    maybe(state == "finished", at(24 * (28 - i * 4))), at(hours)});
        }
        // Has to come before the history below: planEvent() finds a step's id through projectSteps
        // at this project's position, which does not exist until the list is appended.
        projectSteps.append(steps);

        // The plan's history, oldest first.
        planEvent(index, -1, "started", owner, hours, "From the approved quotation.");
        planEvent(index, -1, "people", owner, hours - 2);
        for (int i = 0; i < 6; ++i) {
            // Steps the project has not reached get no events. With doneSteps 2 the loop covers
            // indexes 0, 1 and 2 and stops at 3, so the step at work is included and the ones
            // after it are not.
            if (i > p.doneSteps || (i == p.doneSteps && closed)) break;
            const int opened = 24 * (30 - i * 4);
            // The actor is NULL, as no person is recorded for opening a step. The hour uses the
            // same formula as opened_at in the step's row; change the two together.
            planEvent(index, i, "opened", QVariant(), opened);
            if (i < p.doneSteps) {
                // A checked step shows its hand-in 30 hours after opening and the approval 14
                // hours after that. The finish comes 48 hours after opening, so the three events
                // keep their order. Steps without a check go straight to finished.
                if (stepChecked[i]) {
                    planEvent(index, i, "handed_in", p.manager, opened - 30);
                    planEvent(index, i, "approved", p.checker, opened - 44);
                }
                planEvent(index, i, "finished", p.manager, 24 * (28 - i * 4));
            } else if (p.waiting) {
                // Five hours ago, like handed_in_at in the step's row and the notification that
                // tells the owner of it.
                planEvent(index, i, "handed_in", p.manager, 5, "All measurements are in the drawing.");
            } else if (index == 2 && i == 4) {
                // The office's carpentry was opened 24 * 14 = 336 hours ago, handed in 40 hours
                // ago and sent back 30 hours ago. The reason is the same text as return_reason in
                // the step's row, where the state is in_progress again.
                planEvent(index, i, "handed_in", p.manager, 40);
                planEvent(index, i, "sent_back", p.checker, 30, "The shutter edges need banding.");
            }
        }
        // The loop above ended at step 2 for the residence, so the second step at work, index 3,
        // gets its opened event separately.
        if (index == 0) planEvent(index, p.doneSteps + 1, "opened", QVariant(), 24 * 6);
        if (closed) planEvent(index, -1, "closed", owner, 24 * 3, "Handed over to the client.");

        // A photo of the concept board on the step that holds it.
        if (p.doneSteps >= 1 && index < 3)
            keepFile("step", steps.at(1), png("concept-board.png", p.manager, 200, 120, 90), 24 * (26 - index));

        struct MeetingSeed {
            int daysAgo;
            const char *title, *points, *decisions;
        };
        const MeetingSeed meetings[] = {
            {21, "Kick-off", "Scope, budget and the first site visit.", "Asha draws the concept by next week."},
            {7, "Weekly review", "Walked through the site. Lighting points to move.", "Go ahead with the oak veneer."},
        };
        for (const MeetingSeed &m : meetings) {
            // A closed project keeps the kick-off of 21 days ago and skips the weekly review of 7
            // days ago, which would fall after its work had ended.
            if (closed && m.daysAgo < 20) continue;
            db.run("INSERT INTO meetings (id, project_id, held_on, title, attendees, points, decisions, created_by,"
                   " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {newId(), id, day(-m.daysAgo), m.title, QString("Nandini, Asha, Ravi, ") + p.client, m.points,
                    m.decisions, p.manager, at(24 * m.daysAgo), at(24 * m.daysAgo)});
        }
        // Makes the next project eight days younger: 60, 52, 44, 36, 28 and 20 days for the six. A
        // seventh would still be positive at 12, but a ninth would start in the future.
        hours -= 24 * 8;
        ++index;
    }

    // Work outside the projects goes to the company's general project.
    general = newId();
    db.run("INSERT INTO projects (id, org_id, kind, name, color, status, manager_id, created_at, updated_at)"
           " VALUES (?, ?, 'general', 'General work', '#607D8B', 'active', ?, ?, ?)",
           {general, org, owner, at(24 * 90), at(24 * 90)});
}

// Writes the shopping lines of the projects and remembers each line's id under its item name,
// which is how purchases() later ties a request to the line it covers.
void DemoWork::materialLists() {
    struct LineSeed {
        int project;
        const char *kind, *item, *details, *quantity, *unit, *cost;
        bool inStock;
    };
    // Quantities and costs are texts and are stored as written, so "2.50" keeps its digits and no
    // floating-point value comes in between. A null cost means that no estimate has been made.
    const LineSeed lines[] = {
        {0, "material", "Oak veneer sheets", "8 mm, A grade", "12", "sheets", "62000.00", false},
        {0, "material", "Wardrobe hinges", "Soft close, 110 degrees", "24", "nos", "18450.00", false},
        {0, "material", "Plywood", "18 mm BWP", "20", "sheets", "48000.00", false},
        {0, "material", "Wood adhesive", "20 kg tub", "2", "tubs", nullptr, true},
        {0, "component", "LED strip", "12 V warm white", "30", "m", "5400.00", false},
        {0, "component", "Drawer channels", "Telescopic 450 mm", "16", "pairs", "7200.00", false},
        {0, "component", "Edge banding tape", "22 mm PVC, teak", "2.50", "m", nullptr, false},
        {1, "material", "Counter granite", "Black galaxy, 20 mm", "3", "slabs", "54000.00", false},
        {1, "material", "Exhaust hood", "90 cm, 1200 m3/h", "1", "nos", "38500.00", false},
        {1, "component", "Pendant lights", "E27, brass", "8", "nos", "16800.00", false},
        {2, "material", "Glass partitions", "12 mm toughened", "6", "panels", "145000.00", false},
        {2, "material", "Carpet tiles", "50 x 50 cm, grey", "120", "tiles", "36000.00", false},
        {2, "component", "Conference chairs", "Mesh back", "12", "nos", "96000.00", false},
        {2, "component", "Cable trays", "Under desk, 1.2 m", "10", "nos", "8500.00", false},
        {3, "material", "Kitchen shutter laminate", "1 mm gloss", "14", "sheets", "21000.00", false},
        {4, "material", "Display shelving brackets", "Powder coated", "40", "nos", "14000.00", false},
        {4, "component", "Track lights", "15 W, 3000 K", "18", "nos", nullptr, false},
        {5, "material", "Wardrobe handles", "Brushed steel, 160 mm", "30", "nos", "9000.00", false},
    };
    // Counts through the whole table instead of restarting for each project. The residence has
    // seven lines, so the first one of the cafe gets position 8.
    int position = 0;
    for (const LineSeed &l : lines) {
        const QString id = newId();
        // Item names must be unique across projects, or a later line would take over the entry.
        // The spelling must also match the line and listItem texts in purchases().
        materialByItem.insert(l.item, id);
        // A missing cost is passed as QVariant() on purpose: a null const char pointer would turn
        // into a null QString, which run() binds as the empty text and not as NULL.
        db.run("INSERT INTO material_lines (id, project_id, kind, position, item, details, quantity, unit,"
               " estimated_cost, in_stock, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
               "?, ?, ?)",
               {id, projects.at(l.project), l.kind, ++position, l.item, l.details, l.quantity, l.unit,
                l.cost ? QVariant(l.cost) : QVariant(), l.inStock ? 1 : 0, managers.at(l.project), at(24 * 20),
                at(24 * 2)});
    }
}

// Writes one task with its checklist, notes, events and files, all derived from its status.
// doneHoursAgo is the anchor for most times: for a done task it is the hour of completion, for the
// others tasks() passes 0. Earlier moments are added to it, so a larger sum is further back.
QString DemoWork::addTask(const QString &projectId, const QVariant &stepId, const QString &title, const QString &status,
                          const QString &priority, const QString &assignee, const QString &creator, int due,
                          bool declined, int revisions, const QString &holdReason, int doneHoursAgo, bool needsProof) {
    const QString id = newId();
    taskByTitle.insert(title, id);
    const bool started = status != "todo";
    const bool handedIn = status == "submitted" || status == "done";
    // Raised before use, so the first task is number 1 and the remainders further down work on the
    // number the task really carries.
    ++taskNumber;
    // For a task done 3 hours ago, the row says submitted 6, started 51 and created 99 hours ago.
    // Hold, cancel and decline use fixed hours, 12, 20 and 10, repeated in the events below; keep
    // the pairs equal. Each third task also has a due time. The value list must follow the column
    // order, as binding is by position.
    db.run(
        "INSERT INTO tasks (id, org_id, project_id, step_id, number, title, description, status, priority,"
        " assignee_id, created_by, needs_approval, requires_proof, hold_reason, due_date, due_time, is_declined,"
        " decline_reason, revision_count, return_reason, started_at, submitted_at, completed_at, cancelled_at, held_at,"
        " declined_at, approved_by, created_at, updated_at)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id,
         org,
         projectId,
         stepId,
         taskNumber,
         title,
         "Please keep the client informed as you go.",
         status,
         priority,
         assignee,
         creator,
         needsProof ? 1 : 0,
         holdReason,
         day(due),
         maybe(taskNumber % 3 == 0, "17:30"),
         declined ? 1 : 0,
         declined ? "I am on another site all week." : "",
         revisions,
         revisions > 0 ? "The photo does not show the edges." : "",
         maybe(started, at(doneHoursAgo + 48)),
         maybe(handedIn, at(doneHoursAgo + 3)),
         maybe(status == "done", at(doneHoursAgo)),
         maybe(status == "cancelled", at(20)),
         maybe(status == "on_hold", at(12)),
         maybe(declined, at(10)),
         maybe(status == "done", creator),
         at(doneHoursAgo + 24 * 4),
         at(qMin(doneHoursAgo, 3))});

    const char *checks[] = {"Take the measurements", "Mark them on the drawing", "Upload a photo"};
    for (int i = 0; i < 3; ++i) {
        // Work handed in has the three points ticked, work in progress only the first, and the
        // rest none. For a task done 3 hours ago the ticks fall 11, 10 and 9 hours ago, ahead of
        // the hand-in at 6.
        const bool done = handedIn || (status == "in_progress" && i == 0);
        db.run("INSERT INTO task_checklist (id, task_id, position, text, is_done, done_by, done_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?)",
               {newId(), id, i + 1, checks[i], done ? 1 : 0, maybe(done, assignee),
                maybe(done, at(doneHoursAgo + 8 - i))});
    }
    // Captures id by reference, so each note lands on the task being written. Only the author, the
    // text and the hour differ between calls.
    auto note = [&](const QString &author, const QString &body, int hoursAgo) {
        db.run("INSERT INTO task_comments (id, task_id, author_id, body, created_at) VALUES (?, ?, ?, ?, ?)",
               {newId(), id, author, body, at(hoursAgo)});
    };
    note(creator, "Let me know if you need anything for this.", doneHoursAgo + 24 * 3);
    // Written 40 hours before the anchor, eight hours after the start at 48, so the answer follows
    // the start in the task's timeline.
    if (started) note(assignee, "On it.", doneHoursAgo + 40);
    if (revisions > 0) note(creator, "Please redo the photo in daylight.", doneHoursAgo + 20);

    // Adds one entry to the task's timeline. from is a QVariant because the creation event has no
    // earlier status and stores NULL there. The calls below must agree with the date columns of
    // the task's row, since nothing here compares them.
    auto event = [&](const char *type, const QString &actor, const QVariant &from, const QString &to, qint64 h,
                     const QString &text = {}) {
        db.run("INSERT INTO task_events (id, task_id, type, actor_id, from_status, to_status, note, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), id, type, actor, from, to, text, at(h)});
    };
    event("created", creator, QVariant(), "todo", doneHoursAgo + 24 * 4);
    if (started) event("started", assignee, "todo", "in_progress", doneHoursAgo + 48);
    // One round is a hand-in and a return two hours later, and rounds are four hours apart. Two
    // revisions give hand-ins at 30 and 26 and returns at 28 and 24 hours before the anchor. Up to
    // seven rounds stay ahead of the last hand-in at 3.
    for (int r = 0; r < revisions; ++r) {
        event("submitted", assignee, "in_progress", "submitted", doneHoursAgo + 30 - r * 4);
        event("returned", creator, "submitted", "in_progress", doneHoursAgo + 28 - r * 4,
              "The photo does not show the edges.");
    }
    // The final hand-in, after any rounds that were sent back. It sits at the same hour as
    // submitted_at, and a done task adds its approval three hours later.
    if (handedIn) event("submitted", assignee, "in_progress", "submitted", doneHoursAgo + 3);
    if (status == "done") event("approved", creator, "submitted", "done", doneHoursAgo);
    // The hold reason is stored twice, in the task's row and as the note of this event, so both
    // views can show why the work stopped.
    if (status == "on_hold") event("held", assignee, "in_progress", "on_hold", 12, holdReason);
    if (status == "cancelled")
        event("cancelled", creator, "in_progress", "cancelled", 20, "The client chose a ready colour.");
    if (declined) event("declined", assignee, "todo", "todo", 10, "I am on another site all week.");

    // Files: proof photos on work handed in, drawings and notes on some of the rest.
    auto attach = [&](const QString &fileId, bool proof) {
        db.run("INSERT INTO task_attachments (id, task_id, file_id, is_proof, created_at) VALUES (?, ?, ?, ?, ?)",
               {newId(), id, fileId, proof ? 1 : 0, at(doneHoursAgo + 4)});
    };
    // A task that asks for proof gets a photo once handed in, and so do the even numbers. Task 3
    // has one because it requires proof, and task 4 because it is even. Task 9 gets none here and
    // receives a document in tasks() instead.
    if (handedIn && (needsProof || taskNumber % 2 == 0))
        attach(png("site-photo-" + QString::number(taskNumber) + ".png", assignee, 90, 140, 200), true);
    // Two out of three numbers qualify. Task 28 is in progress and 28 % 3 is 1, so it has a
    // drawing, while task 20 leaves 2 and has none. The file belongs to the creator, who hands the
    // drawing to the assignee.
    if (status == "in_progress" && taskNumber % 3 != 2)
        attach(pdf("drawing-" + QString::number(taskNumber) + ".pdf", creator, title,
                   {"Drawing for task " + QString::number(taskNumber) + ".", "All sizes in millimetres."}),
               false);
    // Numbers that leave 1 when divided by 4 get a text file, such as tasks 1, 13 and 21. The
    // lists so show tasks both with and without a file.
    if (status == "todo" && taskNumber % 4 == 1)
        attach(textFile("notes-" + QString::number(taskNumber) + ".txt", creator,
                        "Notes for: " + title + "\nBring the measuring tape and the laser level.\n"),
               false);
    return id;
}

// Runs the table through addTask() and then touches up a few tasks by title for cases the table
// cannot express: co-workers, a long brief, a document as proof and a refusal without a reason.
void DemoWork::tasks() {
    struct TaskSeed {
        // Positions counted from 0 into projects and the project's steps. A project of -1 means
        // the general project, and a step of -1 leaves a task in its project without a step.
        int project, step;
        const char *title, *status, *priority;
        QString assignee, creator;
        int due; // days from today
        bool declined;
        // How often the work was sent back. It fills revision_count and also drives the number of
        // submitted and returned pairs in the timeline, so the two always match.
        int revisions;
        const char *holdReason;
        int doneDaysAgo; // for finished tasks
    };
    // The first tasks are the ones the people of the demo know by name; the rest fill
    // the projects so every list and every figure has something in it.
    const TaskSeed seeds[] = {
        {0, 2, "Get the sign-off on the living room concept", "todo", "high", asha, owner, 2, false, 0, "", 0},
        {0, 3, "List the hardware for the wardrobes", "in_progress", "none", meera, asha, 1, false, 1, "", 0},
        {0, 2, "Photograph the mood board for the client", "submitted", "none", kabir, asha, 0, false, 0, "", 0},
        {0, 1, "Measure the balcony again", "done", "none", ravi, asha, -10, false, 0, "", 0},
        {1, 1, "Draw the counter elevation", "in_progress", "critical", asha, ravi, -2, false, 0, "", 0},
        {1, 1, "Check the exhaust duct route", "on_hold", "none", kabir, ravi, 3, false, 0, "Waiting for the client",
         0},
        {1, 0, "Confirm the electrical load with the landlord", "todo", "none", kabir, ravi, 5, true, 0, "", 0},
        {2, 4, "Fix the reception desk shutters", "in_progress", "high", kabir, asha, 0, false, 0, "", 0},
        {2, 4, "Polish the conference table", "submitted", "none", kabir, asha, -1, false, 2, "", 0},
        {2, 3, "Order the glass partitions", "done", "none", meera, asha, -5, false, 0, "", 0},
        {3, 1, "Revise the kitchen layout", "on_hold", "none", asha, ravi, 7, false, 0, "Waiting for another task", 0},
        {3, 1, "Send the shutter colour samples", "cancelled", "none", meera, ravi, -3, false, 0, "", 0},
        {4, 0, "Measure the boutique", "todo", "none", ravi, owner, -1, false, 0, "", 0},
        {4, 0, "Collect the brand guidelines", "submitted", "none", asha, owner, 1, false, 0, "", 0},
        {5, 5, "Hand over the keys", "done", "none", ravi, asha, -4, false, 0, "", 0},
        {-1, -1, "Renew the workshop insurance", "todo", "high", meera, owner, 10, false, 0, "", 0},

        {0, 0, "Mark the electrical points on the plan", "done", "none", ravi, asha, -20, false, 0, "", 22},
        {0, 1, "Prepare the false ceiling drawing", "done", "high", asha, owner, -12, false, 1, "", 10},
        {0, 3, "Get three quotes for the plywood", "todo", "none", meera, asha, 4, false, 0, "", 0},
        {0, 3, "Check the veneer samples at the store", "in_progress", "none", asha, asha, 2, false, 0, "", 0},
        {0, 4, "Build the wardrobe carcass", "todo", "none", kabir, asha, 12, false, 0, "", 0},
        {0, 4, "Fix the kitchen loft shutters", "todo", "none", kabir, asha, 15, false, 0, "", 0},
        {0, 2, "Walk the client through the 3D views", "done", "none", asha, owner, -3, false, 0, "", 4},
        {0, -1, "Book the painter for the living room", "on_hold", "none", ravi, asha, 9, false, 0,
         "Waiting for the client", 0},
        {1, 0, "Measure the cafe seating area", "done", "none", ravi, ravi, -25, false, 0, "", 26},
        {1, 1, "Choose the wall tiles with the client", "submitted", "none", asha, ravi, -1, false, 0, "", 0},
        {1, 1, "Draw the seating layout", "done", "high", asha, ravi, -15, false, 0, "", 17},
        {1, 1, "Plan the lighting circuits", "in_progress", "none", ravi, ravi, 3, false, 0, "", 0},
        {1, 1, "Count the chairs and tables", "todo", "none", meera, ravi, 6, false, 0, "", 0},
        {1, 1, "Find a supplier for the pendant lights", "in_progress", "none", meera, ravi, -1, false, 0, "", 0},
        {1, 0, "Photograph the existing kitchen", "done", "none", kabir, ravi, -22, false, 0, "", 21},
        {1, 1, "Prepare the signage artwork", "cancelled", "none", asha, ravi, -6, false, 0, "", 0},
        {2, 4, "Fit the workstation panels", "in_progress", "high", kabir, asha, 2, false, 0, "", 0},
        {2, 4, "Band the shutter edges", "todo", "high", kabir, asha, 1, false, 0, "", 0},
        {2, 3, "Receive the carpet tiles", "done", "none", meera, asha, -8, false, 0, "", 9},
        {2, 2, "Get the layout signed by Orchid", "done", "none", asha, owner, -30, false, 0, "", 33},
        {2, 1, "Pick the fabric for the lounge", "done", "none", asha, asha, -40, false, 0, "", 38},
        {2, 4, "Assemble the conference chairs", "todo", "none", kabir, asha, 5, false, 0, "", 0},
        {2, 4, "Lay the cable trays", "submitted", "none", ravi, asha, 0, false, 1, "", 0},
        {2, 0, "Survey the server room", "done", "none", ravi, asha, -45, false, 0, "", 46},
        {2, 4, "Install the reception signage", "on_hold", "none", kabir, asha, 4, false, 0, "Waiting for the material",
         0},
        {3, 0, "Measure the kitchen", "done", "none", ravi, ravi, -35, false, 0, "", 36},
        {3, 1, "Suggest two counter options", "todo", "none", asha, ravi, 8, true, 0, "", 0},
        {3, 1, "Price the tall unit", "in_progress", "none", meera, ravi, 6, false, 0, "", 0},
        {4, 0, "Note the boutique's power points", "in_progress", "none", ravi, owner, 1, false, 0, "", 0},
        {4, 0, "Photograph the shop front", "done", "none", kabir, owner, -2, false, 0, "", 1},
        {4, 0, "Ask the mall for the fit-out rules", "todo", "high", meera, owner, 0, false, 0, "", 0},
        {4, 1, "Sketch the display wall", "todo", "none", asha, owner, 7, false, 0, "", 0},
        {4, 0, "Check the shop's ceiling height", "submitted", "none", kabir, owner, 0, false, 0, "", 0},
        {5, 4, "Fix the wardrobe handles", "done", "none", kabir, asha, -14, false, 0, "", 15},
        {5, 5, "Clean the site before handover", "done", "none", ravi, asha, -6, false, 0, "", 5},
        {5, 5, "Collect the final payment cheque", "done", "high", meera, owner, -3, false, 0, "", 3},
        {5, 4, "Touch up the polish on the doors", "done", "none", kabir, asha, -18, false, 1, "", 16},
        {-1, -1, "Service the panel saw", "in_progress", "none", kabir, owner, 3, false, 0, "", 0},
        {-1, -1, "Update the price list for hardware", "done", "none", meera, owner, -9, false, 0, "", 8},
        {-1, -1, "Clear the old stock in the store", "todo", "none", ravi, owner, 14, false, 0, "", 0},
        {-1, -1, "File the monthly GST papers", "submitted", "high", meera, owner, -1, false, 0, "", 0},
        {-1, -1, "Plan the team outing", "cancelled", "none", asha, owner, -10, false, 0, "", 0},
        {-1, -1, "Order new safety gloves", "done", "none", kabir, owner, -28, false, 0, "", 31},
        {-1, -1, "Renew the design software licence", "on_hold", "none", asha, owner, 2, false, 0,
         "Waiting for the invoice", 0},
    };
    for (const TaskSeed &t : seeds) {
        // Turned into a QString so that the comparison below looks at the text. Comparing two
        // const char pointers with == would compare addresses.
        const QString status = t.status;
        // Finished tasks without a day of their own were done a few hours ago.
        const int doneHoursAgo = status == "done" ? (t.doneDaysAgo > 0 ? 24 * t.doneDaysAgo : 3) : 0;
        // The general project has no steps, so a step is looked up only when both positions are
        // valid; otherwise step_id becomes NULL. Proof is asked for when the title begins with
        // "Photograph", which means rewording such a title also drops the requirement.
        addTask(t.project < 0 ? general : projects.at(t.project),
                t.project < 0 || t.step < 0 ? QVariant() : QVariant(projectSteps.at(t.project).at(t.step)), t.title,
                status, t.priority, t.assignee, t.creator, t.due, t.declined, t.revisions, t.holdReason, doneHoursAgo,
                QString(t.title).startsWith("Photograph"));
    }
    // A few tasks done together.
    db.run("INSERT INTO task_co_workers (task_id, user_id) VALUES (?, ?)",
           {taskByTitle.value("Fit the workstation panels"), ravi});
    db.run("INSERT INTO task_co_workers (task_id, user_id) VALUES (?, ?)",
           {taskByTitle.value("Build the wardrobe carcass"), ravi});

    // The work in hand has a long brief and a first photo.
    const QString shutters = taskByTitle.value("Fix the reception desk shutters");
    // addTask() gives each task the same short description, so the long brief replaces it
    // afterwards. The blank lines are part of the text and let a client's layout be seen with
    // several paragraphs.
    db.run(
        "UPDATE tasks SET description = ? WHERE id = ?",
        {"The reception desk at Orchid has four shutters that rub against the frame and one that does not close.\n\n"
         "Take off the hinges of each shutter, plane the edges where they rub, refit them with the soft-close hinges "
         "in the store and line the gaps up to 3 mm. Keep the laminate edges clean: any chip on the front shows at "
         "the entrance. The office is open from 9, so work before that or after 6, and leave the area swept.\n\n"
         "When you are done, photograph every shutter closed and one open so the edges can be seen.",
         shutters});
    // This task is number 8, and 8 % 3 is 2, so addTask() gave it no drawing. The photo is marked
    // as proof although the work has not been handed in yet.
    db.run("INSERT INTO task_attachments (id, task_id, file_id, is_proof, created_at) VALUES (?, ?, ?, ?, ?)",
           {newId(), shutters, png("shutter-before.png", kabir, 200, 150, 110), 1, at(20)});
    // Proof need not be a picture: a checked list handed in as a document.
    const QString table = taskByTitle.value("Polish the conference table");
    // The task has an odd number and asks for no proof, so addTask() attached no photo, and this
    // document is its only proof.
    db.run("INSERT INTO task_attachments (id, task_id, file_id, is_proof, created_at) VALUES (?, ?, ?, ?, ?)",
           {newId(), table,
            pdf("polish-checklist.pdf", kabir, "Polish checklist", {"Sanded: yes", "Two coats: yes", "Edges: yes"}), 1,
            at(4)});
    // Someone may say no without a reason.
    const QString counter = taskByTitle.value("Suggest two counter options");
    db.run("UPDATE tasks SET decline_reason = '' WHERE id = ?", {counter});
    // The reason is kept both in the task and in its declined event. Clearing only the first would
    // leave the old sentence standing in the timeline.
    db.run("UPDATE task_events SET note = '' WHERE task_id = ? AND type = 'declined'", {counter});
}

// Writes purchase requests in two ways: a table with one line for each request, covering the
// different statuses, and the ask helper for requests with several lines or other kinds. Both add
// to purchaseIds and share the running number.
void DemoWork::purchases() {
    struct PurchaseSeed {
        int project;
        const char *title, *status, *vendor, *estimate, *actual;
        QString requester;
        const char *line; // the material line it covers, if any
    };
    const PurchaseSeed seeds[] = {
        {0, "Wardrobe hinges and channels", "requested", "Hafele Traders", "18450.00", nullptr, meera,
         "Wardrobe hinges"},
        {0, "Oak veneer sheets", "approved", "Timber Mart", "62000.00", nullptr, asha, "Oak veneer sheets"},
        {2, "Glass partitions", "received", "ClearView Glass", "145000.00", "141250.50", meera, "Glass partitions"},
        {1, "Exhaust hood", "returned", "CoolAir", "38500.00", nullptr, ravi, "Exhaust hood"},
        {2, "Conference chairs", "ordered", "SitWell", "96000.00", nullptr, asha, "Conference chairs"},
        {-1, "Workshop drill bits", "rejected", "Tool House", "4200.00", nullptr, kabir, nullptr},
        {1, "Counter granite slab", "ordered", "Stone Craft", "54000.00", nullptr, ravi, "Counter granite"},
        {3, "Kitchen shutter laminate", "cancelled", "Laminate World", "21000.00", nullptr, ravi,
         "Kitchen shutter laminate"},
        {4, "Display shelving brackets", "requested", "Metal Works", "14000.00", nullptr, meera,
         "Display shelving brackets"},
        {5, "Villa wardrobe handles", "received", "Hafele Traders", "9000.00", "8640.00", kabir, "Wardrobe handles"},
        {2, "Carpet tiles", "received", "Floor Story", "36000.00", "35200.00", meera, "Carpet tiles"},
        {2, "Cable trays", "approved", "Power Line", "8500.00", nullptr, ravi, "Cable trays"},
        {-1, "Office printer toner", "received", "Copy Point", "3200.00", "3150.00", meera, nullptr},
        {2, "Ceiling paint", "rejected", "Colour Hub", "12500.00", nullptr, ravi, nullptr},
    };
    // Raised before each insert, so the table gets 101 to 114 and the calls of ask go on with 115
    // to 118. The first notification spells out P-101 in its text and depends on this start.
    int number = 100;
    for (const PurchaseSeed &p : seeds) {
        const QString id = newId();
        purchaseIds.append(id);
        const QString status = p.status;
        // True for a request that got past approval, not only for one that stands there now.
        // Ordered and received requests must also carry the approver and the approval time.
        const bool approved = status == "approved" || status == "ordered" || status == "received";
        // A braced list is evaluated from left to right, so ++number has already happened when the
        // order reference is built: the fifth request is number 105 and refers to PO/105. The
        // times run from asked at 120 hours through approved at 30 and ordered at 20 to received
        // at 2.
        db.run("INSERT INTO purchases (id, org_id, kind, project_id, number, title, status, vendor, estimated_cost,"
               " actual_cost, needed_by, expected_on, requested_by, description, order_reference, approved_by, "
               "approved_at,"
               " ordered_at, received_at, closed_at, closed_reason, return_reason, created_at, updated_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {id,
                org,
                p.project < 0 ? "company" : "project",
                maybe(p.project >= 0, projects.value(p.project)),
                ++number,
                p.title,
                status,
                p.vendor,
                p.estimate,
                p.actual ? QVariant(p.actual) : QVariant(),
                day(7),
                maybe(status == "ordered", day(4)),
                p.requester,
                "As per the drawing.",
                status == "ordered" || status == "received" ? QString("PO/%1").arg(number) : QString(),
                maybe(approved, owner),
                maybe(approved, at(30)),
                maybe(status == "ordered" || status == "received", at(20)),
                maybe(status == "received", at(2)),
                maybe(status == "rejected" || status == "cancelled", at(9)),
                status == "rejected"    ? "We have these in the store."
                : status == "cancelled" ? "The client changed the finish."
                                        : "",
                status == "returned" ? "Please add a second quote." : "",
                at(24 * 5),
                at(2)});
        // One line repeats the request's title and estimate, with the quantity fixed at 4. The
        // material line is looked up by name; a name missing from the map would bind as the empty
        // text and not as NULL, so it must match exactly.
        db.run("INSERT INTO purchase_lines (id, purchase_id, position, item, details, quantity, unit, estimated_cost,"
               " material_line) VALUES (?, ?, 1, ?, ?, '4', 'nos', ?, ?)",
               {newId(), id, p.title, "Standard grade", p.estimate,
                p.line ? QVariant(materialByItem.value(p.line)) : QVariant()});
        // Adds one entry to the request's history. The hours given below repeat those of the date
        // columns in the request's row, and the two have to be changed together.
        auto event = [&](const char *type, const QString &actor, const QVariant &from, const QString &to, int hoursAgo,
                         const QString &note = {}) {
            db.run("INSERT INTO purchase_events (id, purchase_id, type, actor_id, from_status, to_status, note, "
                   "created_at)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {newId(), id, type, actor, from, to, note, at(hoursAgo)});
        };
        event("requested", p.requester, QVariant(), "requested", 24 * 5);
        if (approved) {
            event("approved", owner, "requested", "approved", 30);
            // A received request was ordered before, so it gets this event as well. The history
            // then shows the full path: requested, approved, ordered, received.
            if (status != "approved") event("ordered", owner, "approved", "ordered", 20);
            if (status == "received") event("received", p.requester, "ordered", "received", 2);
        } else if (status != "requested") {
            // Covers rejected, cancelled and returned requests, whose event type has the same name
            // as the new status. Each of them leaves directly from requested, with the owner as
            // the actor.
            event(p.status, owner, "requested", status, 9);
        }
        // The vendor's quote on every request, the bill on what came in.
        keepFile("purchase", id,
                 pdf(QString("quote-P-%1.pdf").arg(number), p.requester, p.vendor,
                     {QString("Quotation for ") + p.title, QString("Amount: Rs ") + p.estimate}),
                 24 * 5);
        // Only goods that arrived have a bill. The flag true sets it apart from the quote, which
        // is linked to the same purchase, and its hour is that of received_at.
        if (status == "received")
            keepFile("purchase", id, png(QString("bill-P-%1.png").arg(number), p.requester, 230, 230, 210), 2, true);
    }

    // A few more shapes of request: for general work, several lines (one from a list,
    // a weight, paise), the owner's own (approved as it was asked) and one on its way
    // with no day expected.
    struct Line {
        const char *item, *quantity, *unit, *cost, *listItem;
    };
    // Writes one request with its lines and history. It knows the statuses requested, approved and
    // ordered only. Approval and order follow one and two hours after the asking, so hoursAgo must
    // be at least 2 to keep them out of the future.
    auto ask = [&](int project, const char *kind, const char *status, const QString &requester, const char *vendor,
                   const QList<Line> &lines, int hoursAgo) {
        const QString id = newId();
        purchaseIds.append(id);
        const QString st = status;
        const bool approved = st == "approved" || st == "ordered";
        qint64 cents = 0;
        // The estimate is the sum of the lines, added up in whole cents so that paise do not drift
        // as they could with floating point. The three residence lines give 720000 + 45075 +
        // 125050 = 890125.
        for (const Line &l : lines) cents += work::toCents(l.cost);
        // Three lines starting with drawer channels give "Drawer channels and 2 more", and a
        // single line uses its own name. The list must not be empty, because first() needs an
        // element.
        const QString title = lines.size() > 1 ? QString("%1 and %2 more").arg(lines.first().item).arg(lines.size() - 1)
                                               : QString(lines.first().item);
        // The columns leave out expected_on, which is how the ordered request comes to have no
        // expected day. needed_by is set only while a request still waits for its approval. The
        // number goes on from the table above.
        db.run(
            "INSERT INTO purchases (id, org_id, kind, project_id, number, title, status, vendor, estimated_cost,"
            " needed_by, requested_by, description, order_reference, approved_by, approved_at, ordered_at, created_at,"
            " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, org, kind, maybe(project >= 0, projects.value(project)), ++number, title, st, vendor,
             work::fromCents(cents), maybe(st == "requested", day(3)), requester, "", st == "ordered" ? "INV-7731" : "",
             maybe(approved, owner), maybe(approved, at(hoursAgo - 1)), maybe(st == "ordered", at(hoursAgo - 2)),
             at(hoursAgo), at(hoursAgo - 2)});
        // Starts again for each request, since a position orders the lines within one purchase.
        int position = 0;
        for (const Line &l : lines)
            db.run(
                "INSERT INTO purchase_lines (id, purchase_id, position, item, details, quantity, unit, estimated_cost,"
                " material_line) VALUES (?, ?, ?, ?, '', ?, ?, ?, ?)",
                {newId(), id, ++position, l.item, l.quantity, l.unit, l.cost,
                 l.listItem ? QVariant(materialByItem.value(l.listItem)) : QVariant()});
        db.run("INSERT INTO purchase_events (id, purchase_id, type, actor_id, from_status, to_status, note, created_at)"
               " VALUES (?, ?, 'requested', ?, NULL, 'requested', '', ?)",
               {newId(), id, requester, at(hoursAgo)});
        // An ordered request passes here as well, so its history has the approval before the
        // order. The approver is the owner, even where the owner asked.
        if (approved)
            db.run("INSERT INTO purchase_events (id, purchase_id, type, actor_id, from_status, to_status, note, "
                   "created_at)"
                   " VALUES (?, ?, 'approved', ?, 'requested', 'approved', '', ?)",
                   {newId(), id, owner, at(hoursAgo - 1)});
        // The requester is recorded as the one who ordered, two hours after asking. In the table
        // above that event belongs to the owner, so the demo has both cases.
        if (st == "ordered")
            db.run("INSERT INTO purchase_events (id, purchase_id, type, actor_id, from_status, to_status, note, "
                   "created_at)"
                   " VALUES (?, ?, 'ordered', ?, 'approved', 'ordered', '', ?)",
                   {newId(), id, requester, at(hoursAgo - 2)});
    };
    // The remaining calls cover the general, project and company kinds. The general and company
    // ones pass -1, which stores a NULL project, so the kind alone tells them apart.
    ask(-1, "general", "requested", kabir, "", {{"Site safety helmets", "6", "nos", "2700.00", nullptr}}, 20);
    ask(0, "project", "requested", asha, "Hafele Traders",
        {{"Drawer channels", "16", "pairs", "7200.00", "Drawer channels"},
         {"Wood screws", "2.5", "kg", "450.75", nullptr},
         {"Edge banding tape", "50", "m", "1250.50", nullptr}},
        6);
    ask(-1, "company", "approved", owner, "Copy Point", {{"Printer paper", "10", "reams", "2800.00", nullptr}}, 30);
    ask(2, "project", "ordered", meera, "Power Line", {{"Floor sockets", "8", "nos", "6400.00", nullptr}}, 50);
}

// Writes the quotations with one PDF for each revision, then links one to a project and one to a
// task. It has to run after projectsAndPlans() and tasks(), whose ids it needs.
void DemoWork::quotations() {
    struct QuoteSeed {
        const char *client, *title, *status;
        // Mind the units: prepareBy is in days from today, negative for the past, while
        // sentHoursAgo counts hours back. A quotation still in preparation has revision 0 and
        // ignores its sentHoursAgo.
        int revision, prepareBy, sentHoursAgo;
    };
    // Revisions count from 1, one PDF each; a sent one of yesterday is not late yet, six days is.
    const QuoteSeed seeds[] = {
        {"Anil Sharma", "Sharma residence interiors", "approved", 2, -40, 24 * 14},
        {"Kapoor Clinic", "Clinic reception and waiting area", "preparing", 0, -1, 0},
        {"Sunrise School", "Library furniture", "sent", 1, 3, 24},
        {"Mehta family", "Two bedroom refurbishment", "rework", 3, 5, 24 * 4},
        {"Blue Bay Hotel", "Lobby makeover", "rejected", 1, -20, 24 * 9},
        {"Rao Dental", "Dental clinic cabins", "sent", 1, -4, 24 * 6},
        {"Lakeview Apartments", "Show flat", "approved", 1, -10, 24 * 6},
    };
    // Raised before use, so the first quotation is number 41. The same number goes into the names
    // of its files, for example Q-41-rev2.pdf.
    int number = 40;
    for (const QuoteSeed &q : seeds) {
        const QString id = newId();
        quotationIds.append(id);
        const QString status = q.status;
        // sent_at stays NULL while the quotation is being prepared, and decided_at is set only
        // after a yes or a no. One in rework was sent before, so it has the first date and not the
        // second.
        db.run("INSERT INTO quotations (id, org_id, number, client, title, status, revision, prepare_by, sent_at,"
               " decided_at, created_by, requirement_notes, created_at, updated_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {id, org, ++number, q.client, q.title, status, q.revision, day(q.prepareBy),
                maybe(status != "preparing", at(q.sentHoursAgo)),
                maybe(status == "approved" || status == "rejected", at(24 * 2)), asha, "Budget-friendly, warm colours.",
                at(24 * 12), at(24 * 2)});
        // Counting from 1 means that revision 0 writes no file. Revision 3 gives three PDFs dated
        // 11, 10 and 9 days ago, so a higher revision is also the newer file.
        for (int r = 1; r <= q.revision; ++r)
            keepFile("quotation", id,
                     pdf(QString("Q-%1-rev%2.pdf").arg(number).arg(r), asha, q.title,
                         {QString("For ") + q.client, QString("Revision %1").arg(r)}),
                     24 * (12 - r), false, r);
    }
    // The link is added by an update because the project was written before the quotation existed.
    // Position 0 is the residence in both tables.
    db.run("UPDATE projects SET quotation_id = ? WHERE id = ?", {quotationIds.at(0), projects.at(0)});
    // A quotation task, so the quotation has work of its own.
    db.run("UPDATE tasks SET quotation_id = ? WHERE id = ?",
           {quotationIds.at(1), taskByTitle.value("Renew the design software licence")});
}

// Writes the expense claims with their receipts. One status decides which columns are filled:
// payment details only on paid claims, a decision time on paid and rejected ones, and the note on
// the rejected one.
void DemoWork::expenses() {
    struct ExpenseSeed {
        QString user;
        int project;
        int spent; // days from today
        const char *amount, *description, *status, *how;
        bool receipt;
    };
    // Waiting claims of three people (one with paise), a rejected one, paid ones by
    // several ways over two months and one of the owner's own.
    const ExpenseSeed seeds[] = {
        {ravi, 1, -2, "850.00", "Auto fare to the cafe site", "submitted", "", true},
        {kabir, 2, -5, "1240.50", "Screws and glue", "paid", "UPI", true},
        {asha, 0, -1, "320.75", "Printouts of the concept", "submitted", "", false},
        {meera, -1, -9, "2100.00", "Courier of samples", "rejected", "", true},
        {ravi, 2, -12, "560.00", "Lunch for the site team", "paid", "Cash", false},
        {kabir, 0, -3, "1875.00", "Sanding discs", "submitted", "", true},
        {asha, 4, -6, "640.00", "Taxi to the mall", "paid", "Bank transfer", true},
        {meera, 1, -16, "2450.00", "Tile samples", "paid", "With salary", true},
        {ravi, 3, -24, "380.00", "Parking at the site", "paid", "Cash", false},
        {kabir, 5, -33, "990.00", "Polish and brushes", "paid", "UPI", true},
        {asha, 2, -40, "1500.00", "Fabric swatches", "paid", "Bank transfer", true},
        {ravi, -1, -4, "720.00", "Diesel for the van", "submitted", "", true},
        {owner, 4, -7, "1150.00", "Samples from the trade fair", "paid", "Cash", true},
    };
    // Raised before use, so claims count from 1. A receipt's file name carries the claim's number.
    int number = 0;
    for (const ExpenseSeed &e : seeds) {
        const QString id = newId();
        expenseIds.append(id);
        const QString status = e.status;
        // A claim is paid two days after the money was spent, but never later than today: -5 gives
        // -3, while -1 would give 1 and is cut to 0. The minus sign in 24 * -e.spent turns days
        // from today into hours ago, so -3 becomes 72, and spent must not be positive.
        db.run("INSERT INTO expenses (id, org_id, number, user_id, project_id, spent_on, amount, description, status,"
               " paid_on, paid_by, paid_how, decided_at, decision_note, created_at, updated_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {id, org, ++number, e.user, maybe(e.project >= 0, projects.value(e.project)), day(e.spent), e.amount,
                e.description, status, maybe(status == "paid", day(qMin(e.spent + 2, 0))),
                maybe(status == "paid", owner), QString::fromUtf8(e.how), maybe(status != "submitted", at(24)),
                status == "rejected" ? "Please book couriers on the company account." : "", at(24 * -e.spent), at(24)});
        // Claims without a receipt are left as they are, so the lists hold both kinds. The file
        // gets the hour of the claim itself.
        if (e.receipt)
            keepFile("expense", id, png(QString("receipt-%1.png").arg(number), e.user, 240, 235, 220), 24 * -e.spent);
    }
}

// Adds the client's purchase order to three projects and then the payment plan. The orders update
// rows that already exist, so the projects must have been written.
void DemoWork::money() {
    struct OrderSeed {
        int project;
        const char *number, *value;
        int dayOffset;
    };
    const OrderSeed orders[] = {
        {0, "SR/2024/118", "850000.00", -38},
        {2, "OS-PO-5521", "1450000.00", -55},
        {5, "GH/INT/09", "620000.00", -70},
    };
    for (const OrderSeed &o : orders) {
        // Slashes in the order number become hyphens for the file name, so SR/2024/118 is stored
        // as PO-SR-2024-118.pdf. The text inside the PDF and the project's column keep the number
        // as the client wrote it.
        const QString file = pdf(QString("PO-%1.pdf").arg(QString(o.number).replace('/', '-')), owner, "Purchase order",
                                 {QString("Number: ") + o.number, QString("Value: Rs ") + o.value});
        db.run("UPDATE projects SET po_number = ?, po_value = ?, po_date = ?, po_file_id = ? WHERE id = ?",
               {o.number, o.value, day(o.dayOffset), file, projects.at(o.project)});
    }
    // The two cafe and boutique projects wait for their orders; the kitchen needs none.
    struct PaymentSeed {
        int project;
        const char *label, *amount;
        int due; // days from today
        int received; // days from today; 1 means not received
        const char *reference;
    };
    // Where a project has an order, its payments add up to the order's value: 255000 + 340000 +
    // 255000 = 850000 for the residence. Change an amount here together with the order above. The
    // office's second payment is five days past its due date and not received, so there is an
    // overdue one to show.
    const PaymentSeed payments[] = {
        {0, "Advance", "255000.00", -36, -35, "NEFT 88213"},
        {0, "On delivery of material", "340000.00", 6, 1, ""},
        {0, "On handover", "255000.00", 40, 1, ""},
        {2, "Advance", "435000.00", -52, -50, "RTGS 55102"},
        {2, "Glass and partitions", "580000.00", -5, 1, ""},
        {2, "On handover", "435000.00", 30, 1, ""},
        {5, "Advance", "310000.00", -68, -66, "Cheque 004512"},
        {5, "On handover", "310000.00", -4, -3, "NEFT 99120"},
        {1, "Token advance", "50000.00", -20, -19, "UPI 5521"},
    };
    for (const PaymentSeed &p : payments) {
        // The value 1 stands for money not received, and 0 or less for the day it came in, so a
        // payment received today counts. received_on and is_received both come from this test and
        // cannot disagree.
        const bool received = p.received <= 0;
        db.run("INSERT INTO payments (id, project_id, label, amount, due_date, received_on, is_received, reference,"
               " recorded_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), projects.at(p.project), p.label, p.amount, day(p.due), maybe(received, day(p.received)),
                received ? 1 : 0, p.reference, owner, at(24 * 40)});
    }
}

// Writes notices that point at records made earlier, with a mix of read and unread ones for each
// person. It must run after the parts that fill the task, step, purchase, quotation and expense
// lists.
void DemoWork::notifications() {
    struct NoticeSeed {
        QString user;
        const char *type, *title, *body, *targetType;
        QString target;
        QString actor;
        int hoursAgo;
        bool read;
    };
    // The ids are found by exact title. A reworded task would leave the notice with an empty
    // target, without an error here.
    const QString mood = taskByTitle.value("Photograph the mood board for the client");
    const QString table = taskByTitle.value("Polish the conference table");
    const QString wardrobe = taskByTitle.value("List the hardware for the wardrobes");
    const QString balcony = taskByTitle.value("Measure the balcony again");
    const QString load = taskByTitle.value("Confirm the electrical load with the landlord");
    // The third step of the residence, the one seeded as waiting for its check, so the notice
    // leads to a step that really waits.
    const QString waitingStep = projectSteps.at(0).at(2);
    // Targets are picked by position, so purchase 0 is the hinges, purchase 3 the exhaust hood,
    // and expense 5 the sanding discs. Titles and amounts are typed out here and not read from the
    // records, so a change in those tables has to be repeated in these texts.
    const NoticeSeed seeds[] = {
        {owner, "step_handed_in", "A step waits for your check", "Sharma residence: Client sign-off", "step",
         waitingStep, asha, 5, false},
        {owner, "purchase_requested", "Purchase request P-101", "Wardrobe hinges and channels", "purchase",
         purchaseIds.at(0), meera, 24 * 5, false},
        {owner, "expense_submitted", "An expense to pay back", "Sanding discs, Rs 1,875", "expense", expenseIds.at(5),
         kabir, 24 * 3, false},
        {owner, "task_declined", "Kabir cannot do a task", "Confirm the electrical load with the landlord", "task",
         load, kabir, 10, true},
        {owner, "quotation_approved", "Quotation approved", "Show flat for Lakeview Apartments", "quotation",
         quotationIds.at(6), asha, 24 * 2, true},
        {asha, "task_submitted", "Work handed in", "Photograph the mood board for the client", "task", mood, kabir, 6,
         false},
        {asha, "task_submitted", "Work handed in", "Polish the conference table", "task", table, kabir, 3, false},
        {asha, "task_comment", "A note on your task", "Let me know if you need anything for this.", "task", wardrobe,
         meera, 20, true},
        {asha, "expense_paid", "Expense paid back", "Taxi to the mall", "expense", expenseIds.at(6), owner, 24 * 4,
         true},
        {ravi, "task_approved", "Task approved", "Measure the balcony again", "task", balcony, asha, 3, false},
        {ravi, "purchase_returned", "Purchase request sent back", "Exhaust hood: please add a second quote.",
         "purchase", purchaseIds.at(3), owner, 9, false},
        {ravi, "project_people", "You run a project", "Lotus cafe fit-out", "project", projects.at(1), owner, 24 * 30,
         true},
        {meera, "task_returned", "Task sent back", "List the hardware for the wardrobes", "task", wardrobe, asha, 24,
         false},
        {meera, "expense_rejected", "Expense not paid back", "Courier of samples", "expense", expenseIds.at(3), owner,
         24, false},
        {meera, "purchase_approved", "Purchase approved", "Oak veneer sheets", "purchase", purchaseIds.at(1), owner, 30,
         true},
        {kabir, "task_assigned", "A new task for you", "Band the shutter edges", "task",
         taskByTitle.value("Band the shutter edges"), asha, 4, false},
        {kabir, "task_returned", "Task sent back", "Polish the conference table", "task", table, asha, 28, true},
        {kabir, "expense_paid", "Expense paid back", "Screws and glue", "expense", expenseIds.at(1), owner, 24 * 3,
         true},
    };
    // The target's type and id are stored side by side, so one table can point at steps, tasks,
    // purchases, expenses, quotations and projects.
    for (const NoticeSeed &n : seeds)
        db.run("INSERT INTO notifications (id, user_id, org_id, type, title, body, actor_id, target_type, target_id, "
               "is_read,"
               " created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), n.user, org, n.type, n.title, n.body, n.actor, n.targetType, n.target, n.read ? 1 : 0,
                at(n.hoursAgo)});
    // Kabir reads chat on the site, not as notifications.
    db.run("INSERT INTO notification_settings (user_id, muted) VALUES (?, ?)", {kabir, "[\"chat\"]"});
}

// Writes the recent messages of the company room and three project rooms, then the older ones
// through chatHistory(), and last the owner's read mark.
void DemoWork::chat() {
    struct Line {
        int project; // -1: the company room
        QString author;
        const char *body;
        int hoursAgo;
        int replyTo; // index of an earlier line, or -1
        bool photo;
    };
    // replyTo counts through the whole table, across the rooms: the answer about plywood quotes
    // names 9, the carcass line, although that is only the third message of its room. Inserting a
    // line means correcting the numbers after it. A reply should point to a line above it in the
    // same room.
    const Line lines[] = {
        {-1, owner, "Good morning, everyone. Site visits at 11 today.", 50, -1, false},
        {-1, ravi, "I will be at the Lotus cafe site.", 49, 0, false},
        {-1, meera, "The hardware price list is updated in the shared folder.", 30, -1, false},
        {-1, kabir, "Panel saw blade is blunt, I have asked for a service.", 27, -1, false},
        {-1, owner, "Thanks. Please log it as a task so we do not forget.", 26, 3, false},
        {-1, asha, "Sharma residence concept is ready for review.", 5, -1, false},
        {-1, owner, "Great, I will look at it this evening.", 4, 5, false},
        {0, asha, "Shared the living room concept with the client.", 30, -1, true},
        {0, meera, "Hinges quote is in, waiting for approval.", 8, -1, false},
        {0, kabir, "Carcass work can start once the plywood comes.", 7, -1, false},
        {0, asha, "Plywood quotes are due on Friday.", 6, 9, false},
        {1, ravi, "The duct route needs the landlord's nod.", 12, -1, false},
        {1, asha, "Counter elevation is almost done, sending tonight.", 10, -1, false},
        {1, ravi, "Granite slab is ordered, delivery in four days.", 2, -1, false},
        {2, kabir, "Reception shutters are half done.", 3, -1, true},
        {2, asha, "Remember to band the edges this time.", 2, 14, false},
    };
    QStringList ids;
    for (const Line &l : lines) {
        const QString id = newId();
        // Kept in table order, so that a later line can turn its replyTo position into an id.
        ids.append(id);
        // The photo is stored before the message, because the message's row holds the file's id.
        // Lines without a photo store NULL.
        const QVariant file = l.photo ? QVariant(png("chat-photo.png", l.author, 180, 160, 120)) : QVariant();
        db.run("INSERT INTO chat_messages (id, org_id, project_id, author_id, body, file_id, reply_to, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {id, org, maybe(l.project >= 0, projects.value(l.project)), l.author, l.body, file,
                maybe(l.replyTo >= 0, ids.value(l.replyTo)), at(l.hoursAgo)});
    }
    // Passes the ids on, so that an older-style message can reply to the first line of the table.
    chatHistory(ids);
    // The owner has read the company room up to this morning.
    db.run("INSERT INTO chat_reads (user_id, org_id, room, read_at) VALUES (?, ?, 'org', ?)", {owner, org, at(20)});
}

// People asking to join: one waiting for the owner, one already turned down.
void seedJoinRequests(StandinServer &server, const QString &org, const QString &password) {
    // The clock comes from the database object here, not from a DemoWork, since these people are
    // seeded outside that class. Both requests are counted back from the same reading.
    Database &db = server.db();
    const QDateTime now = db.now();
    const struct {
        const char *email, *first, *last, *job, *status;
        int hoursAgo;
    } asking[] = {
        {"farhan@demo.zandrel.test", "Farhan", "Qureshi", "Painter", "pending", 5},
        {"leela@demo.zandrel.test", "Leela", "Das", "Electrician", "rejected", 50},
    };
    // Each person gets an account and a request but no addMember() call, unlike the staff, so
    // neither belongs to the company yet. The rejected request is kept as a row with its status.
    for (const auto &a : asking) {
        const QString user = server.createUser(a.email, password, a.first, a.last, a.job);
        db.run("INSERT INTO join_requests (id, org_id, user_id, status, created_at) VALUES (?, ?, ?, ?, ?)",
               {newId(), org, user, a.status, isoTime(now.addSecs(-3600 * a.hoursAgo))});
    }
}

} // namespace

// The plans' own additions (demo_seed_plan.cpp).
void seedPlanDemo(StandinServer &server, const QString &org);

// Fills the data folder in a single transaction. The owner and the company come first, then the
// staff, then the work that needs their ids, and finally the additions that take the company's id.
// An exception on the way undoes the database rows together and reaches the caller.
void seedDemo(StandinServer &server, const QString &password) {
    Database &db = server.db();
    // Every demo account has the one password: digest it once.
    const Passwords::Shared oneDigest(server.passwords(), password);
    db.transaction([&] {
        // The owner must exist before the company, because createOrg() takes the owner's id. The
        // staff are then joined to the company by its id.
        const QString owner =
            server.createUser("owner@demo.zandrel.test", password, "Nandini", "Rao", "Founder and CEO");
        const QString org = server.createOrg("Demo Interiors", owner);
        struct Person {
            const char *email, *first, *last, *job;
        };
        // The order is a contract with DemoWork, which reads the ids by position as asha, ravi,
        // meera and kabir. Swapping two rows would hand one person's tasks, claims and messages to
        // the other.
        const Person people[] = {
            {"asha@demo.zandrel.test", "Asha", "Menon", "Interior designer"},
            {"ravi@demo.zandrel.test", "Ravi", "Kulkarni", "Site supervisor"},
            {"meera@demo.zandrel.test", "Meera", "Iyer", "Purchase executive"},
            {"kabir@demo.zandrel.test", "Kabir", "Shah", "Carpenter"},
        };
        QStringList staff;
        for (const Person &p : people) {
            const QString id = server.createUser(p.email, password, p.first, p.last, p.job);
            server.addMember(org, id, "member");
            staff.append(id);
        }
        // The temporary object lives for this one statement. The ids it collects go with it, so
        // the functions called after it receive the server and the company instead.
        DemoWork(server, org, owner, staff).seed();
        seedPlanDemo(server, org);
        seedMeetingDemo(server, org);
        seedJoinRequests(server, org, password);
        seedNumbersDemo(server, org, password);
        seedInboxAndHomeDemo(server, org);
    });
}

// Older days of the company room, enough for more than one page, with a file
// alone, an edit and a removal; and a project room with six files.
void DemoWork::chatHistory(const QStringList &ids) {
    // Writes one message and returns its id, so the caller can edit, remove or answer it. An empty
    // {} for the project gives NULL, which is the company room; an empty {} for the body is a null
    // QString, which run() stores as the empty text.
    auto put = [&](const QVariant &project, const QString &author, const QString &body, qint64 hoursAgo,
                   const QVariant &file = {}, const QVariant &reply = {}) {
        const QString id = newId();
        db.run("INSERT INTO chat_messages (id, org_id, project_id, author_id, body, file_id, reply_to, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {id, org, project, author, body, file, reply, at(hoursAgo)});
        return id;
    };
    // Five people and eight notes have no common factor, so a pair of author and text would only
    // repeat after 40 messages. The 34 written below are therefore all different.
    const QString people[] = {owner, asha, kabir, meera, ravi};
    const char *notes[] = {"Site photos are in the folder.",    "Truck leaves at nine.",
                           "Who has the laser level?",          "Client call moved to the afternoon.",
                           "Edge banding tape is running low.", "Back from the Verma site.",
                           "Please check the hinge count.",     "Lunch order in ten minutes."};
    // The hours run from 86 down to 53, oldest first, and so end before the first line of the main
    // table at 50 hours.
    for (int i = 0; i < 34; ++i) put({}, people[i % 5], notes[i % 8], 86 - i);
    // A message with a file and no text, for the case where the file stands alone.
    put({}, meera, {}, 46, pdf("hardware-price-list.pdf", meera, "Hardware price list", {"Hinges", "Channels"}));
    // Sent 44 hours ago and marked as edited an hour later. Only the mark is set; the body is
    // already the final text.
    const QString edited = put({}, kabir, "The saw is back from service on Thursday.", 44);
    db.run("UPDATE chat_messages SET edited_at = ? WHERE id = ?", {at(43), edited});
    // A reply with a photo, answering the good morning line, which is eight hours older. It is
    // written as a normal message first and then removed below.
    const QString removed =
        put({}, ravi, "Wrong photo, sorry.", 42, png("wrong-site.png", ravi, 120, 120, 120), ids.value(0));
    // Removal only sets a flag. The row keeps its text, file and reply link, so readers of this
    // table have to look at is_deleted themselves.
    db.run("UPDATE chat_messages SET is_deleted = 1 WHERE id = ?", {removed});

    const QVariant room = projects.value(0);
    // Photos and drawings take turns, giving site-1, drawing-2, site-3 and so on up to drawing-6.
    // The uploader of each file is also the author of its message.
    for (int i = 0; i < 6; ++i) {
        const QVariant file = i % 2 ? QVariant(pdf(QString("drawing-%1.pdf").arg(i + 1), asha, "Drawing", {"Sheet"}))
                                    : QVariant(png(QString("site-%1.png").arg(i + 1), kabir, 200, 170, 130));
        // The messages have no text and run from 40 to 35 hours ago, before the residence room's
        // first line in the main table at 30.
        put(room, i % 2 ? asha : kabir, {}, 40 - i, file);
    }
}
