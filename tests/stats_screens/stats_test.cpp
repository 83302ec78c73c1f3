// The numbers screens and the money of all projects in a real router view
// against the stand-in's demo company: one's own numbers, the refusals an
// employee meets, the full-width split that follows the chosen person and the
// period, a late answer for an earlier period, the money tiles and taps, bad
// answers, and pictures of each screen.
#include "demo_company.h"

#include "core/api.h"
#include "core/api_error.h"
#include "core/container.h"
#include "core/format.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/answers.h"
#include "data/reader.h"
#include "screens/stats/all_money_screen.h"
#include "screens/stats/people_stats_screen.h"
#include "screens/stats/stats_screen.h"
#include "screens/stats/stats_screens.h"
#include "test_support.h"
#include "ui/kit/kit.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/router/router.h"
#include "ui/router/router_table.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"
#include "print_qstring.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QString kPassword = testing_support::demoPassword;
const QString kOwner = QStringLiteral("owner@demo.zandrel.test");
const QString kAsha = QStringLiteral("asha@demo.zandrel.test");
const QString kKabir = QStringLiteral("kabir@demo.zandrel.test");

// "from=…&to=…" of a period as the readers send it.
QString periodText(const QString &period) {
    const QVariantMap q = periodQuery(period);
    return q.value("from").toString() + "|" + q.value("to").toString();
}
// Gives a logged query the same "from|to" shape as periodText, so that the two can be compared as
// plain strings.
QString periodOfQuery(const QString &query) {
    const QUrlQuery q(query);
    return q.queryItemValue("from") + "|" + q.queryItemValue("to");
}

// Each test opens a signed-in client against the server that the base class provides, drives its
// router, and looks at the live widgets. The person owns the container and the window; c and w
// only point into it and are valid between open() and closeClient().
class StatsScreens : public DemoCompanyTest<> {
protected:
    void TearDown() override {
        // The client goes first, while everything the base class set up still stands.
        closeClient();
        DemoCompanyTest::TearDown();
    }

    void closeClient() {
        // The bare pointers are cleared along with their owner, so none is left pointing at a
        // deleted window or container.
        w = nullptr;
        c = nullptr;
        person.reset();
    }

    void open(const QString &email, QSize size, const QString &location, bool dark = false) {
        // A test may open more than once. The earlier client is closed first, so widgets and
        // pointers taken from it must not be used after this call.
        closeClient();
        person = signIn(email);
        c = person->c.get();
        // The window is built on the container, so signing in has to come first.
        person->w = std::make_unique<RoutedWindow>(*c, registerStatsScreens, size, location, dark);
        w = person->w.get();
    }

    void resize(QSize size) { w->resize(size); }

    template <typename T> T *find(const std::function<bool(T *)> &pick = {}) { return w->find<T>(pick); }
    // Takes only a screen whose figures are showing. A test that wants one still loading or in
    // error has to use find() directly.
    StatsScreen *statsScreen(const std::function<bool(StatsScreen *)> &pick = {}) {
        return find<StatsScreen>(
            [&](StatsScreen *s) { return s->loaded()->showing() == Loaded::Showing::data && (!pick || pick(s)); });
    }
    static bool shows(QWidget *in, const QString &text) {
        for (ZdText *t : in->findChildren<ZdText *>())
            if (t->text() == text && t->isVisibleTo(in)) return true;
        return false;
    }
    static ZdButton *button(QWidget *in, const QString &label) {
        for (ZdButton *b : in->findChildren<ZdButton *>())
            if (b->label() == label && b->isVisibleTo(in)) return b;
        return nullptr;
    }
    // Picks a period on the visible switch inside `in`.
    void pickPeriod(QWidget *in, int index) {
        // Several switches can exist at once, one for each layout, so the hidden ones are skipped.
        // A failed assertion here leaves only this helper, and the test itself runs on.
        Seg *seg = nullptr;
        for (Seg *s : in->findChildren<Seg *>())
            if (s->isVisibleTo(in)) seg = s;
        ASSERT_TRUE(seg);
        seg->segments().at(index)->click();
        settle();
    }
    // Needs an open client, since the id comes from its container.
    QString org() const { return c->orgIdProvider().value(); }

