// The chat screens against the in-process demo stand-in: the room list, one
// room's pane with sending, files, live changes and older pages, the wide
// split, the rules of rows and files, and pictures.
#include "core/api.h"
#include "core/container.h"
#include "core/file_picker.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/chat_controller.h"
#include "data/reader.h"
#include "data/readers.h"
#include "screens/chat/chat_rules.h"
#include "screens/chat/chat_pane.h"
#include "screens/chat/chat_parts.h"
#include "screens/chat/chat_rooms_screen.h"
#include "screens/chat/chat_screens.h"
#include "screen_testing.h"
#include "screens/chat/room_info.h"
#include "demo_company.h"
#include "standin.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/loaded.h"
#include "ui/kit/row.h"
#include "ui/kit/text.h"
#include "ui/kit/toast.h"
#include "ui/platform/desktop_file_opener.h"
#include "ui/rows/status.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/screen_scope.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::outputPath;
using testing_support::waitUntil;

namespace {
// Answers at once in place of a dialog: chooseFile gives the path the test has set, or nullopt
// when it is empty, which stands for a picker the person cancelled. Set the path before the send
// that asks for a file.
class PickedFile : public FilePicker {
public:
    QString path;
    QCoro::Task<std::optional<QString>> chooseFile(QStringList) override {
        if (path.isEmpty()) co_return std::nullopt;
        co_return path;
    }
};

// Opens nothing and only records: go and push both append to the one list, so a test reads from it
// where a click wanted to lead. The other answers are constants that say every widget's route is
// still on the stack and is not the first one.
class Pushes : public Navigation {
public:
    quint64 routeOf(const QWidget *) const override { return 7; }
    bool isOnStack(quint64) const override { return true; }
    bool isFirstRoute(quint64) const override { return false; }
    bool canPop() const override { return true; }
    void close(quint64) override {}
    void go(const QString &location) override { pushed.append(location); }
    void push(const QString &location) override { pushed.append(location); }
    QStringList pushed;
};

// The window is given the address of nav, so a Person must stay where it is in memory while its
// window lives. The picker is filled in by ChatScreens::as, not here.
struct Person : testing_support::DemoPerson {
    std::shared_ptr<PickedFile> picker;
    Pushes nav;

    // Puts the widget in a fresh window of the given size. The old window is destroyed with
    // everything in it, so pointers from an earlier show of the same person dangle afterwards. The
    // new widget is built by the caller before that, while the old screen is still alive.
    template <typename W> W *show(W *widget, QSize size, bool dark = false) {
        window = std::make_unique<QWidget>();
        // Client and theme go on the window before the widget joins it, so both are in place when
        // the widget is first laid out and shown.
        testing_support::showsClient(window.get(), *c);
        setThemeScope(window.get(), dark);
        auto *lay = new QVBoxLayout(window.get());
        lay->setContentsMargins(0, 0, 0, 0);
        // The layout makes the window the widget's parent, so from here the window owns it and the
        // test must not delete it.
        lay->addWidget(widget);
        window->resize(size);
        Navigation::attach(window.get(), &nav);
        window->show();
        // Qt gives keyboard focus only to the active window, and in a test nobody clicks one to
        // make it active.
        QApplication::setActiveWindow(window.get());
        settle();
        return widget;
    }
    // Handling one event can queue the next, such as a resize after a layout request, hence
    // several rounds. It does not wait for the server: anything that depends on an answer or on
    // live news needs waitUntil.
    static void settle() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
};

class ChatScreens : public testing_support::DemoCompanyTest<Person> {
protected:
    // The id is looked up by name on each call, so the paths built from it depend on the demo data
    // holding a company of this name.
    QString orgId() { return server->db().scalar("SELECT id FROM orgs WHERE name = 'Demo Interiors'").toString(); }

    // The person's client, whose file picker chooses what the test put in `picker->path`.
    Person &as(const QString &name) {
        // A second call for the same name returns the same person with client, window and picker,
        // so a test can ask again without signing in twice.
        if (auto it = people.find(testing_support::demoEmail(name)); it != people.end()) return *it->second;
        // One picker with two holders: the client asks it for files, and the Person keeps it so
        // that a test can change the path between two sends.
        auto picked = std::make_shared<PickedFile>();
        Person &p = DemoCompanyTest::as(name, {.filePicker = picked});
        p.picker = picked;
        return p;
    }

    // Waits for the pane's first page to be on screen. It returns false when the time runs out,
    // for example when the pane shows its error instead, so callers assert on it.
    static bool listed(ChatPane *pane) {
        return waitUntil([&] { return pane->showing() == QLatin1String("list"); });
    }
    // Counts the message bodies equal to the whole text, not those containing it. After an edit
    // from "Live one" to "Live one, edited" the count for "Live one" is therefore 0.
    static int countOf(ChatPane *pane, const QString &body) {
        int n = 0;
        for (const ZdText *t : pane->findChildren<ZdText *>(QStringLiteral("body")))
            if (t->text() == body) ++n;
        return n;
    }
    static void type(ChatPane *pane, const QString &text) { pane->input()->setPlainText(text); }
    // Hands the key straight to the input, whatever has the focus. sendEvent returns once the key
    // is handled, so several calls in a row all happen before the event loop can deliver an answer
    // from the server.
    static void pressEnter(ChatPane *pane) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(pane->input(), &press);
    }
    // The number covers the requests counted so far, not those of one step, so tests take it
    // beforehand and compare the difference.
    int posts(const QString &room = QStringLiteral("org")) {
        return server->faults().count("POST", "/orgs/" + orgId() + "/chat/messages/");
        Q_UNUSED(room);
    }
    // Saves the window as a PNG in the output folder. ASSERT_FALSE leaves only this function: an
    // empty picture fails the test, but the caller goes on with its next picture.
    void save(Person &p, const QString &name) {
        testing_support::settleForPicture(p.window.get());
        const QImage img = p.window->grab().toImage();
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(outputPath(name + ".png"))) << name.toStdString();
    }
};

