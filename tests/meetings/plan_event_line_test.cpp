// The history's sentences and the notes form's fields, as tables.
#include "core/format.h"
#include "screens/plan/meetings_screen.h"
#include "screens/plan/plan_rules.h"
#include "print_qstring.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The tests' own "now": an afternoon, so a minute before and a day before stay on their days.
const QDateTime kNow(QDate(2026, 3, 9), QTime(15, 5));

// A given actor always gets the same id and address, so only the name varies between cases. With
// std::nullopt the actor stays unset, which is the case that reads "The system" in the sentences
// below.
PlanEvent event(const QString &type, const QString &step, std::optional<QString> actor) {
    PlanEvent e;
    e.type = type;
    e.stepName = step;
    if (actor) e.actor = UserBrief{QStringLiteral("u1"), QStringLiteral("u1@x.test"), *actor};
    e.createdAt = kNow;
    return e;
}

TEST(PlanEventLine, ReadsAsASentence) {
    struct Case {
        const char *type, *step;
        std::optional<QString> actor;
        const char *line;
    };
    // Only the first word of the actor's name is shown, with stray spaces ignored: " Ravi
    // Kulkarni " gives "Ravi". Actor, verb and step are joined by single spaces and an empty part
    // takes its space with it, so an empty type gives "Asha Carpentry".
    const Case cases[] = {
        {"approved", "Design concept", "Asha Menon", "Asha approved Design concept"},
        {"handed_in", "Carpentry", " Ravi  Kulkarni ", "Ravi handed in Carpentry"},
        {"sent_back", "Carpentry", "Ravi Kulkarni", "Ravi sent back Carpentry"},
        {"left_out", "Component list", "Asha Menon", "Asha left out Component list"},
        {"brought_back", "Component list", "Asha Menon", "Asha brought back Component list"},
        // Events of the whole project name no step and end without a space.
        {"started", "", "Nandini Rao", "Nandini started the project"},
        {"people", "", "Nandini Rao", "Nandini changed who does what"},
        {"closed", "", "Asha Menon", "Asha closed the project"},
        {"reopened", "", "Nandini Rao", "Nandini opened the project again"},
        // A step opens by itself, whoever the server names.
        {"opened", "Carpentry", std::nullopt, "Carpentry opened"},
        {"opened", "Carpentry", "Nandini Rao", "Carpentry opened"},
        {"finished", "Handover", std::nullopt, "The system finished Handover"},
        // A type the table lacks shows its own word.
        {"split", "Carpentry", "Asha Menon", "Asha split Carpentry"},
        {"merged", "", std::nullopt, "The system merged"},
        {"", "Carpentry", "Asha Menon", "Asha Carpentry"},
    };
    // The type and step are printed on failure, because all rows share this one check and the line
    // number can't tell them apart.
    for (const Case &c : cases)
        EXPECT_EQ(planEventLine(event(c.type, c.step, c.actor)), QString::fromUtf8(c.line)) << c.type << " " << c.step;
}

// One minute before 15:05 is 15:04 on the same day, so it reads "today"; one day before reads
// "yesterday". The expected time comes from fmt::clock itself, so this test fixes the wording
// around the time and not the clock's own format.
TEST(PlanEventLine, WhenAndNote) {
    const QDateTime now = kNow;
    PlanEvent e = event("sent_back", "Carpentry", "Ravi Kulkarni");
    e.createdAt = now.addSecs(-60);
    e.note = QStringLiteral("The shutter edges need banding.");
    EXPECT_EQ(planEventWhen(e, now),
              "today, " + fmt::clock(e.createdAt) + QString::fromUtf8(" · “The shutter edges need banding.”"));
    // Without a note the dot and the quotation marks must go too, leaving just the day and the
    // time.
    e.note.clear();
    e.createdAt = now.addDays(-1);
    EXPECT_EQ(planEventWhen(e, now), "yesterday, " + fmt::clock(e.createdAt));
}

TEST(MeetingNotesForm, NewNotesStartTodayAndAChangeFromTheMeeting) {
    const QDate today(2026, 3, 9);
    const QList<Ask> fresh = meetingNotesAsks(std::nullopt, today);
    // An assert and not an expect, since the reads by index below would run past the end of a
    // shorter list.
    ASSERT_EQ(fresh.size(), 4);
    EXPECT_EQ(fresh[0].key, "held_on");
    EXPECT_EQ(fresh[0].kind, AskKind::day);
    EXPECT_EQ(fresh[0].initial.toDate(), today);
    // Everything but the day starts empty for new notes.
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(fresh[i].initial.toString().isEmpty()) << fresh[i].key.toStdString();
    EXPECT_EQ(fresh[2].lines, 4);
    EXPECT_EQ(fresh[3].lines, 2);

    Meeting m;
    m.id = QStringLiteral("m1");
    m.heldOn = QDate(2026, 2, 20);
    m.attendees = QStringLiteral("Asha");
    m.points = QStringLiteral("Tiles");
    m.decisions = QStringLiteral("Grey");
    // The meeting's own day, 20 February, must win over the 9 March passed as today.
    const QList<Ask> change = meetingNotesAsks(m, today);
    EXPECT_EQ(change[0].initial.toDate(), m.heldOn);
    EXPECT_EQ(change[1].initial.toString(), "Asha");
    EXPECT_EQ(change[2].initial.toString(), "Tiles");
    EXPECT_EQ(change[3].initial.toString(), "Grey");
}

TEST(MeetingNotesForm, SendsTrimmedTextsAndTheDay) {
    const QList<Ask> asks = meetingNotesAsks(std::nullopt, QDate(2026, 3, 9));
    // Texts and days are handed over in separate maps, both keyed by the field's key. "decisions"
    // is left out on purpose, to see what an untouched field sends.
    const QVariantMap values = askFormValues(asks, {{"attendees", "  Asha, Ravi "}, {"points", "\n Tiles chosen \n"}},
                                             {{"held_on", QDate(2026, 3, 9)}});
    const QJsonObject body = meetingNotesBody(values);
    EXPECT_EQ(body.value("held_on").toString(), "2026-03-09");
    EXPECT_EQ(body.value("attendees").toString(), "Asha, Ravi");
    EXPECT_EQ(body.value("points").toString(), "Tiles chosen");
    // Reading a missing key also gives "" from toString(), so the key's presence needs its own
    // check: an empty text is sent, not dropped.
    ASSERT_TRUE(body.contains("decisions"));
    EXPECT_EQ(body.value("decisions").toString(), "");
    // A day taken away goes as null, for the server to name.
    EXPECT_TRUE(meetingNotesBody(askFormValues(asks, {}, {})).value("held_on").isNull());
}

} // namespace