    void picture(const QString &name) {
        // Waits for the window to come to rest, so that the picture does not catch it halfway
        // through a change.
        settleForPicture(w->window.get());
        w->window->grab().save(testing_support::outputPath("stats-" + name + ".png"));
    }

    std::unique_ptr<DemoPerson> person;
    Container *c = nullptr;
    RoutedWindow *w = nullptr;
};

TEST_F(StatsScreens, AnEmployeeSeesOwnNumbersAndTheOwnersPagesRefusedInPlace) {
    open(kKabir, {390, 844}, "/stats/me");
    StatsScreen *me = statsScreen();
    ASSERT_TRUE(me);
    EXPECT_TRUE(me->isSelf());
    EXPECT_EQ(me->params().title, "My numbers");
    EXPECT_TRUE(shows(me, "My expenses"));
    EXPECT_TRUE(shows(me, "My projects")) << "Kabir has tasks in projects";

    const QString kabir = server->userId(kKabir);
    w->router->push("/stats/person/" + kabir);
    // The screen of /stats/me may still lie below the pushed one, so the id picks the right one.
    StatsScreen *own = statsScreen([&](StatsScreen *s) { return s->personId() == kabir; });
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->isSelf()) << "one's own id is oneself";
    EXPECT_EQ(own->params().title, "My numbers");
    EXPECT_TRUE(shows(own, "My expenses"));
    // count() goes by the beginning of the path, so zero here rules out both the list and any
    // single person's numbers.
    EXPECT_EQ(server->count("GET", "/orgs/" + org() + "/stats/people/"), 0) << "read through the own numbers";

    for (const QString &location : {QStringLiteral("/stats/people"), QStringLiteral("/money")}) {
        w->router->go(location);
        Loaded *refused = nullptr;
        // The screen is looked up again on each pass, because it may not be there yet, or not have
        // its phone layout. `refused` keeps the last find for the checks after the wait.
        ASSERT_TRUE(waitUntil([&] {
            auto *people = find<PeopleStatsScreen>();
            auto *money = location == "/money" ? find<MoneyScreen>() : nullptr;
            refused = location == "/money" ? (money ? money->phoneLoaded() : nullptr)
                                           : (people ? people->phoneLoaded() : nullptr);
            return refused && refused->showing() == Loaded::Showing::error;
        })) << location.toStdString();
        EXPECT_TRUE(button(refused, "Try again")) << location.toStdString();
        // On /stats/people there is no money screen to find, so this check is for the second
        // round.
        if (auto *money = find<MoneyScreen>()) {
            EXPECT_EQ(money->tiles(), nullptr) << "no summary, no tiles";
        }
    }
}

TEST_F(StatsScreens, AnotherPersonsTitleWaitsForTheirName) {
    const QString asha = server->userId(kAsha);
    open(kOwner, {390, 844}, "/stats/me");
    // Set before the push, so that the request meets the delay and the title can be seen while the
    // name is still unknown.
    server->delayNext("GET", "/orgs/" + c->orgIdProvider().value() + "/stats/people/" + asha + "/", 600);
    w->router->push("/stats/person/" + asha);
    // Looked up with find(), because statsScreen() would not accept a screen that is still
    // loading.
    auto *loading = find<StatsScreen>([&](StatsScreen *s) { return s->personId() == asha; });
    ASSERT_TRUE(loading);
    EXPECT_FALSE(loading->isSelf());
    EXPECT_EQ(loading->params().title, "Numbers");
    ASSERT_TRUE(statsScreen([&](StatsScreen *s) { return s->personId() == asha; }));
    // The pointer taken during loading is used again, so it is the same screen that changes its
    // title once the answer is in.
    EXPECT_EQ(loading->params().title, QString::fromUtf8("Asha’s numbers"));
    EXPECT_TRUE(shows(loading, "Expenses"));
    EXPECT_FALSE(shows(loading, "My expenses"));
    // A project row opens the project.
    const QList<ZdRow *> projects = loading->findChildren<ZdRow *>();
    ASSERT_FALSE(projects.isEmpty());
    projects.first()->click();
    ASSERT_TRUE(waitUntil([&] { return w->router->path().startsWith("/project/"); }));
    // "/project/" is nine characters long, so mid(9) leaves the id. Finding it in the database
    // shows that the row led to a real project.
    EXPECT_EQ(server->scalar("SELECT COUNT(*) FROM projects WHERE id = ?", {w->router->path().mid(9)}).toInt(), 1);
}