struct TestText {
    // Gathers the texts that are not hidden inside the window, in the order of the widget tree.
    // The role check in the room facts test relies on that order, so sorting here would defeat it.
    static QStringList shown(const QWidget *root) {
        QStringList out;
        for (const ZdText *t : root->findChildren<ZdText *>())
            if (t->isVisibleTo(root->window())) out << t->text();
        return out;
    }
};

// The row shown now (the phone list and the wide list both exist).
ZdRow *shownRow(const QWidget *root, const QString &key) {
    // A row's object name is "room:" and the room's key, so the company room is "room:org". Both
    // lists can hold a row of that name, which is why the first match alone is not enough.
    for (ZdRow *row : root->findChildren<ZdRow *>(QStringLiteral("room:") + key))
        if (row->isVisibleTo(root->window())) return row;
    return nullptr;
}

// Gives a copy of the room as the client's list holds it now. It is nullopt while the list has no
// value and when no room has the key, so a caller that polls checks for a value before reading the
// unread count.
std::optional<ChatRoom> roomIn(Container &c, const QString &key) {
    auto rooms = chatRoomsProvider(c);
    if (!rooms->value()) return std::nullopt;
    for (const ChatRoom &r : *rooms->value())
        if (roomKey(r) == key) return r;
    return std::nullopt;
}

TEST_F(ChatScreens, PhoneListOpensTheRoomAndSendingPostsOnceAndClearsTheUnreadCount) {
    Person &owner = as("owner");
    auto *rooms = owner.show(new ChatRoomsScreen(*owner.c), {390, 844});
    ASSERT_TRUE(waitUntil([&] { return rooms->phoneList()->showing() == Loaded::Showing::data; }));
    ZdRow *company = shownRow(rooms, "org");
    ASSERT_TRUE(company);
    // The demo data must leave something unread here, or the check for 0 further down would pass
    // without a read mark having done anything.
    ASSERT_GT(roomIn(*owner.c, "org")->unread, 0);
    company->click();
    // At phone width a click asks for a new page. Pushes only notes the request, so the test
    // builds the room's pane itself afterwards.
    ASSERT_EQ(owner.nav.pushed.size(), 1);
    EXPECT_TRUE(owner.nav.pushed.first().startsWith("/chat/org?title=")) << owner.nav.pushed.first().toStdString();

    // Showing the pane destroys the rooms screen, and roomIn takes and drops a handle at each
    // call. This one keeps a handle on the room list in between.
    auto keepRooms = chatRoomsProvider(*owner.c);
    auto *pane = new ChatPane(*owner.c, "org", "Company", 300);
    owner.show(pane, {390, 844});
    ASSERT_TRUE(listed(pane));
    EXPECT_EQ(pane->input()->placeholderText(), "Message Company");
    const int before = posts();
    // The spaces at both ends must be gone from the message shown, since countOf compares the
    // whole text.
    type(pane, "  Hello from the test  ");
    pane->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return countOf(pane, "Hello from the test") == 1; }));
    // Lets queued events run before counting, so that a second post or a second copy of the
    // message would be seen by the checks below.
    Person::settle();
    EXPECT_EQ(posts() - before, 1);
    EXPECT_EQ(countOf(pane, "Hello from the test"), 1);
    EXPECT_TRUE(pane->input()->toPlainText().isEmpty());
    // The count drops only after the read mark has been answered and the room list has caught up,
    // which is later than the message showing up, so it is polled.
    EXPECT_TRUE(waitUntil([&] {
        auto r = roomIn(*owner.c, "org");
        return r && r->unread == 0;
    }));

    // Only white space: nothing goes out and nothing is cleared.
    type(pane, "   ");
    pane->sendButton()->click();
    Person::settle();
    EXPECT_EQ(posts() - before, 1);
    EXPECT_EQ(pane->input()->toPlainText(), "   ");
}

TEST_F(ChatScreens, FailedAndSlowSendsKeepTheTextAndSendOnce) {
    Person &owner = as("owner");
    auto *pane = owner.show(new ChatPane(*owner.c, "org", "Company", 300), {390, 844});
    ASSERT_TRUE(listed(pane));
    const QString path = "/orgs/" + orgId() + "/chat/messages/";

    // The failure applies to one POST only; the later sends of this test reach the server
    // normally.
    server->faults().failNext("POST", path, 500);
    type(pane, "Refused once");
    pane->sendButton()->click();
    // Checked with no turn of the event loop after the click: the pane has to be locked by the
    // time click returns, or a quick second click could send again.
    EXPECT_TRUE(pane->sending());
    EXPECT_FALSE(pane->sendButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !pane->sending(); }));
    SnackBar *bar = SnackBar::current(pane);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->text(), "The server had a problem. Try again in a moment.");
    EXPECT_TRUE(testing_support::snackStandsAboveTheFloors(owner.window.get())) << "the composer stays usable";
    EXPECT_EQ(pane->input()->toPlainText(), "Refused once");
    EXPECT_TRUE(pane->sendButton()->isEnabled());
    EXPECT_TRUE(pane->fileButton()->isEnabled());
    // A refused message leaves no trace in the list; the text in the input is its only copy, which
    // is why the input must keep it.
    EXPECT_EQ(countOf(pane, "Refused once"), 0);

    // Typed while the message goes out: the new text stays.
    server->faults().delayNext("POST", path, 500);
    // The input keeps "First" until the answer comes, then may be cleared only if it still holds
    // what was sent. Clearing it regardless would lose the text typed during the half second of
    // delay.
    type(pane, "First");
    pane->sendButton()->click();
    type(pane, "Second, typed meanwhile");
    ASSERT_TRUE(waitUntil([&] { return !pane->sending(); }));
    EXPECT_EQ(countOf(pane, "First"), 1);
    EXPECT_EQ(pane->input()->toPlainText(), "Second, typed meanwhile");

    // Enter three times during a slow send: one POST.
    const int before = posts();
    server->faults().delayNext("POST", path, 500);
    type(pane, "Once only");
    // The first key starts the send; the other two arrive while it is under way, with the text
    // still in the input, and must be ignored. Without that guard the difference in posts below
    // would be 3.
    pressEnter(pane);
    pressEnter(pane);
    pressEnter(pane);
    ASSERT_TRUE(waitUntil([&] { return !pane->sending(); }));
    Person::settle();
    EXPECT_EQ(posts() - before, 1);
    EXPECT_EQ(countOf(pane, "Once only"), 1);
    EXPECT_TRUE(pane->input()->toPlainText().isEmpty());
}

