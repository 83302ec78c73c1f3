// The inbox: how each kind of notification looks and where it leads, and the
// real inbox against the demo company: opening marks read once and opens,
// a refused mark still opens, "Mark all read", and the pictures.
#include "task_fixture.h"

#include "core/api.h"
#include "core/api_error.h"
#include "screens/home/home_screens.h"
#include "screens/inbox/inbox_card.h"
#include "screens/inbox/inbox_actions.h"
#include "screens/inbox/inbox_parts.h"
#include "screens/inbox/inbox_rules.h"
#include "screens/inbox/inbox_screen.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/loaded.h"
#include "ui/kit/row.h"
#include "ui/kit/section_title.h"
#include "ui/kit/toast.h"
#include "ui/lists/split_view.h"
#include "app.h"
#include "ui/frames/app_frame.h"
#include "ui/frames/top_bar.h"
#include "ui/router/router.h"
#include "ui/router/router_table.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWheelEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QVBoxLayout>

using testing_support::await;
using testing_support::outputPath;
using testing_support::waitUntil;

namespace {

// A type is judged by the words in it, and the outcome comes before the subject.
// "purchase_rejected" gets the red cross and not the shopping cart, and "join_approved" gets the
// check and not the person. "task_returned_twice" shows that the word need not stand at the end. A
// new rule has to be put in the right place among the others, or one of these pairs changes its
// look.
TEST(InboxRules, LooksInRuleOrder) {
    const std::vector<std::pair<QString, NoticeLook>> cases = {
        {"task_returned", {"undo", "amber"}},
        {"task_returned_twice", {"undo", "amber"}},
        {"step_returned", {"undo", "amber"}},
        {"task_overdue", {"warning_amber", "red"}},
        {"po_missing", {"warning_amber", "red"}},
        {"purchase_approved", {"check", "green"}},
        {"join_approved", {"check", "green"}},
        {"purchase_rejected", {"close", "red"}},
        {"step_rejected", {"close", "red"}},
        {"task_cancelled", {"close", "red"}},
        {"task_comment", {"chat_bubble_outline", "grey"}},
        {"daily_summary", {"schedule", "grey"}},
        {"purchase_requested", {"shopping_cart", "grey"}},
        {"expense_submitted", {"account_balance_wallet", "grey"}},
        {"quotation_sent", {"description", "amber"}},
        {"project_people", {"format_list_bulleted", "blue"}},
        {"step_handed_in", {"format_list_bulleted", "blue"}},
        {"join_requested", {"person_add", "blue"}},
        {"task_assigned", {"assignment", "blue"}},
    };
    for (const auto &[type, look] : cases) EXPECT_EQ(noticeLook(type), look) << type.toStdString();
}

TEST(InboxRules, Targets) {
    // Fills only the fields that decide the target and leaves the rest at their defaults. The id
    // is optional because a missing id and an empty one are separate cases in the table, and both
    // must lead nowhere.
    auto notice = [](const QString &type, const QString &kind, std::optional<QString> id) {
        Notice n;
        n.type = type;
        n.targetType = kind;
        n.targetId = std::move(id);
        return n;
    };
    struct Case {
        Notice n;
        bool owner;
        std::optional<QString> route;
    };
    // An id is escaped before it goes into the route: "p1/money" becomes "p1%2Fmoney", so its
    // slash cannot add another part to the path, and a question mark cannot start a query. A
    // submitted expense leads the owner to "/expenses/pay" and others to "/expenses", while a paid
    // one leads even the owner to "/expenses". A kind without a screen, such as "summary", gives
    // no route.
    const std::vector<Case> cases = {
        {notice("task_assigned", "task", "t1"), false, QString("/task/t1")},
        {notice("po_missing", "project", "p1/money"), true, QString("/project/p1%2Fmoney")},
        {notice("po_missing", "project", "p1?tab=plan"), true, QString("/project/p1%3Ftab%3Dplan")},
        {notice("task_assigned", "task", std::nullopt), false, std::nullopt},
        {notice("task_assigned", "task", QString()), false, std::nullopt},
        {notice("expense_submitted", "expense", "e1"), true, QString("/expenses/pay")},
        {notice("expense_submitted", "expense", "e1"), false, QString("/expenses")},
        {notice("expense_paid", "expense", "e1"), true, QString("/expenses")},
        {notice("join_requested", "join_request", "j1"), true, QString("/people")},
        {notice("daily_summary", "summary", "x"), false, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(noticeTarget(c.n, c.owner), c.route)
            << c.n.type.toStdString() << " " << c.n.targetId.value_or("-").toStdString();
}

// Shows one person's inbox against the demo server. A test acts on the rows and then compares
// three records: the routes pushed on the fake navigation, the requests logged by the server and
// the client's change ticks. InboxCardTest builds on the same helpers for the card in the wide
// frame.
class InboxTest : public TaskScreenFixture {
protected:
    // Handed around by unique_ptr, so nav stays at the address that Navigation::attach was given.
    // The screen belongs to the window, and the QPointer turns null when the window takes it away.
    struct Shown {
        std::unique_ptr<QWidget> window;
        QPointer<InboxScreen> screen;
        FakeNavigation nav;
    };
    std::unique_ptr<Shown> show(Person &p, QSize size = {390, 844}, bool dark = false) {
        auto s = std::make_unique<Shown>();
        s->window = std::make_unique<QWidget>();
        testing_support::showsClient(s->window.get(), *p.c);
        setThemeScope(s->window.get(), dark);
        auto *lay = new QVBoxLayout(s->window.get());
        lay->setContentsMargins(0, 0, 0, 0);
        s->screen = new InboxScreen(*p.c);
        // From a width of 900 the inbox is put in a slide-over page above an empty one, and below
        // that it fills the window. In these tests 1280 gives the first and 390 the second.
        if (size.width() >= 900) {
            auto *page = new QWidget;
            page->setAutoFillBackground(true);
            lay->addWidget(page);
            auto *scope = new PaneScope(PaneKind::slide);
            scope->setContent(s->screen);
            // The window gets its size and is shown before the slide-over page is made, so that
            // page opens over a window already laid out.
            s->window->resize(size);
            s->window->show();
            settle();
            (new SlideOverPage(scope, {}, s->window.get()))->show();
        } else {
            lay->addWidget(s->screen);
            s->window->resize(size);
        }
        Navigation::attach(s->window.get(), &s->nav);
        s->window->show();
        settle();
        // The row lookups in the tests need a loaded list. This is an EXPECT because the function
        // returns a value, which a gtest ASSERT does not allow.
        EXPECT_TRUE(waitUntil([&] { return s->screen->rows()->loaded()->showing() == Loaded::Showing::data; }));
        return s;
    }
    // Rows carry the id of their notice in their object name. The result is null while no such row
    // exists, which tests use to wait for one to appear.
    ZdRow *rowOf(QWidget *w, const QString &id) { return w->findChild<ZdRow *>("notice:" + id); }
    // Picks the newest unread notice that leads to a task, since other kinds may have no route or
    // a shared one. An empty string means that the person has none.
    QString unreadTask(const QString &who) {
        return server->db()
            .scalar("SELECT id FROM notifications WHERE user_id = ? AND is_read = 0 AND target_type = 'task'"
                    " AND target_id IS NOT NULL ORDER BY created_at DESC",
                    {userId(who)})
            .toString();
    }
    const QString readPath = "/me/notifications/read/";
};

TEST_F(InboxTest, OpeningAnUnreadNoticeMarksItOnceAndOpensItsTask) {
    Person &asha = as("asha");
    auto shown = show(asha);
    const QString id = unreadTask("asha");
    ASSERT_FALSE(id.isEmpty());
    const QString target = server->db().scalar("SELECT target_id FROM notifications WHERE id = ?", {id}).toString();
    ZdRow *row = rowOf(shown->screen, id);
    ASSERT_NE(row, nullptr);
    // The tick is read before the click. Later it only has to be greater, so the test does not
    // depend on how many changes came before.
    const quint64 inbox = asha.c->changeTicks().value("inbox");
    // Holding back the answer makes the second click fall while the first mark is still running.
    // Without the delay the first could be finished by then, and the double press would not be
    // tested.
    server->faults().delayNext("POST", readPath, 300);
    row->click();
    row->click();
    ASSERT_TRUE(waitUntil([&] { return !shown->nav.pushed.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return asha.c->changeTicks().value("inbox") > inbox; }));
    EXPECT_EQ(shown->nav.pushed, QStringList{"/task/" + target});
    EXPECT_EQ(server->faults().count("POST", readPath), 1);
    // The body is compared as a whole, so it must hold this one id and nothing else.
    EXPECT_EQ(QJsonDocument::fromJson(server->faults().last("POST", readPath)->body).object(),
              (QJsonObject{{"ids", QJsonArray{id}}}));
    EXPECT_GT(asha.c->changeTicks().value("inbox"), inbox);
    // It moves to "Earlier"; opening it again sends nothing.
    ASSERT_TRUE(waitUntil([&] {
        // The row can be missing for a moment while the list is drawn again. The loop then does
        // not run, and the wait tries once more.
        ZdRow *r = rowOf(shown->screen, id);
        // The section the row stands in: the nearest parent with a section title.
        for (QWidget *w = r; w; w = w->parentWidget())
            if (SectionTitle *t = w->findChild<SectionTitle *>()) return shows(t, "Earlier");
        return false;
    }));
    // The row is looked up again because the one clicked before may have been replaced when the
    // notice moved.
    rowOf(shown->screen, id)->click();
    ASSERT_TRUE(waitUntil([&] { return shown->nav.pushed.size() == 2; }));
    // The count is still 1 although the task was opened twice, since a notice that is already read
    // needs no mark.
    EXPECT_EQ(server->faults().count("POST", readPath), 1);
}

TEST_F(InboxTest, ARefusedMarkIsSaidAndStillOpens) {
    Person &asha = as("asha");
    auto shown = show(asha);
    const QString id = unreadTask("asha");
    // Only the next mark is refused. The task must open all the same, and the message is looked
    // for after that, so it has to outlive the opening.
    server->faults().failNext("POST", readPath, 500);
    rowOf(shown->screen, id)->click();
    ASSERT_TRUE(waitUntil([&] { return !shown->nav.pushed.isEmpty(); }));
    ASSERT_NE(SnackBar::current(shown->screen), nullptr);
    EXPECT_EQ(SnackBar::current(shown->screen)->text(), "The server had a problem. Try again in a moment.");
}

TEST_F(InboxTest, MarkAllReadMarksOnlyMineAndPostsEvenWithNothingNew) {
    Person &asha = as("asha");
    auto shown = show(asha);
    // Counted before the press and compared afterwards, so a mark that reached other people's
    // notices would show as a smaller number.
    const int othersUnread =
        server->db().scalar("SELECT COUNT(*) FROM notifications WHERE user_id <> ? AND is_read = 0", {asha.id}).toInt();
    ZdButton *markAll = buttonIn(shown->screen, "Mark all read");
    ASSERT_NE(markAll, nullptr);
    markAll->click();
    ASSERT_TRUE(waitUntil([&] { return server->faults().count("POST", readPath) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !shows(shown->screen, "New \u00B7 1") && shows(shown->screen, "Earlier"); }));
    EXPECT_EQ(
        server->db().scalar("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND is_read = 0", {asha.id}).toInt(),
        0);
    EXPECT_EQ(
        server->db().scalar("SELECT COUNT(*) FROM notifications WHERE user_id <> ? AND is_read = 0", {asha.id}).toInt(),
        othersUnread);
    // Nothing is unread any more, but the press has to reach the server again, which makes the
    // count 2.
    markAll->click();
    ASSERT_TRUE(waitUntil([&] { return server->faults().count("POST", readPath) == 2; }));
    // Someone else's ids are ignored; a body without a list of ids is refused.
    const QString others =
        server->db().scalar("SELECT id FROM notifications WHERE user_id <> ? AND is_read = 0", {asha.id}).toString();
    // The request is accepted without an error, and only the notice in the database shows that it
    // had no effect.
    await(asha.c->apiProvider().post(readPath, QJsonObject{{"ids", QJsonArray{others}}}));
    EXPECT_EQ(server->db().scalar("SELECT is_read FROM notifications WHERE id = ?", {others}).toInt(), 0);
    EXPECT_THROW(await(asha.c->apiProvider().post(readPath, QJsonObject{{"ids", "x"}})), ApiError);
}

TEST_F(InboxTest, ANoticeOfSomeoneElsesActionComesInLive) {
    Person &kabir = as("kabir");
    Person &asha = as("asha");
    // Kabir's inbox is open before Asha writes, and the test does not reload it. The row can
    // therefore only appear because the open screen took in the change.
    auto shown = show(kabir);
    const QString task = taskId("Band the shutter edges");
    const auto before = server->db().scalar("SELECT COUNT(*) FROM notifications WHERE user_id = ?", {kabir.id}).toInt();
    await(asha.c->apiProvider().post("/tasks/" + task + "/comments/", QJsonObject{{"body", "Use the oak edging."}}));
    const QString id = server->db()
                           .scalar("SELECT id FROM notifications WHERE user_id = ? AND type = 'task_comment'"
                                   " ORDER BY created_at DESC",
                                   {kabir.id})
                           .toString();
    // Exactly one notice may come of one comment, so a second for the same person would fail here.
    ASSERT_EQ(server->db().scalar("SELECT COUNT(*) FROM notifications WHERE user_id = ?", {kabir.id}).toInt(),
              before + 1);
    ASSERT_TRUE(waitUntil([&] { return rowOf(shown->screen, id) != nullptr; }));
    EXPECT_TRUE(shows(shown->screen, "Use the oak edging."));
}

TEST_F(InboxTest, PullingTheTaskListDownOnThePhoneAnnouncesTasks) {
    Person &asha = as("asha");
    TaskListScreen *list = asha.openList(std::nullopt, std::nullopt, {390, 844});
    ASSERT_TRUE(waitUntil([&] { return list->loaded()->showing() == Loaded::Showing::data; }));
    // The scroll area gets its wheel events through its viewport, so the events are sent there and
    // not to the list.
    QWidget *viewport = list->findChild<PaneList *>()->scrollArea()->viewport();
    const quint64 before = asha.c->changeTicks().value("tasks");
    // A positive 120 is one notch of a wheel turned upwards. The list is already at its top, so
    // three of these act as pulling it down and have to raise the "tasks" tick.
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    ASSERT_TRUE(waitUntil([&] { return asha.c->changeTicks().value("tasks") > before; }));
}

// The wide frame's bell with its card, over the real router and frame.
class InboxCardTest : public InboxTest {
protected:
    // Members are destroyed from the last to the first, so the window with its view goes before
    // the router, and the router before the registry it was made from. Changing the order would
    // leave one of them pointing at something already gone.
    struct Framed {
        ScreenRegistry screens;
        std::unique_ptr<Router> router;
        std::unique_ptr<QWidget> window;
    };
    std::unique_ptr<Framed> frame(Person &p, bool dark = false) {
        auto f = std::make_unique<Framed>();
        registerHomeScreens(f->screens, *p.c);
        // The router may reach any route in the table, so each screen that was not registered gets
        // an empty widget. The real home screens are registered first, and the check with has()
        // keeps them from being replaced.
        for (const RouteDef &r : routes::table())
            if (!f->screens.has(r.screen)) f->screens.add(r.screen, [](const RouteMatch &) { return new QWidget; });
        f->router = std::make_unique<Router>(f->screens);
        f->router->followSession(p.c->sessionProvider());
        // The frames need services that use the router, so they can be installed only after it has
        // been made.
        installFrames(f->screens, clientWideServices(*p.c, *f->router));
        f->window = std::make_unique<QWidget>();
        testing_support::showsClient(f->window.get(), *p.c);
        setThemeScope(f->window.get(), dark);
        auto *lay = new QVBoxLayout(f->window.get());
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(new RouterView(*f->router, f->window.get()));
        f->window->resize(1280, 800);
        f->window->show();
        // The router starts once its view is in a shown window. The wait that follows asks for the
        // bell as well as the path, because openCard() uses the bell without checking it.
        f->router->start();
        EXPECT_TRUE(waitUntil([&] { return f->router->path() == QLatin1String("/home") && bell(*f); }));
        settle();
        return f;
    }
    // Takes the first bell that is visible, since hidden ones may be in the window too. It returns
    // null when there is none.
    InboxBell *bell(const Framed &f) const {
        for (InboxBell *b : f.window->findChildren<InboxBell *>())
            if (b->isVisible()) return b;
        return nullptr;
    }
    InboxCard *openCard(Framed &f) {
        bell(f)->click();
        // The card is read directly after the click, without a wait, so the bell has to open it
        // within the click itself.
        InboxCard *card = InboxCard::current(f.window.get());
        // A missing card is recorded here and returned as null, so each test asserts on the card
        // before using it.
        EXPECT_NE(card, nullptr);
        if (card) {
            EXPECT_TRUE(waitUntil([&] { return card->panel()->rows()->loaded()->showing() == Loaded::Showing::data; }));
        }
        settle();
        return card;
    }
};

TEST_F(InboxCardTest, TheBellOpensTheCardAtTheTopRightAndTheBarrierClosesIt) {
    Person &owner = as("owner");
    auto f = frame(owner);
    // The pointer turns null once the card has been destroyed, and that is what the tests wait for
    // as the sign that it closed.
    QPointer<InboxCard> card = openCard(*f);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->barrier()->accessibleName(), "Close the inbox");
    // The card object covers the whole window, so a press beside the visible panel lands on its
    // barrier. The panel itself is card->card().
    EXPECT_EQ(card->geometry(), f->window->rect());
    const QRect r = card->card()->geometry();
    EXPECT_EQ(r.width(), 420);
    EXPECT_EQ(r.top(), 60);
    // QRect::right() is the last pixel inside the rectangle, one less than left plus width. With a
    // margin of 24 the panel covers x from 836 to 1255, which is 420 pixels.
    EXPECT_EQ(r.right(), 1280 - 24 - 1);
    EXPECT_LE(r.bottom(), 800 - 24);
    EXPECT_GT(r.height(), 200);
    // A second tap while it is open opens no second card.
    bell(*f)->click();
    EXPECT_EQ(f->window->findChildren<InboxCard *>().size(), 1);
    card->barrier()->click();
    ASSERT_TRUE(waitUntil([&] { return card.isNull(); }));
    EXPECT_EQ(InboxCard::current(f->window.get()), nullptr);
    EXPECT_EQ(f->router->path(), "/home");

    // Escape closes it as well, with the keys where the card put them; then
    // they go back to the bell.
    bell(*f)->setFocus();
    card = openCard(*f);
    ASSERT_TRUE(card);
    // This asks the window for the widget that has its focus, which works even when the window is
    // not the active one on the computer.
    QWidget *focused = f->window->focusWidget();
    ASSERT_TRUE(focused && (focused == card || card->isAncestorOf(focused)));
    // The key is sent to the widget that has the focus and not to the card, so this also shows
    // that Escape reaches the card from there.
    QTest::keyClick(focused, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return card.isNull(); }));
    EXPECT_EQ(f->router->path(), "/home");
    EXPECT_EQ(f->window->focusWidget(), bell(*f));
}