TEST_F(StatsScreens, FullWidthShowsTheChosenPersonBesideTheTableAndFollowsThePeriod) {
    open(kOwner, {1280, 800}, "/stats/people");
    // Both parts are asked for, since a screen without the split also has a table.
    auto *list = find<PeopleStatsScreen>([](PeopleStatsScreen *s) { return s->table() && s->splitView(); });
    ASSERT_TRUE(list);
    const QList<StatsRow> rows = list->rows();
    // The taps below go to the third row, so fewer than three people would leave nothing to tap.
    ASSERT_GE(rows.size(), 3);
    for (const StatsRow &r : rows) EXPECT_NE(r.user.id, server->userId(kOwner)) << "the owner is left out";
    // Neighbours may be equal, because people with the same count are allowed.
    for (int i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].tasksFinished, rows[i].tasksFinished);

    // The first row shows in the detail, as a pane without its own switch.
    const QString first = rows[0].user.id;
    ASSERT_TRUE(waitUntil([&] { return list->splitView()->detailKey() == first; }));
    StatsScreen *detail = statsScreen([&](StatsScreen *s) { return s->personId() == first; });
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->form(), Screen::Form::pane);
    EXPECT_FALSE(detail->periodSwitch()->isVisible());
    // Reads the selected state from the row widget itself, so the highlight is checked apart from
    // chosenId().
    auto selected = [&](int row) { return static_cast<ZdTappable *>(list->table()->rowWidget(row))->selectedState(); };
    EXPECT_TRUE(selected(0));

    // A tap on another row changes the detail without a push.
    const size_t depth = w->router->stack().size();
    const QString third = rows[2].user.id;
    static_cast<QAbstractButton *>(list->table()->rowWidget(2))->click();
    settle();
    ASSERT_TRUE(waitUntil([&] { return list->splitView()->detailKey() == third; }));
    EXPECT_EQ(list->chosenId(), third);
    EXPECT_EQ(w->router->stack().size(), depth);
    EXPECT_EQ(w->router->path(), "/stats/people");
    EXPECT_TRUE(selected(2));
    EXPECT_FALSE(selected(0));

    // Another period: the list and the detail both ask for its days, once each.
    // The chosen person's numbers of this month are in first, so that their
    // request cannot reach the log after it was cleared. The pane keeps its
    // screen while the list comes: one that went and came back would ask again.
    QPointer<StatsScreen> shown = statsScreen([&](StatsScreen *s) { return s->personId() == third; });
    ASSERT_TRUE(shown);
    server->clearLog();
    pickPeriod(list, 1);
    const QString people = "/orgs/" + org() + "/stats/people/";
    ASSERT_TRUE(waitUntil([&] {
        // A dropped screen also ends the wait. The assertion below then fails with its own message
        // instead of this one running out of time.
        return list->period() == "last_month" && list->figures()->value() &&
               (!shown || (shown->loaded()->showing() == Loaded::Showing::data && shown->period() == "last_month"));
    }));
    settle();
    ASSERT_TRUE(shown) << "the pane's screen was dropped while the list came";
    EXPECT_EQ(list->splitView()->detailKey(), third) << "the chosen person stays";
    EXPECT_EQ(statsScreen([&](StatsScreen *s) { return s->personId() == third; }), shown.data());
    // queries() matches whole paths, so the list's request and the person's, whose path begins the
    // same way, are counted apart.
    ASSERT_EQ(server->queries("GET", people).size(), 1);
    ASSERT_EQ(server->queries("GET", people + third + "/").size(), 1);
    EXPECT_EQ(periodOfQuery(server->queries("GET", people).first()), periodText("last_month"));
    EXPECT_EQ(periodOfQuery(server->queries("GET", people + third + "/").first()), periodText("last_month"));

    // The chosen person gone from the next period: the first row's person instead.
    server->run("DELETE FROM memberships WHERE user_id = ?", {third});
    pickPeriod(list, 2);
    ASSERT_TRUE(waitUntil([&] {
        // The rows must belong to the new period before the detail is compared with the first of
        // them. value(0) gives an empty row when the list is empty, where an index would stop the
        // test.
        return list->figures()->value() && list->period() == "three_months" &&
               list->splitView()->detailKey() == list->rows().value(0).user.id;
    }));
    for (const StatsRow &r : list->rows()) EXPECT_NE(r.user.id, third);
}