// Each message carries one Idempotency-Key: sending the same again after a
// lost answer repeats that key, so the server can tell a retry from a second
// message; the next message gets a key of its own.
TEST_F(ChatScreens, ARetriedSendRepeatsItsIdempotencyKey) {
    Person &owner = as("owner");
    auto *pane = owner.show(new ChatPane(*owner.c, "org", "Company", 300), {390, 844});
    ASSERT_TRUE(listed(pane));
    const QString path = "/orgs/" + orgId() + "/chat/messages/";
    const auto keys = [&] {
        QList<QByteArray> out;
        // The log holds full paths with the "/api/v1" prefix, while the fault calls take the path
        // without it, so the prefix is added for this comparison.
        for (const LoggedRequest &r : server->faults().log())
            if (r.method == "POST" && r.path == "/api/v1" + path) out << r.header("Idempotency-Key");
        return out;
    };

    // The server takes the message but its answer is lost. To the client this looks like a
    // failure, so the text stays and the next click is a retry of the same message.
    server->faults().dropAfterNext("POST", path);
    type(pane, "Are the panels cut?");
    pane->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !pane->sending(); }));
    EXPECT_EQ(pane->input()->toPlainText(), "Are the panels cut?");
    pane->sendButton()->click();
    // An empty input is what tells success from failure here: after a failed send the pane is also
    // idle, but the text is still there.
    ASSERT_TRUE(waitUntil([&] { return !pane->sending() && pane->input()->toPlainText().isEmpty(); }));
    type(pane, "And the hinges?");
    pane->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !pane->sending() && pane->input()->toPlainText().isEmpty(); }));

    const QList<QByteArray> sent = keys();
    ASSERT_EQ(sent.size(), 3);
    // Checked first because two missing headers would also compare equal, and the next check would
    // then prove nothing.
    EXPECT_FALSE(sent[0].isEmpty());
    EXPECT_EQ(sent[1], sent[0]);
    EXPECT_FALSE(sent[2].isEmpty());
    EXPECT_NE(sent[2], sent[0]);
}

TEST_F(ChatScreens, AFileGoesWithoutABodyAndACancelledPickerSendsTheTextAlone) {
    Person &owner = as("owner");
    auto *pane = owner.show(new ChatPane(*owner.c, "org", "Company", 300), {390, 844});
    ASSERT_TRUE(listed(pane));
    const QString path = "/orgs/" + orgId() + "/chat/messages/";
    const QString file = dir.filePath("plan.pdf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n%%EOF\n");
    }
    owner.picker->path = file;
    // Sending with true asks the picker first. The input is empty, so the file goes alone, and
    // await returns after the answer, which makes the last logged POST this one.
    await(pane->send(true));
    auto sent = server->faults().last("POST", path);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->header("content-type").startsWith("multipart/form-data"))
        << sent->header("content-type").constData();
    // An empty text is left out of the form altogether, not sent as an empty field.
    EXPECT_FALSE(sent->body.contains("name=\"body\""));
    EXPECT_TRUE(sent->body.contains("plan.pdf"));

    // An empty path makes the picker answer as if cancelled. The typed text still goes, as plain
    // JSON and not as a form.
    owner.picker->path.clear();
    type(pane, "No file after all");
    await(pane->send(true));
    sent = server->faults().last("POST", path);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->header("content-type").startsWith("application/json"));
    EXPECT_EQ(QJsonDocument::fromJson(sent->body).object().value("body").toString(), "No file after all");
}

