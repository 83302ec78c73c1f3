// Profile and settings against the demo stand-in: the notification switches,
// the password and "About you" forms, and its pictures.
#include "people_fixture.h"

#include "core/api.h"
#include "core/api_error.h"
#include "core/realtime.h"
#include "core/session.h"
#include "core/token_store.h"
#include "screens/more/profile_screen.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/field.h"
#include "ui/kit/loaded.h"
#include "ui/kit/row.h"
#include "ui/kit/switch_row.h"
#include "ui/kit/text.h"
#include "ui/prompts/sheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using testing_support::waitUntil;

namespace {

class Profile : public PeopleFixture {
protected:
    ProfileScreen *open(Member &m, QSize size = {390, 844}, bool dark = false) {
        auto *screen = new ProfileScreen(*m.c, *m.theme);
        m.show(screen, size, dark);
        EXPECT_TRUE(waitUntil([&] { return screen->notifications()->showing() == Loaded::Showing::data; }));
        settle();
        return screen;
    }
    // Leaves out hidden rows. Call it again after a change instead of keeping the list, since the
    // rows may have been built anew; the tests rely on the order, with 0 as the first switch.
    static QList<SwitchRow *> switches(QWidget *screen) {
        QList<SwitchRow *> out;
        for (SwitchRow *r : screen->findChildren<SwitchRow *>())
            if (r->isVisibleTo(screen->window())) out << r;
        return out;
    }
    // The column holds a JSON array as text. A user without a settings row gives empty text, which
    // parses to an empty array, so "no row yet" and "nothing muted" look the same here.
    QStringList mutedOnServer(const QString &user) {
        const QByteArray text =
            server->db().scalar("SELECT muted FROM notification_settings WHERE user_id = ?", {user}).toByteArray();
        QStringList out;
        for (const QJsonValue &v : QJsonDocument::fromJson(text).array()) out << v.toString();
        return out;
    }
    static Sheet *topSheet(const QWidget *window) {
        settle();
        const auto open = Sheet::open(window);
        return open.isEmpty() ? nullptr : open.last();
    }
    // Taps the first row whose first text is the title. If there is none the failure is recorded,
    // but the test goes on, so callers still check that their sheet opened.
    void tapRow(QWidget *screen, const QString &title) {
        for (ZdRow *r : screen->findChildren<ZdRow *>())
            if (r->findChild<ZdText *>()->text() == title) {
                QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(20, r->height() / 2));
                return;
            }
        ADD_FAILURE() << title.toStdString();
    }
};

TEST_F(Profile, TwoFlipsDuringOneSlowPatchBothReachTheServer) {
    Member &asha = as("asha");
    ProfileScreen *screen = open(asha);
    QList<SwitchRow *> rows = switches(screen);
    ASSERT_GE(rows.size(), 3);
    // Slows down the next PATCH, so the second tap comes while the first change is still on its
    // way.
    server->faults().delayNext("PATCH", "/me/notification-settings/", 400);
    QTest::mouseClick(rows[0]->switchWidget(), Qt::LeftButton);
    settle();
    QTest::mouseClick(switches(screen)[2]->switchWidget(), Qt::LeftButton);
    // A switch that is off puts its kind in the muted list, so the taps on rows 0 and 2 give
    // "tasks" and "due". Each PATCH sends a list: a second one built from the server's old state
    // would hold just "due" and undo the first.
    EXPECT_TRUE(waitUntil([&] { return mutedOnServer(asha.id) == QStringList({"tasks", "due"}); }));
    EXPECT_TRUE(waitUntil([&] {
        const auto now = switches(screen);
        // The untouched switch in the middle has to stay on, which shows that the taps changed no
        // neighbour.
        return now.size() >= 3 && !now[0]->switchWidget()->isOn() && now[1]->switchWidget()->isOn() &&
               !now[2]->switchWidget()->isOn();
    }));
    save(asha, "profile-phone-light");
}

// A switch shows its tap at once, before the server answers, and a second tap
// on the same switch turns it back, on screen and on the server.
TEST_F(Profile, ASwitchShowsEachTapWhileItsPatchRuns) {
    Member &asha = as("asha");
    ProfileScreen *screen = open(asha);
    ASSERT_GE(switches(screen).size(), 1);
    ZdSwitch *first = switches(screen)[0]->switchWidget();
    ASSERT_TRUE(first->isOn());
    server->faults().delayNext("PATCH", "/me/notification-settings/", 400);
    QTest::mouseClick(first, Qt::LeftButton);
    // There is no wait between the click and this check, and the answer is held back, so the
    // switch can only be off because of the tap itself.
    EXPECT_FALSE(first->isOn()) << "shown off while the change is on its way";
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(first->isOn());
    // Both taps have to reach the server. Counting the requests first matters, because the muted
    // list is also empty before the first one arrives.
    EXPECT_TRUE(waitUntil([&] { return server->faults().count("PATCH", "/me/notification-settings/") == 2; }));
    EXPECT_TRUE(waitUntil([&] { return mutedOnServer(asha.id).isEmpty(); }));
    settle();
    EXPECT_TRUE(switches(screen)[0]->switchWidget()->isOn()) << "the server's list, read again, agrees";
}