// The owner alone: the detail's note reads in full, wrapped over the lines it
// needs at the note's own width.
TEST_F(StatsScreens, AtFullWidthTheNobodyNoteWrapsInFull) {
    // Done before the client opens, so the first answer already has nobody but the owner, whom the
    // list leaves out.
    server->run("DELETE FROM memberships WHERE user_id != ?", {server->userId(kOwner)});
    for (const QSize size : {QSize(1280, 800), QSize(1400, 900)}) {
        SCOPED_TRACE(size.width());
        open(kOwner, size, "/stats/people");
        auto *list = find<PeopleStatsScreen>([](PeopleStatsScreen *s) { return s->splitView() != nullptr; });
        ASSERT_TRUE(list);
        ZdText *note = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Settling can redraw the split view, so the note is looked for afresh on each pass
            // and no pointer from an earlier one is kept.
            settle();
            note = nullptr;
            for (ZdText *t : list->splitView()->findChildren<ZdText *>())
                if (t->text() == "Choose a person on the left to see their numbers." && t->isVisible()) note = t;
            return note != nullptr;
        }));
        settle();
        // heightForWidth is the height the wrapped text needs at its present width. A lower note
        // would have lines cut off.
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
        // The upper limit holds at both window sizes, so the note must not stretch with the
        // detail.
        EXPECT_LE(note->width(), NothingOpen::noteWidth);
    }
}

TEST_F(StatsScreens, BelowFullWidthATapPushesTheSlideOver) {
    open(kOwner, {1000, 800}, "/stats/people");
    auto *list = find<PeopleStatsScreen>([](PeopleStatsScreen *s) { return s->table() != nullptr; });
    ASSERT_TRUE(list);
    // At 1000 wide there is a table but no detail beside it, so no person counts as chosen and a
    // tap has to go somewhere else.
    EXPECT_FALSE(list->splitView());
    EXPECT_EQ(list->chosenId(), std::nullopt);
    // The id is read before the tap, so the path can be compared with the row that was meant.
    const QString id = list->rows().value(1).user.id;
    static_cast<QAbstractButton *>(list->table()->rowWidget(1))->click();
    ASSERT_TRUE(waitUntil([&] { return w->router->path() == "/stats/person/" + id; }));
    StatsScreen *slide = statsScreen([&](StatsScreen *s) { return s->personId() == id; });
    ASSERT_TRUE(slide);
    // The same screen class serves as pane and as slide-over. Here it has to bring its own period
    // switch, which the pane hides.
    EXPECT_EQ(slide->form(), Screen::Form::slide);
    EXPECT_TRUE(slide->periodSwitch()->isVisible());
    // The period is one value for both while both are shown.
    pickPeriod(slide, 1);
    EXPECT_EQ(slide->period(), "last_month");
    // The list below the slide-over changes as well, although the switch was pressed only on the
    // slide-over.
    EXPECT_EQ(list->period(), "last_month");
}