TEST_F(ChatScreens, MarkupInABodyShowsLiterally) {
    Person &owner = as("owner");
    const QString markup = R"(<b>x</b><img src=x><a href="http://e">y</a>)";
    auto *pane = owner.show(new ChatPane(*owner.c, "org", "Company", 300), {390, 844});
    ASSERT_TRUE(listed(pane));
    type(pane, markup);
    pane->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return countOf(pane, markup) == 1; }));
    // A QLabel in its default AutoText format would draw these tags as rich text, and text()
    // returns the raw string either way. Comparing texts is therefore not enough and the format of
    // each label is checked.
    for (const QLabel *label : pane->findChildren<QLabel *>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(ChatScreens, WideShowsThePlaceholderUntilAPickAndTheFactsOnlyAtFullWidth) {
    Person &owner = as("owner");
    auto *rooms = owner.show(new ChatRoomsScreen(*owner.c), {1280, 800});
    ASSERT_TRUE(waitUntil([&] { return rooms->wideList()->showing() == Loaded::Showing::data; }));
    Person::settle();
    EXPECT_TRUE(rooms->placeholder() && rooms->placeholder()->isVisibleTo(owner.window.get()));
    EXPECT_FALSE(rooms->pane());
    ZdRow *company = shownRow(rooms, "org");
    ASSERT_TRUE(company && company->isVisibleTo(owner.window.get()));
    company->click();
    Person::settle();
    // With room for both parts the click opens the pane beside the list, so no page is pushed,
    // unlike at phone width.
    EXPECT_TRUE(owner.nav.pushed.isEmpty());
    EXPECT_EQ(rooms->openRoom(), "org");
    ASSERT_TRUE(rooms->pane());
    ASSERT_TRUE(rooms->roomInfo());
    ASSERT_TRUE(listed(rooms->pane()));
    EXPECT_TRUE(waitUntil([&] { return rooms->roomInfo()->findChild<QWidget *>("people") != nullptr; }));

    // Unsent text lives only in the pane's input, so it shows whether the pane survives the resize
    // or is built again.
    rooms->pane()->input()->setPlainText("half a thought");
    ChatPane *pane = rooms->pane();
    // At 1000 the list and the pane still fit side by side, but the facts column goes. The pane
    // must be the very same object afterwards, not a new one for the same room.
    owner.window->resize(1000, 800);
    Person::settle();
    EXPECT_TRUE(waitUntil([&] { return !rooms->roomInfo(); }));
    EXPECT_EQ(rooms->pane(), pane);
    EXPECT_EQ(pane->input()->toPlainText(), "half a thought");
}

// The shell keeps the chat page while another branch shows: its room is closed
// then, so a message that comes meanwhile stays unread, and the next visit
// starts with no room open.
TEST_F(ChatScreens, LeavingTheWideChatClosesTheRoomAndLeavesNewMessagesUnread) {
    Person &owner = as("owner");
    Person &ravi = as("ravi");
    // A window with a real router is needed here: the test leaves the page and comes back, which
    // the recording navigation of Person::show cannot do.
    testing_support::RoutedWindow w(*owner.c, registerChatScreens, {1280, 800}, "/chat");
    auto *rooms =
        w.find<ChatRoomsScreen>([](ChatRoomsScreen *s) { return s->wideList()->showing() == Loaded::Showing::data; });
    ASSERT_TRUE(rooms);
    ZdRow *company = shownRow(rooms, "org");
    ASSERT_TRUE(company);
    company->click();
    ASSERT_TRUE(rooms->pane() && listed(rooms->pane()));
    const QString read = "/orgs/" + orgId() + "/chat/read/";
    // At least one, not exactly one: an open room may send further read marks. What matters is
    // that unread is 0 before the page is left.
    ASSERT_TRUE(waitUntil([&] { return server->faults().count("POST", read) >= 1; })) << "an open room is read";
    ASSERT_TRUE(waitUntil([&] { return roomIn(*owner.c, "org") && roomIn(*owner.c, "org")->unread == 0; }));

    w.router->go("/home");
    testing_support::settle();
    EXPECT_TRUE(rooms->openRoom().isEmpty());
    EXPECT_FALSE(rooms->pane());
    // Taken after the room has closed, so any read mark above this number would come from a room
    // nobody looks at.
    const int reads = server->faults().count("POST", read);
    // Sent from another person's client, so that it counts as unread for the owner. The count goes
    // from 0 to 1 and has to stay there.
    await(ravi.c->apiProvider().post("/orgs/" + orgId() + "/chat/messages/",
                                     QJsonObject{{"body", "While you were away"}}));
    ASSERT_TRUE(waitUntil([&] { return roomIn(*owner.c, "org") && roomIn(*owner.c, "org")->unread == 1; }));
    QTest::qWait(200); // a read mark would be on its way by now
    EXPECT_EQ(server->faults().count("POST", read), reads);
    EXPECT_EQ(roomIn(*owner.c, "org")->unread, 1);

    w.router->go("/chat");
    testing_support::settle();
    rooms = w.find<ChatRoomsScreen>();
    ASSERT_TRUE(rooms);
    EXPECT_TRUE(rooms->openRoom().isEmpty());
    EXPECT_FALSE(rooms->pane());
    EXPECT_TRUE(rooms->placeholder() && rooms->placeholder()->isVisible());
}

// A room picked with the mouse, then the window narrowed to a phone and widened
// again, or taken below full width and back: no row wears the focus ring, which
// would read as a second room picked.
TEST_F(ChatScreens, AfterAResizeNoRoomRowShowsAFocusRing) {
    Person &owner = as("owner");
    testing_support::RoutedWindow w(*owner.c, registerChatScreens, {1280, 800}, "/chat");
    auto *rooms =
        w.find<ChatRoomsScreen>([](ChatRoomsScreen *s) { return s->wideList()->showing() == Loaded::Showing::data; });
    ASSERT_TRUE(rooms);
    QApplication::setActiveWindow(w.window.get());
    QStringList keys;
    // Collects the keys of the visible rows only, since the hidden phone list has rows of the same
    // names. Cutting five characters removes "room:", so "room:org" gives "org".
    for (ZdRow *row : rooms->findChildren<ZdRow *>())
        if (row->objectName().startsWith("room:") && row->isVisible()) keys << row->objectName().mid(5);
    ASSERT_GE(keys.size(), 2);
    // The second row is picked before the first, so the list has both a row that was left and one
    // that is open, and a ring on either would be noticed.
    for (const QString &key : {keys[1], keys[0]}) {
        ZdRow *row = shownRow(rooms, key);
        ASSERT_TRUE(row);
        // A full press and release, not a call of click(), so that focus moves the way it does
        // with a real mouse.
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        testing_support::settle();
    }
    ASSERT_EQ(rooms->openRoom(), keys[0]);
    // Narrow and back covers the change between phone and wide layout; 1000 and back covers the
    // facts column going and returning.
    for (const QSize size : {QSize(390, 844), QSize(1280, 800), QSize(1000, 800), QSize(1280, 800)}) {
        w.resize(size);
        testing_support::settle();
        // Of these sizes only the 390 wide one is skipped; the rows are checked at 1280, at 1000
        // and at 1280 again.
        if (size.width() < 900) continue;
        for (ZdRow *row : rooms->findChildren<ZdRow *>())
            if (row->isVisible()) {
                EXPECT_FALSE(row->showsFocusRing()) << row->objectName().toStdString() << " at " << size.width();
            }
    }
}

TEST_F(ChatScreens, LiveMessagesAreAddedOnceThenChangedInPlaceThenRemoved) {
    Person &owner = as("owner");
    Person &kabir = as("kabir");
    auto *pane = owner.show(new ChatPane(*owner.c, "org", "Company", 300), {390, 844});
    ASSERT_TRUE(listed(pane));
    const QString base = "/orgs/" + orgId() + "/chat/messages/";
    const QString file = dir.filePath("site-photo.pdf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n%%EOF\n");
    }
    // Counts the tappable lines that begin with the file's name, so whatever text follows the name
    // on the line does not matter.
    auto fileLines = [](QWidget *item) {
        int n = 0;
        for (ZdTappable *t : item->findChildren<ZdTappable *>()) n += t->text().startsWith("site-photo.pdf") ? 1 : 0;
        return n;
    };
    const QJsonValue made =
        await(kabir.c->doing().api().upload(base, UploadFile{"site-photo.pdf", file}, "file", {{"body", "Live one"}}));
    const QString id = made.toObject().value("id").toString();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return countOf(pane, "Live one") == 1; }));
    // The number of items with the new message in. The edit and the removal must both leave it
    // unchanged, since each replaces the message where it stands.
    const int items = pane->items().size();
    EXPECT_EQ(fileLines(pane->items().last()), 1);

    // It answers an earlier message (the server keeps the link; the edit brings it).
    server->db().run("UPDATE chat_messages SET reply_to = (SELECT id FROM chat_messages WHERE id != ? AND org_id = ?"
                     " AND project_id IS NULL AND is_deleted = 0 ORDER BY created_at LIMIT 1) WHERE id = ?",
                     {id, orgId(), id});
    await(kabir.c->doing().api().patch(base + id + "/", QJsonObject{{"body", "Live one, edited"}}));
    ASSERT_TRUE(waitUntil([&] { return countOf(pane, "Live one, edited") == 1; }));
    EXPECT_EQ(countOf(pane, "Live one"), 0);
    EXPECT_EQ(pane->items().size(), items);
    // Fetched again after the edit and not kept from before, because a changed message may be
    // shown by a new item.
    MessageItem *edited = pane->items().last();
    EXPECT_TRUE(edited->findChild<ZdText *>("meta")->text().endsWith(" · edited"));
    EXPECT_TRUE(edited->findChild<ZdText *>("replyLine"));
    EXPECT_EQ(fileLines(edited), 1);

    // Removed: the note alone, without the body, the file or the reply.
    await(kabir.c->doing().api().del(base + id + "/"));
    ASSERT_TRUE(waitUntil([&] { return pane->items().last()->findChild<QLabel *>("messageRemoved") != nullptr; }));
    EXPECT_EQ(pane->items().size(), items);
    EXPECT_EQ(countOf(pane, "Live one, edited"), 0);
    EXPECT_FALSE(pane->items().last()->findChild<ZdText *>("replyLine"));
    EXPECT_EQ(fileLines(pane->items().last()), 0);
}