TEST_F(InboxCardTest, ARowClosesTheCardThenOpensItsTarget) {
    Person &owner = as("owner");
    auto f = frame(owner);
    QPointer<InboxCard> card = openCard(*f);
    ASSERT_TRUE(card);
    const QString id = unreadTask("owner");
    ASSERT_FALSE(id.isEmpty());
    const QString target = server->db().scalar("SELECT target_id FROM notifications WHERE id = ?", {id}).toString();
    ZdRow *row = rowOf(card->panel(), id);
    ASSERT_NE(row, nullptr);
    row->click();
    // The card must be gone before the route is awaited. If it stayed open, it would lie over the
    // task that was opened.
    ASSERT_TRUE(waitUntil([&] { return card.isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return f->router->path() == routes::pathWith("/task/", target); }));
    EXPECT_EQ(server->faults().count("POST", readPath), 1);
}

TEST_F(InboxCardTest, ClosedWhileTheReadMarkRunsNothingOpens) {
    Person &owner = as("owner");
    auto f = frame(owner);
    QPointer<InboxCard> card = openCard(*f);
    ASSERT_TRUE(card);
    const QString id = unreadTask("owner");
    // The delay keeps the mark running while the barrier is pressed. Without it the task could
    // open before the card closes, and the case would not arise.
    server->faults().delayNext("POST", readPath, 300);
    const quint64 inbox = owner.c->changeTicks().value("inbox");
    rowOf(card->panel(), id)->click();
    card->barrier()->click();
    ASSERT_TRUE(waitUntil([&] { return card.isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return server->faults().count("POST", readPath) == 1; }));
    // The read mark answered (and announced the inbox): the opening has gone as far as it goes.
    ASSERT_TRUE(waitUntil([&] { return owner.c->changeTicks().value("inbox") > inbox; }));
    // A wrong opening would happen at about this time, so the page is allowed to settle before the
    // path is read. Reading it at once could pass too early.
    settle();
    EXPECT_EQ(f->router->path(), "/home");
}