// The pressed period button goes with the redraw; the keys stay with the
// slide-over, so Escape still closes it.
TEST_F(StatsScreens, EscapeClosesAPersonsNumbersAfterAPeriodButton) {
    open(kOwner, {1000, 800}, "/stats/people");
    auto *list = find<PeopleStatsScreen>([](PeopleStatsScreen *s) { return s->table() != nullptr; });
    ASSERT_TRUE(list);
    const QString id = list->rows().value(1).user.id;
    static_cast<QAbstractButton *>(list->table()->rowWidget(1))->click();
    ASSERT_TRUE(waitUntil([&] { return w->router->path() == "/stats/person/" + id; }));
    StatsScreen *slide = statsScreen([&](StatsScreen *s) { return s->personId() == id; });
    ASSERT_TRUE(slide);
    // focusWidget() gives nothing unless a window of the application is active, so the window is
    // made active before the keys are tried.
    QApplication::setActiveWindow(w->window.get());
    settle();
    Seg *seg = nullptr;
    for (Seg *s : slide->findChildren<Seg *>())
        if (s->isVisibleTo(slide)) seg = s;
    ASSERT_TRUE(seg);
    // Sends mouse events instead of calling click(), because a call to click() does not move the
    // focus the way a press with the mouse can.
    QTest::mouseClick(seg->segments().at(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil(
        [&] { return slide->period() == "last_month" && slide->loaded()->showing() == Loaded::Showing::data; }));
    settle();
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "something keeps the keys";
    // The key goes to whichever widget has the focus, as from a keyboard. Sending it to the
    // slide-over directly would pass even if the focus had been lost.
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return w->router->path() == "/stats/people"; }));
}

TEST_F(StatsScreens, ALateAnswerForAnEarlierPeriodChangesNothing) {
    // Starts on another page, because the path to delay needs the organisation's id, which is
    // known only once a client is open.
    open(kOwner, {390, 844}, "/stats/me");
    const QString people = "/orgs/" + org() + "/stats/people/";
    // Only the next request is held back, which is the one for this month. The request for last
    // month then overtakes it.
    server->delayNext("GET", people, 900);
    w->router->go("/stats/people");
    auto *list = find<PeopleStatsScreen>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->period(), "this_month") << "a new visit starts at this month";
    // Held here too, so that the test sees when the late answer is in.
    auto thisMonth = peopleStatsProvider(*c, "this_month");
    // Being the same reader as the list's, its value tells when the delayed answer has come in.
    ASSERT_EQ(thisMonth, list->figures());
    pickPeriod(list, 1);
    const QVariantMap last = periodQuery("last_month");
    const QString days = fmt::day(last.value("from").toDate()) + " to " + fmt::day(last.value("to").toDate());
    ASSERT_TRUE(waitUntil([&] { return list->phoneLoaded()->showing() == Loaded::Showing::data; }));
    EXPECT_TRUE(shows(list, days));
    // The widget itself is remembered. A redraw with the same texts would still be noticed, since
    // it would put another widget in its place.
    QWidget *shown = list->phoneLoaded()->content();
    // The this-month answer comes in after (held back 900 ms) and changes nothing.
    ASSERT_TRUE(waitUntil([&] { return thisMonth->value().has_value(); }));
    settle();
    EXPECT_EQ(list->period(), "last_month");
    EXPECT_EQ(list->phoneLoaded()->content(), shown) << "nothing was drawn again";
    EXPECT_TRUE(shows(list, days));
    // One request for each period. A third would mean that the late answer had set off another
    // read.
    EXPECT_EQ(server->queries("GET", people).size(), 2);
}

TEST_F(StatsScreens, ThePeriodStartsAgainOnceNoNumbersScreenIsShown) {
    open(kOwner, {390, 844}, "/stats/me");
    StatsScreen *me = statsScreen();
    ASSERT_TRUE(me);
    pickPeriod(me, 2);
    EXPECT_EQ(me->period(), "three_months");
    // Becomes null once the screen is deleted, which is what the wait below looks for. Going back
    // sooner could find the period still held by the old screen.
    QPointer<StatsScreen> left(me);
    w->router->go("/money");
    ASSERT_TRUE(find<MoneyScreen>());
    ASSERT_TRUE(waitUntil([&] { return !left; }));
    settle();
    w->router->go("/stats/me");
    me = statsScreen();
    // `me` is looked up again, because the earlier pointer belongs to a screen that no longer
    // exists.
    ASSERT_TRUE(me);
    EXPECT_EQ(me->period(), "this_month");
}