TEST_F(ChatScreens, OlderMessagesGoAboveAndTheDayHeaderMovesToTheOldest) {
    Person &owner = as("owner");
    Person &kabir = as("kabir");
    // A project room with 35 messages of today.
    auto pid = server->db().scalar("SELECT id FROM projects WHERE status != 'closed' LIMIT 1").toString();
    const QString base = "/projects/" + pid + "/chat/messages/";
    // The demo messages go first so that the numbers are exact: 35 messages make a first page of
    // 30 and leave 5 for the older page.
    server->db().run("DELETE FROM chat_messages WHERE project_id = ?", {pid});
    for (int i = 0; i < 35; ++i)
        await(kabir.c->doing().api().post(base, QJsonObject{{"body", QString("Note %1").arg(i)}}));
    auto *pane = owner.show(new ChatPane(*owner.c, pid, "Project", 300), {390, 844});
    ASSERT_TRUE(listed(pane));
    ASSERT_EQ(pane->items().size(), 30);
    ASSERT_TRUE(pane->olderButton()->isVisibleTo(pane));
    EXPECT_TRUE(pane->items().first()->withDay());
    MessageItem *wasFirst = pane->items().first();
    // The button gets the focus because it is about to disappear. Left to itself Qt would move the
    // focus to some other widget, and the keys would no longer scroll the messages.
    pane->olderButton()->setFocus();
    pane->olderButton()->click();
    ASSERT_TRUE(waitUntil([&] { return pane->items().size() == 35; }));
    Person::settle();
    EXPECT_FALSE(pane->olderButton()->isVisibleTo(pane));
    // The last page took the button away; the keys stay in the message list.
    EXPECT_EQ(pane->window()->focusWidget(), pane->scrollArea());
    EXPECT_EQ(pane->items().first()->message().body, "Note 0");
    EXPECT_TRUE(pane->items().first()->withDay());
    // Item 5 is "Note 5", the oldest of the first page, which carried the day header until 5 older
    // messages of the same day went above it. Leaving its header would show the day twice.
    EXPECT_FALSE(pane->items().at(5)->withDay());
    EXPECT_EQ(pane->findChildren<QWidget *>("dayHeader").size(), 1);
    auto *day = pane->findChild<ZdText *>("dayHeader");
    ASSERT_TRUE(day);
    EXPECT_DOUBLE_EQ(day->style().letterSpacing, 0.6);
    Q_UNUSED(wasFirst);
}

