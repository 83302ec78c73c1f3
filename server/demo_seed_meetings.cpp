/*
 * Adds two meeting notes to the demo company, one short and one with several lines. Each entry of
 * a fixed table names its project and author in words; the loop turns both into ids, works out the
 * dates from the server's clock and inserts one row. The projects and users must therefore be
 * seeded first. Nothing looks for notes from an earlier run, so a second call would add them
 * again.
 */
#include "demo_seed_meetings.h"

#include "database.h"
#include "http_util.h"
#include "standin.h"

void seedMeetingDemo(StandinServer &server, const QString &orgId) {
    Database &db = server.db();
    const QDateTime now = server.now();
    auto user = [&](const char *email) {
        return db.scalar("SELECT id FROM users WHERE email = ?", {QString::fromLatin1(email)}).toString();
    };
    // Searches within the given company only, while the user lookup above goes by email alone.
    auto project = [&](const char *name) {
        return db.scalar("SELECT id FROM projects WHERE org_id = ? AND name = ?", {orgId, QString::fromUtf8(name)})
            .toString();
    };
    struct MeetingNotes {
        const char *project, *author;
        int daysAgo;
        const char *attendees, *points, *decisions;
    };
    const MeetingNotes notes[] = {
        // A helper's quick note: no one else named, nothing decided.
        {"Sharma residence", "kabir@demo.zandrel.test", 2, "", "The wardrobe hinges arrived; fitting starts on Monday.",
         ""},
        {"Lotus cafe fit-out", "ravi@demo.zandrel.test", 3, "Ravi, Asha, Mr. Lobo of Lotus Foods",
         "Counter height agreed at 1050 mm.\nThe menu board moves to the left wall.\nThe landlord wants the shop front "
         "drawings before any work on the facade.",
         "Asha sends the facade drawings to the landlord this week; Ravi orders the counter top."},
    };
    for (const MeetingNotes &n : notes) {
        const QString projectId = project(n.project);
        const QString author = user(n.author);
        // An entry whose project or author is not found is left out, and the others are still
        // written.
        if (projectId.isEmpty() || author.isEmpty()) continue;
        // The note counts as written on the day of the meeting, at the server's present time of
        // day; held_on below keeps the date alone.
        const QString at = isoTime(now.addDays(-n.daysAgo));
        db.run("INSERT INTO meetings (id, project_id, held_on, attendees, points, decisions, created_by, created_at,"
               " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), projectId, now.date().addDays(-n.daysAgo).toString(Qt::ISODate),
                QString::fromUtf8(n.attendees), QString::fromUtf8(n.points), QString::fromUtf8(n.decisions), author, at,
                at});
    }
}