// The next period's reader has come as far as the one before (one answer
// each), so only its being another reader says that the view is out of date.
TEST_F(StatsScreens, ASwappedPeriodsFiguresShowOnTheirOwnReader) {
    open(kOwner, {390, 844}, "/stats/me");
    StatsScreen *me = statsScreen();
    ASSERT_TRUE(me);
    // Only the number is kept, since me->figures() gives another reader once the period changes.
    const quint64 before = me->figures()->version();
    const QString path = "/orgs/" + org() + "/stats/me/";
    // A true answer with one figure changed stays readable in every other field. It has to be
    // fetched before the answer is planted, or this request would use the planted one up.
    QJsonObject last = testing_support::await(c->apiProvider().get(path, periodQuery("last_month"))).toObject();
    last["tasks_finished"] = 977;
    // With status 200 the planted answer is no failure but a normal one with chosen contents.
    server->failNext("GET", path, 200, QJsonDocument(last).toJson());
    pickPeriod(me, 1);
    ASSERT_TRUE(waitUntil([&] { return me->figures()->value() && me->loaded()->showing() == Loaded::Showing::data; }));
    // Equal versions are the condition this test depends on. If they differed, a view that
    // compares versions alone would also redraw, and the check below would prove nothing.
    EXPECT_EQ(me->figures()->version(), before) << "as far as the reader before";
    EXPECT_TRUE(shows(me->loaded(), "977"));
}

TEST_F(StatsScreens, MoneyShowsTwoTilesOnPhonesThreeWideAndOpensTheProjectsMoneyTab) {
    open(kOwner, {390, 844}, "/money");
    // The tiles and the list are waited for separately, because the tiles depend on the summary
    // and can be missing while the list is there.
    auto *money = find<MoneyScreen>(
        [](MoneyScreen *m) { return m->tiles() && m->phoneLoaded()->showing() == Loaded::Showing::data; });
    ASSERT_TRUE(money);
    EXPECT_EQ(money->tiles()->findChildren<TileBox *>().size(), 2);
    QList<ZdCard *> cards;
    for (ZdCard *card : money->findChildren<ZdCard *>())
        if (card->objectName() == "moneyCard" && card->isVisibleTo(money)) cards << card;
    ASSERT_FALSE(cards.isEmpty());
    const QString first =
        server->scalar("SELECT id FROM projects WHERE kind = 'project' ORDER BY created_at DESC").toString();
    cards.first()->click();
    ASSERT_TRUE(waitUntil([&] { return w->router->location() == "/project/" + first + "?tab=money"; }));

    w->router->go("/money");
    // The same window grows, so the screen has to change from cards to a table, and from two tiles
    // to three, without being opened again.
    resize({1280, 800});
    money = find<MoneyScreen>([](MoneyScreen *m) { return m->table() && m->tiles(); });
    ASSERT_TRUE(money);
    EXPECT_EQ(money->tiles()->findChildren<TileBox *>().size(), 3);
    ASSERT_GE(money->table()->rowCount(), 1);
    static_cast<QAbstractButton *>(money->table()->rowWidget(0))->click();
    ASSERT_TRUE(waitUntil([&] { return w->router->location() == "/project/" + first + "?tab=money"; }));
}