TEST_F(ChatScreens, TheReadersPlaceStaysAsPagesAndLiveMessagesArrive) {
    Person &owner = as("owner");
    Person &kabir = as("kabir");
    QWidget *viewport = nullptr;
    // The widget's upper edge measured from the top of the visible area, negative when it is
    // scrolled out above. The viewport is taken by reference because the test points it at a
    // second pane later on.
    auto top = [&](QWidget *w) { return w->mapTo(viewport, QPoint(0, 0)).y(); };
    {
        // A short conversation stands at the bottom.
        server->db().run("DELETE FROM chat_messages WHERE org_id = ? AND project_id IS NULL", {orgId()});
        for (int i = 0; i < 2; ++i)
            await(kabir.c->doing().api().post("/orgs/" + orgId() + "/chat/messages/",
                                              QJsonObject{{"body", QString("Early %1").arg(i)}}));
        auto *pane = owner.show(new ChatPane(*owner.c, "org", "Company", 300), {390, 844});
        ASSERT_TRUE(listed(pane));
        viewport = pane->scrollArea()->viewport();
        Person::settle();
        ASSERT_EQ(pane->items().size(), 2);
        // Two messages do not fill the pane. The free space must be above them, so the first one
        // starts well below the top edge.
        EXPECT_GT(top(pane->items().first()), 100);
        // The lower edge of the last message plus a margin of 12 meets the bottom of the visible
        // area exactly.
        EXPECT_EQ(top(pane->items().last()) + pane->items().last()->height() + 12, viewport->height());
    }

    const QString pid = server->db().scalar("SELECT id FROM projects WHERE status != 'closed' LIMIT 1").toString();
    const QString base = "/projects/" + pid + "/chat/messages/";
    server->db().run("DELETE FROM chat_messages WHERE project_id = ?", {pid});
    for (int i = 0; i < 45; ++i)
        await(kabir.c->doing().api().post(base, QJsonObject{{"body", QString("Note %1").arg(i)}}));
    auto *pane = owner.show(new ChatPane(*owner.c, pid, "Project", 300), {390, 844});
    ASSERT_TRUE(listed(pane));
    viewport = pane->scrollArea()->viewport();
    QScrollBar *bar = pane->scrollArea()->verticalScrollBar();
    Person::settle();
    ASSERT_EQ(pane->items().size(), 30);
    EXPECT_EQ(bar->value(), bar->maximum()) << "opens at the newest";

    // The reader goes up; an older page goes above what is on screen.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    // triggerAction moves the bar as a person would and emits actionTriggered, which setValue does
    // not. One step down from the top leaves the reader slightly below the start of the list.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    Person::settle();
    MessageItem *held = pane->items().at(1);
    const int heldTop = top(held);
    // Content added above raises the bar's value and its maximum by the same amount, so this
    // distance stays the same for a reader whose view does not move, while the value itself
    // changes.
    const int fromBottom = bar->maximum() - bar->value();
    pane->olderButton()->click();
    ASSERT_TRUE(waitUntil([&] { return pane->items().size() == 45; }));
    Person::settle();
    // Of 45 messages 30 were shown, so 15 go above and the item at 1 is now at 16. It must be the
    // same object: items already shown are kept, not rebuilt.
    EXPECT_EQ(pane->items().at(16), held) << "held items are kept";
    EXPECT_EQ(top(held), heldTop);
    EXPECT_EQ(bar->maximum() - bar->value(), fromBottom);

    // A live message while the reader is up leaves the view where it is.
    const int value = bar->value();
    await(kabir.c->doing().api().post(base, QJsonObject{{"body", "Live while up"}}));
    ASSERT_TRUE(waitUntil([&] { return countOf(pane, "Live while up") == 1; }));
    Person::settle();
    EXPECT_EQ(bar->value(), value);
    EXPECT_EQ(top(held), heldTop);

    // Back at the bottom, the next one is followed.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    Person::settle();
    await(kabir.c->doing().api().post(base, QJsonObject{{"body", "Live at the bottom"}}));
    ASSERT_TRUE(waitUntil([&] { return countOf(pane, "Live at the bottom") == 1; }));
    Person::settle();
    EXPECT_EQ(bar->value(), bar->maximum());
    MessageItem *last = pane->items().last();
    EXPECT_EQ(top(last) + last->height() + 12, viewport->height());
}