TEST_F(InboxCardTest, Pictures) {
    Person &owner = as("owner");
    for (bool dark : {false, true}) {
        auto f = frame(owner, dark);
        QPointer<InboxCard> card = openCard(*f);
        ASSERT_NE(card, nullptr);
        // The data can arrive while the card is still moving in, so the picture waits for its
        // progress to reach 1. The pointer is checked in each round in case the card goes away
        // meanwhile.
        ASSERT_TRUE(waitUntil([&] { return card && card->progress() >= 1; }));
        testing_support::settleForPicture(f->window.get());
        EXPECT_TRUE(f->window->grab().save(outputPath(QString("inbox-card-%1.png").arg(dark ? "dark" : "light"))));
    }
}

TEST_F(InboxTest, Pictures) {
    Person &owner = as("owner");
    // Two themes and two sizes give four pictures, named like "inbox-phone-light". Each size goes
    // through its own branch of show(), so both ways of placing the inbox are pictured.
    for (bool dark : {false, true})
        for (const auto &[name, size] : {std::pair{"phone", QSize(390, 844)}, std::pair{"slide", QSize(1280, 800)}}) {
            auto shown = show(owner, size, dark);
            testing_support::settleForPicture(shown->window.get());
            EXPECT_TRUE(
                shown->window->grab().save(outputPath(QString("inbox-%1-%2.png").arg(name, dark ? "dark" : "light"))));
        }
}

} // namespace