TEST_F(Profile, ARefusedPatchPutsTheSwitchBack) {
    Member &asha = as("asha");
    ProfileScreen *screen = open(asha);
    server->faults().failNext("PATCH", "/me/notification-settings/", 500, R"({"detail":"Down for a moment."})");
    QTest::mouseClick(switches(screen)[1]->switchWidget(), Qt::LeftButton);
    // The switch was on before the tap as well. Waiting until the request was made ensures that
    // the check below looks at the switch after the refusal's cause, not before it.
    EXPECT_TRUE(waitUntil([&] { return server->faults().count("PATCH", "/me/notification-settings/") == 1; }));
    EXPECT_TRUE(waitUntil([&] {
        const auto now = switches(screen);
        return !now.isEmpty() && now[1]->switchWidget()->isOn();
    }));
    EXPECT_TRUE(mutedOnServer(asha.id).isEmpty());
}

// The server closes the live channel (4401) while it handles the change and
// answers later: the renewal that the close starts waits for the new pair.
TEST_F(Profile, PasswordChangeKeepsThisDeviceSignedIn) {
    Member &asha = as("asha");
    ProfileScreen *screen = open(asha);
    // The live channel has to be up before the change; otherwise there would be nothing for the
    // server to close, and the case under test would not arise.
    ASSERT_TRUE(testing_support::waitUntil([&] { return asha.c->realtimeProvider().isConnected(); }));
    tapRow(screen, "Password");
    Sheet *sheet = topSheet(asha.window.get());
    ASSERT_TRUE(sheet);
    QList<ZdField *> fields = sheet->findChildren<ZdField *>();
    ASSERT_EQ(fields.size(), 2);
    // First a wrong current password: the error belongs to the first field and the sheet stays
    // open, so the same fields are filled again for the second try.
    fields[0]->setText("not-the-password");
    fields[1]->setText("a-new-password-1");
    QTest::mouseClick(buttonIn(sheet, "Change the password"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return fields[0]->error().has_value(); }));
    fields[0]->setText(testing_support::demoPassword);
    server->faults().holdAnswerNext("POST", "/auth/password/change/", 400);
    QTest::mouseClick(buttonIn(sheet, "Change the password"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return topSheet(asha.window.get()) == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return asha.c->realtimeProvider().isConnected(); }));
    // No refresh at all: the channel came back with the pair from the password change itself.
    EXPECT_EQ(server->faults().count("POST", "/auth/refresh/"), 0);
    // The next read works with the new pair.
    auto t = asha.c->apiProvider().get("/me/");
    const QJsonValue me = testing_support::await(std::move(t));
    EXPECT_EQ(me.toObject().value("email").toString(), "asha@demo.zandrel.test");
    EXPECT_EQ(asha.c->sessionProvider().status(), SessionStatus::ready);
}

TEST_F(Profile, AboutYouNeedsAFirstNameAndSavesTheNewOne) {
    Member &asha = as("asha");
    ProfileScreen *screen = open(asha);
    tapRow(screen, "Name, phone, job title");
    Sheet *sheet = topSheet(asha.window.get());
    ASSERT_TRUE(sheet);
    QList<ZdField *> fields = sheet->findChildren<ZdField *>();
    ASSERT_EQ(fields.size(), 4);
    // Spaces alone count as no name, so the error appears on the first field and nothing is saved.
    fields[0]->setText("  ");
    QTest::mouseClick(buttonIn(sheet, "Save"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return fields[0]->error().has_value(); }));
    fields[0]->setText("Ashwini");
    QTest::mouseClick(buttonIn(sheet, "Save"), Qt::LeftButton);
    // Only the first name was typed anew. The whole "Ashwini Menon" shows that the last name went
    // through the form unchanged.
    EXPECT_TRUE(waitUntil([&] { return shows(screen, "Ashwini Menon"); }));
}

TEST_F(Profile, MutedListIsCheckedAndKeptInOrderWithoutRepeats) {
    Member &asha = as("asha");
    Api &api = asha.c->apiProvider();
    // Three ways to be wrong: no list at all, a list with a number in it, and a list with a kind
    // that does not exist.
    const QJsonValue bad[] = {QJsonValue("tasks"), QJsonArray{1}, QJsonArray{"no_such_kind"}};
    for (const QJsonValue &muted : bad) {
        auto t = api.patch("/me/notification-settings/", QJsonObject{{"muted", muted}});
        try {
            testing_support::await(std::move(t));
            // Reached when the server takes the value, since a refusal leaves await as an
            // ApiError.
            ADD_FAILURE() << "accepted " << QJsonDocument(QJsonObject{{"m", muted}}).toJson().toStdString();
        } catch (const ApiError &e) {
            EXPECT_EQ(e.status, 400);
            // The error has to be filed under the field's name, not given as a general message.
            EXPECT_TRUE(e.fields.contains("muted"));
        }
    }
    auto t = api.patch("/me/notification-settings/", QJsonObject{{"muted", QJsonArray{"chat", "tasks", "chat"}}});
    const QJsonObject answer = testing_support::await(std::move(t)).toObject();
    // The repeated "chat" is dropped and the first one keeps its place: three entries go in, two
    // come back in the order they were sent.
    EXPECT_EQ(answer.value("muted").toArray(), (QJsonArray{"chat", "tasks"}));
    EXPECT_TRUE(answer.value("push_enabled").toBool());
    EXPECT_FALSE(answer.value("categories").toArray().isEmpty());
}

TEST_F(Profile, Pictures) {
    Member &owner = as("owner");
    open(owner, {390, 844}, true);
    save(owner, "profile-phone-dark");
    open(owner, {1280, 800});
    save(owner, "profile-wide-light");
    open(owner, {1280, 800}, true);
    save(owner, "profile-wide-dark");
}

} // namespace