TEST_F(ChatScreens, BadAnswersShowTheirErrors) {
    Person &owner = as("owner");
    const QString base = "/orgs/" + orgId() + "/chat/messages/";
    // The status is 200 but the message has no author, so it cannot be read. The pane has to show
    // an error and not an empty room.
    server->faults().answerLate(
        "GET", base, 0, 200,
        R"({"results":[{"id":"m1","body":"x","created_at":"2026-01-01T10:00:00Z"}],"has_more":false})");
    auto *pane = owner.show(new ChatPane(*owner.c, "org", "Company", 300), {390, 844});
    ASSERT_TRUE(waitUntil([&] { return pane->showing() == QLatin1String("error"); }));
    EXPECT_FALSE(TestText::shown(pane).isEmpty());

    // Again a good status with content of the wrong form: the project's id is a number. It is set
    // up before the second client loads its room list.
    server->faults().answerLate("GET", "/me/chat/rooms/", 0, 200,
                                R"([{"project":{"id":7,"name":"P","color":"#112233"},"title":"P","unread":0}])");
    Person &kabir = as("kabir");
    auto *rooms = kabir.show(new ChatRoomsScreen(*kabir.c), {390, 844});
    ASSERT_TRUE(waitUntil([&] { return rooms->phoneList()->showing() == Loaded::Showing::error; }));
    EXPECT_TRUE(TestText::shown(rooms).contains("Something went wrong on this screen."));
    bool retry = false;
    for (ZdButton *b : rooms->findChildren<ZdButton *>())
        retry = retry || (b->label() == "Try again" && b->isVisibleTo(rooms->window()));
    EXPECT_TRUE(retry);
}

TEST_F(ChatScreens, RoomFactsListThePeopleInOrderAndTheNewestFourFiles) {
    Person &owner = as("owner");
    const QString pid =
        server->raw().addProject(orgId(), "Facts room", userId("asha"), {userId("kabir"), userId("meera")});
    const QString base = "/projects/" + pid + "/chat/messages/";
    for (int i = 1; i <= 6; ++i) {
        // Each row copies an existing file's record and keeps its stored name, so it points at
        // content that is really there. Only the id, lengthened by the number, and the shown name
        // are new.
        server->db().run(
            "INSERT INTO files (id, org_id, name, size, content_type, stored_name, uploaded_by, created_at)"
            " SELECT id || ?, org_id, ?, size, content_type, stored_name, uploaded_by, created_at FROM files"
            " WHERE org_id IS NOT NULL LIMIT 1",
            {QString::number(i), QString("file-%1.pdf").arg(i)});
    }
    const QStringList fileIds = [&] {
        QStringList out;
        for (int i = 1; i <= 6; ++i)
            out << server->db()
                       .scalar("SELECT id FROM files WHERE name = ?", {QString("file-%1.pdf").arg(i)})
                       .toString();
        return out;
    }();
    // The messages are a minute apart: file-1 was sent 600 seconds ago and file-6 300 seconds ago.
    // File-6 is therefore the newest, and the four to be listed are 6, 5, 4 and 3.
    for (int i = 0; i < 6; ++i)
        server->db().run("INSERT INTO chat_messages (id, org_id, project_id, author_id, body, file_id, created_at)"
                         " VALUES (?, ?, ?, ?, '', ?, ?)",
                         {QString("fm%1").arg(i), orgId(), pid, userId("kabir"), fileIds.at(i),
                          owner.c->now().toUTC().addSecs(-600 + i * 60).toString(Qt::ISODate)});
    ChatRoom room;
    room.title = "Facts room";
    room.project = ProjectRef{pid, "Facts room", "#3F6BB5"};
    auto *info = owner.show(new RoomInfo(*owner.c, room), {300, 800});
    // A render's new rows are shown a turn after they are made, so wait for what is shown.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList now = TestText::shown(info);
        return info->findChild<QWidget *>("people") && now.contains("Files in this chat · 4") &&
               now.contains("file-6.pdf");
    }));
    const QStringList shown = TestText::shown(info);
    for (const char *name : {"file-6.pdf", "file-5.pdf", "file-4.pdf", "file-3.pdf"})
        EXPECT_TRUE(shown.contains(name)) << name;
    EXPECT_FALSE(shown.contains("file-2.pdf"));
    const QStringList roles{"Manager", "Helper", "Helper"};
    // Takes the role words in the order they are shown. The manager must come before the two
    // helpers, so comparing the lists checks the order as well as the number.
    QStringList got;
    for (const QString &t : shown)
        if (t == "Manager" || t == "Helper" || t == "Checker") got << t;
    EXPECT_EQ(got, roles);
    EXPECT_TRUE(shown.contains("running"));
    Q_UNUSED(base);
}

// Where nothing opens a PDF, the desktop's opener fails ("xdg-open: no method
// available", status 3): tapping the file in "Files in this chat" says so.
TEST_F(ChatScreens, AChatFileThatNoAppOpensSaysSo) {
    QTemporaryDir dir;
    const QString noViewer = dir.filePath("xdg-open");
    QFile script(noViewer);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n");
    // Closed before use so that the text is written out; Linux also refuses to run a file that is
    // still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Kept by the fixture, which closes its windows before the client goes.
    auto &slot = people[testing_support::demoEmail("owner")];
    // Signs in directly instead of through as(), because the client needs this opener from the
    // start. No picker is put into this person, so a test that sends files should not build on it.
    slot = signIn("owner", {.fileOpener = std::make_shared<DesktopFileOpener>(noViewer)});
    Person *owner = slot.get();

    const QString pid = server->raw().addProject(orgId(), "Drawings room", userId("asha"), {userId("kabir")});
    server->db().run("INSERT INTO files (id, org_id, name, size, content_type, stored_name, uploaded_by, created_at)"
                     " SELECT id || 'plan', org_id, 'Site plan.pdf', size, content_type, stored_name, uploaded_by,"
                     " created_at FROM files WHERE org_id IS NOT NULL LIMIT 1");
    server->db().run("INSERT INTO chat_messages (id, org_id, project_id, author_id, body, file_id, created_at)"
                     " VALUES ('fplan', ?, ?, ?, '', (SELECT id FROM files WHERE name = 'Site plan.pdf'), ?)",
                     {orgId(), pid, userId("kabir"), owner->c->now().toUTC().addSecs(-60).toString(Qt::ISODate)});
    ChatRoom room;
    room.title = "Drawings room";
    room.project = ProjectRef{pid, "Drawings room", "#3F6BB5"};
    auto *info = owner->show(new RoomInfo(*owner->c, room), {300, 800});
    ASSERT_TRUE(waitUntil([&] { return info->findChild<ZdRow *>("file:fplan") != nullptr; }));
    // The row is named after the message that carries the file, "fplan", and not after the file's
    // own id.
    ZdRow *row = info->findChild<ZdRow *>("file:fplan");
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    // The opener runs as a separate process, so the message can appear only after that process has
    // ended with its failure status.
    EXPECT_TRUE(waitUntil([&] {
        const SnackBar *bar = SnackBar::current(info);
        return bar && bar->text() == "No app on this device can open Site plan.pdf.";
    }));
}