TEST_F(StatsScreens, BadAnswersShowInPlaceAndTryAgainAsksOnlyForThatReader) {
    open(kOwner, {1280, 800}, "/stats/people");
    // Waits for rows as well, because the second person's id is read from them straight after.
    auto *list = find<PeopleStatsScreen>([](PeopleStatsScreen *s) { return s->splitView() && !s->rows().isEmpty(); });
    ASSERT_TRUE(list);
    const QString people = "/orgs/" + org() + "/stats/people/";
    const QString second = list->rows().value(1).user.id;
    // Figures without the person.
    server->failNext("GET", people + second + "/", 200,
                     R"({"tasks_finished": 1, "on_time": 1, "late": 0, "sent_back": 0, "open_now": 0, "overdue_now": 0,
                         "on_hold_now": 0, "waiting_approval_now": 0, "expenses_claimed": "0.00", "expenses_paid": "0.00",
                         "expenses_waiting": "0.00", "projects": [], "date_from": "2026-01-01", "date_to": "2026-01-02"})");
    // The first row's person fills the detail at the start, so the second person's numbers are
    // first asked for by this tap and meet the planted answer.
    static_cast<QAbstractButton *>(list->table()->rowWidget(1))->click();
    auto *detail = find<StatsScreen>(
        [&](StatsScreen *s) { return s->personId() == second && s->loaded()->showing() == Loaded::Showing::error; });
    ASSERT_TRUE(detail);
    EXPECT_TRUE(shows(detail, "Something went wrong on this screen."));
    // The name comes with the figures, so an answer that cannot be read leaves the title without
    // one.
    EXPECT_EQ(detail->params().title, "Numbers");
    // Clears away the failed request, so that the counts below cover only what the button sets
    // off.
    server->clearLog();
    ZdButton *again = button(detail, "Try again");
    ASSERT_TRUE(again);
    // The bad answer was planted for a single request, so this one reaches the real figures.
    again->click();
    ASSERT_TRUE(statsScreen([&](StatsScreen *s) { return s->personId() == second; }));
    EXPECT_EQ(server->queries("GET", people + second + "/").size(), 1);
    EXPECT_EQ(server->queries("GET", people).size(), 0) << "the list is not asked again";
    // The error in the detail must leave the table beside it complete.
    EXPECT_EQ(list->table()->rowCount(), list->rows().size());

    // An amount sent as a number cannot be read.
    server->failNext("GET", "/orgs/" + org() + "/finance/", 200,
                     R"({"count": 1, "next": null, "previous": null, "results": [{"project": {"id": "p1", "name": "X",
                         "client": "", "color": "", "status": "active"}, "po_state": "waiting", "po_not_needed": false,
                         "po_number": "", "po_value": 1200.5, "po_date": null, "received": "0.00", "expected": "0.00",
                         "outstanding": "0.00", "overdue_amount": "0.00", "next_due_date": null, "spent": "0.00",
                         "committed": "0.00", "expenses": "0.00", "expenses_waiting": "0.00", "margin": "0.00",
                         "payment_status": "no_order"}]})",
                     2); // the summary's path begins the same way

    w->router->go("/money");
    // po_value came as a bare 1200.5 where the other amounts are quoted text. One such field is
    // enough to put the whole list in error, not just its row. wideLoaded() may be null until the
    // wide layout is there.
    auto *money = find<MoneyScreen>(
        [](MoneyScreen *m) { return m->wideLoaded() && m->wideLoaded()->showing() == Loaded::Showing::error; });
    ASSERT_TRUE(money);
    EXPECT_TRUE(shows(money, "Something went wrong on this screen."));
}

// The stand-in's numbers reads: the period's days checked as fields, the
// owner among everyone's rows, and a job from tasks alone told apart.
TEST_F(StatsScreens, TheNumbersReadsCheckTheirDays) {
    open(kOwner, {390, 844}, "/stats/me");
    Api &api = c->apiProvider();
    const QString me = "/orgs/" + org() + "/stats/me/";
    struct Case {
        QVariantMap query;
        const char *field, *message;
    };
    // "2024-5-31" lacks a zero and "2024-02-30" has the right shape but is no real day; both get
    // the same message. A start after the end is reported on "from". Its message is left open with
    // a null pointer, so only the field is checked there.
    const Case cases[] = {
        {{{"from", "2024-5-31"}}, "from", "Use a date like 2024-05-31."},
        {{{"to", "yesterday"}}, "to", "Use a date like 2024-05-31."},
        {{{"from", "2024-02-30"}}, "from", "Use a date like 2024-05-31."},
        {{{"from", "2024-06-02"}, {"to", "2024-06-01"}}, "from", nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.query.value(k.field).toString().toStdString());
        // A refusal arrives as an exception out of await. Without the failure recorded after the
        // call, an accepted date would pass unnoticed.
        try {
            testing_support::await(api.get(me, k.query));
            ADD_FAILURE() << "accepted";
        } catch (const ApiError &e) {
            EXPECT_EQ(e.status, 400);
            // Stops here when the field has no message, because the next check reads through the
            // optional.
            ASSERT_TRUE(e.field(k.field).has_value());
            if (k.message) {
                EXPECT_EQ(*e.field(k.field), QString::fromUtf8(k.message));
            }
        }
    }
    const QJsonObject fine = testing_support::await(api.get(me, periodQuery("last_month"))).toObject();
    // The answer names the days it was worked out for, so they can be held against the ones that
    // were asked for.
    EXPECT_EQ(fine.value("date_from").toString() + "|" + fine.value("date_to").toString(), periodText("last_month"));

    const QJsonObject everyone =
        testing_support::await(api.get("/orgs/" + org() + "/stats/people/", periodQuery("three_months"))).toObject();
    QStringList ids, jobs;
    for (const QJsonValue &row : everyone.value("people").toArray()) {
        ids << row["user"]["id"].toString();
        for (const QJsonValue &p : row["projects"].toArray()) jobs << p["job"].toString();
    }
    EXPECT_TRUE(ids.contains(server->userId(kOwner))) << "the client leaves the owner out, not the server";
    EXPECT_TRUE(ids.contains(server->userId("tara@demo.zandrel.test")));
    // At least one person must have a project through tasks alone; otherwise the check of the
    // allowed jobs below would never meet that case.
    EXPECT_TRUE(jobs.contains("tasks"));
    for (const QString &j : jobs)
        EXPECT_TRUE(QStringList({"manager", "helper", "checker", "tasks"}).contains(j)) << j.toStdString();
}