TEST_F(ChatScreens, RoomRowRules) {
    const QString me = "u-me";
    // Builds one message by a fixed author name; without a file name it is a plain text message.
    // Authorship is decided by the id, so passing "u-me" makes it the reader's own.
    auto message = [](QString author, QString body, bool removed, std::optional<QString> file) {
        ChatMessage m;
        m.id = "m1";
        m.author.id = author;
        m.author.fullName = "Kabir Mehta";
        m.body = body;
        m.isDeleted = removed;
        if (file) {
            StoredFile f;
            f.name = *file;
            m.file = f;
        }
        m.createdAt = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
        return m;
    };
    struct Case {
        const char *name;
        std::optional<ChatMessage> last;
        int unread;
        QString subtitle;
        bool badge, stamp;
    };
    // The badge and the time stamp share one place: 3 unread shows the badge and no time. Others
    // appear by first name only, "Kabir Mehta" as "Kabir". A message without text shows its file's
    // name, and a removed one shows neither its text nor its file.
    const Case cases[] = {
        {"empty", std::nullopt, 0, "No messages yet", false, false},
        {"own", message(me, "Hi", false, std::nullopt), 0, "You: Hi", false, true},
        {"other unread", message("u-k", "Hi", false, std::nullopt), 3, "Kabir: Hi", true, false},
        {"file only", message("u-k", "", false, "plan.pdf"), 0, "Kabir: plan.pdf", false, true},
        {"removed", message("u-k", "gone", true, "plan.pdf"), 0, "Kabir: message removed", false, true},
    };
    for (const Case &c : cases) {
        ChatRoom room;
        room.title = "Company";
        room.unread = c.unread;
        room.lastMessage = c.last;
        EXPECT_EQ(roomSubtitle(room, me), c.subtitle) << c.name;
        // The row has no parent widget, so the test owns it and has to delete it.
        std::unique_ptr<ZdRow> row(chatRoomRow(room, me, false, {}));
        EXPECT_EQ(row->findChildren<CountBadge *>().size(), c.badge ? 1 : 0) << c.name;
        QStringList texts;
        for (ZdText *t : row->findChildren<ZdText *>()) texts << t->text();
        // Title and subtitle are the two texts that are always there, and the stamp is a third.
        // The row with a badge has just two, so the badge's number is not counted among them.
        EXPECT_EQ(texts.size(), 2 + (c.stamp ? 1 : 0)) << c.name;
        EXPECT_FALSE(row->showsChevron()) << c.name;
    }

    // Files: the newest four kept ones, removed ones left out.
    QList<ChatMessage> list;
    for (int i = 0; i < 7; ++i) {
        ChatMessage m = message("u-k", {}, i == 5, QString("f%1.pdf").arg(i));
        m.id = QString::number(i);
        list << m;
    }
    // Placed between f2 and f3. Going back from the newest, f6 is taken, f5 is skipped as removed,
    // f4 and f3 are taken, this one is skipped for having no file, and f2 makes four.
    list.insert(3, message("u-k", "text only", false, std::nullopt));
    QStringList names;
    for (const ChatMessage &m : filesInChat(list)) names << m.file->name;
    EXPECT_EQ(names, (QStringList{"f6.pdf", "f4.pdf", "f3.pdf", "f2.pdf"}));
}

TEST_F(ChatScreens, Pictures) {
    Person &owner = as("owner");
    // Four pictures in each tone, eight in all. Each show replaces the window, so the screens are
    // built anew and the earlier pointers are not used again.
    for (bool dark : {false, true}) {
        const QString tone = dark ? "dark" : "light";
        auto *rooms = owner.show(new ChatRoomsScreen(*owner.c), {390, 844}, dark);
        ASSERT_TRUE(waitUntil([&] { return rooms->phoneList()->showing() == Loaded::Showing::data; }));
        save(owner, "chat-rooms-phone-" + tone);
        auto *pane = new ChatRoomScreen(*owner.c, "org", "Company");
        owner.show(pane, {390, 844}, dark);
        ASSERT_TRUE(listed(pane->pane()));
        save(owner, "chat-room-phone-" + tone);

        rooms = owner.show(new ChatRoomsScreen(*owner.c), {1280, 800}, dark);
        ASSERT_TRUE(waitUntil([&] { return rooms->wideList()->showing() == Loaded::Showing::data; }));
        // Saved before a room is picked, since the click below replaces the placeholder with the
        // pane.
        save(owner, "chat-split-placeholder-" + tone);
        shownRow(rooms, "org")->click();
        ASSERT_TRUE(rooms->pane() && listed(rooms->pane()));
        // The people arrive from the server after the pane is listed; without waiting, the picture
        // could be taken before they are in the facts column.
        waitUntil([&] { return rooms->roomInfo() && rooms->roomInfo()->findChild<QWidget *>("people"); });
        save(owner, "chat-split-room-" + tone);
    }
}

} // namespace