// The pictures are saved, not compared with earlier ones. What can fail here are the waits before
// them, each of which asks for the layout the picture is meant to show.
TEST_F(StatsScreens, Pictures) {
    const QString asha = server->userId(kAsha);
    for (const bool dark : {false, true}) {
        const QString theme = dark ? "dark" : "light";
        open(kAsha, {390, 844}, "/stats/me", dark);
        ASSERT_TRUE(statsScreen());
        picture("me-phone-" + theme);
        // Resizing keeps the client and its screen. The check for the wide form makes sure that
        // the new layout has taken over before the picture.
        resize({1280, 800});
        ASSERT_TRUE(statsScreen([](StatsScreen *s) { return s->form() == Screen::Form::widePage; }));
        picture("me-wide-" + theme);

        open(kOwner, {390, 844}, "/stats/people", dark);
        ASSERT_TRUE(find<PeopleStatsScreen>(
            [](PeopleStatsScreen *s) { return s->phoneLoaded()->showing() == Loaded::Showing::data; }));
        picture("people-phone-" + theme);
        w->router->push("/stats/person/" + asha);
        ASSERT_TRUE(statsScreen([&](StatsScreen *s) { return s->personId() == asha; }));
        picture("person-slide-phone-" + theme);
        // Back to the list first, so that the slide-over is gone before the window changes its
        // size.
        w->router->go("/stats/people");
        resize({1000, 800});
        ASSERT_TRUE(find<PeopleStatsScreen>([](PeopleStatsScreen *s) { return s->table() != nullptr; }));
        picture("people-1000-" + theme);
        w->router->push("/stats/person/" + asha);
        ASSERT_TRUE(
            statsScreen([&](StatsScreen *s) { return s->personId() == asha && s->form() == Screen::Form::slide; }));
        picture("person-slide-1000-" + theme);
        w->router->go("/stats/people");
        resize({1280, 800});
        auto *split = find<PeopleStatsScreen>([](PeopleStatsScreen *s) { return s->splitView() && s->table(); });
        ASSERT_TRUE(split);
        // The split can stand before the chosen person's numbers are in, so the pane's data is
        // waited for as well.
        ASSERT_TRUE(statsScreen([](StatsScreen *s) { return s->form() == Screen::Form::pane; }));
        picture("people-1280-" + theme);

        w->router->go("/money");
        ASSERT_TRUE(find<MoneyScreen>([](MoneyScreen *m) { return m->table() && m->tiles(); }));
        picture("money-wide-" + theme);
        resize({390, 844});
        // The wide layout was shown just before, so the phone list's own state is asked for and
        // not only the tiles.
        ASSERT_TRUE(find<MoneyScreen>(
            [](MoneyScreen *m) { return m->tiles() && m->phoneLoaded()->showing() == Loaded::Showing::data; }));
        picture("money-phone-" + theme);
    }
}

} // namespace
