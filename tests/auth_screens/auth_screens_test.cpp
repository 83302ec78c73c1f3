// The gate screens in a real router view, against the in-process stand-in.
#include "core/container.h"
#include "core/server_address.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "demo_standin.h"
#include "screens/auth/auth_parts.h"
#include "screens/auth/auth_screens.h"
#include "screens/auth/join_screen.h"
#include "screens/auth/offline_screen.h"
#include "screens/auth/reset_password_screen.h"
#include "screens/auth/sign_in_screen.h"
#include "screens/auth/starting_screen.h"
#include "screens/auth/waiting_screen.h"
#include "screen_testing.h"
#include "test_support.h"
#include "ui/kit/kit.h"
#include "ui/kit/toast.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"
#include "screens/auth/confirm_sign_out.h"
#include "ui/prompts/sheets.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

const QString kPassword = QStringLiteral("long enough 1");

// A stand-in with no demo company: each test makes the people it signs in.
std::unique_ptr<DemoStandin> emptyStandin() {
    return std::make_unique<DemoStandin>(kPassword, DemoStandin::emptyStore);
}

QString joinCode(const DemoStandin &server, const QString &orgId) {
    return server.scalar(QStringLiteral("SELECT join_code FROM orgs WHERE id = ?"), {orgId}).toString();
}

// The owner lets the one waiting user of the company in.
void admitWaiting(DemoStandin &server, const QString &orgId) {
    const QString user = server
                             .scalar(QStringLiteral("SELECT user_id FROM join_requests WHERE org_id = ? AND "
                                                    "status = 'pending'"),
                                     {orgId})
                             .toString();
    // Without a waiting user the steps below would add a member with an empty id. The check ends
    // this helper, and the test is marked as failed.
    ASSERT_FALSE(user.isEmpty());
    // The update approves the requests of the whole company, while the next line makes a member of
    // the one user found above. Use this with a single waiting user.
    server.run(QStringLiteral("UPDATE join_requests SET status = 'approved' WHERE org_id = ?"), {orgId});
    server.addMember(orgId, user);
}

class AuthScreens : public ::testing::Test {
protected:
    void SetUp() override {
        server = emptyStandin();
        auto prefs = std::make_shared<MemoryPrefs>();
        prefs->set(QStringLiteral("server"), server->baseUrl());
        container = std::make_unique<Container>(
            ContainerDeps{.prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>()});
        // These are plain pointers into the container, which is why the screens must be gone
        // before it.
        GateServices services{&container->sessionProvider(), container->doing(), &container->serverProvider()};
        registerAuthScreens(screens, services);
        // Routes without a gate screen get a blank widget, so that a path such as /home can be
        // reached without the screens behind it. The has() test keeps the gate screens registered
        // just above.
        for (const RouteDef &s : routes::table())
            if (!screens.has(s.screen)) screens.add(s.screen, [](const RouteMatch &) { return new QWidget; });
        router = std::make_unique<Router>(screens);
        router->followSession(container->sessionProvider());
        window = std::make_unique<QWidget>();
        window->resize(400, 800);
        // The window owns the view, so the raw pointer is valid until TearDown resets the window.
        // No layout ties the two together: a test that resizes the window must set the view's
        // geometry as well.
        view = new RouterView(*router, window.get());
        view->setGeometry(0, 0, 400, 800);
        window->show();
        router->go(QStringLiteral("/signin"));
        // The tests start from a settled sign-in page, so a change of path seen later belongs to
        // the test's own steps.
        ASSERT_TRUE(waitUntil([&] { return router->path() == QLatin1String("/signin"); }));
    }

    void TearDown() override {
        // Users go before what they use: the window with its view and screens, then the router,
        // then the container, then the server. Another order would leave screens holding pointers
        // to things already destroyed.
        window.reset();
        router.reset();
        container.reset();
        server.reset();
    }

    // Null when the router has no entry, when the view has no screen for the top entry, or when
    // that screen is of another type. Callers can thus ask for the type they expect and try again.
    template <typename T> T *shown() {
        const RouteEntry *top = router->top();
        return top ? qobject_cast<T *>(view->screenOf(top->id)) : nullptr;
    }
    // Gives null when the time runs out, so check the result before using it.
    template <typename T> T *waitFor() {
        T *s = nullptr;
        waitUntil([&] { return (s = shown<T>()) != nullptr; });
        return s;
    }
    // Looks at the path alone. When the screen itself is needed, follow this with waitFor.
    bool reaches(const char *path) {
        return waitUntil([&] { return router->path() == QLatin1String(path); });
    }
    static void type(ZdField *f, const QString &text) { f->setText(text); }

    std::unique_ptr<DemoStandin> server;
    std::unique_ptr<Container> container;
    ScreenRegistry screens;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    RouterView *view = nullptr;
};

TEST_F(AuthScreens, SignInRefusedShowsTheErrorUnderItsFieldThenSucceeds) {
    const QString asha = server->createUser(QStringLiteral("asha@example.com"), kPassword, QStringLiteral("Asha"),
                                            QStringLiteral("Verma"));
    server->addCompany(QStringLiteral("Verma Works"), asha);
    auto *screen = waitFor<SignInScreen>();
    ASSERT_TRUE(screen);
    // The spaces stay in the field through all three tries, and the last one succeeds, so they
    // must be dropped before the address is compared.
    type(screen->emailField(), QStringLiteral("  asha@example.com "));
    // No password: the server names the field, the message stands under it.
    screen->signInButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen->passwordField()->error().has_value(); }));
    EXPECT_EQ(SnackBar::current(screen), nullptr);
    // A wrong password is refused without fields: a snack bar, no field error.
    type(screen->passwordField(), QStringLiteral("wrong password"));
    screen->signInButton()->click();
    ASSERT_TRUE(waitUntil([&] { return SnackBar::current(screen) != nullptr; }));
    EXPECT_EQ(SnackBar::current(screen)->text(), "The email or password is not right.");
    // The message from the first try, about the missing password, must be gone by now as well.
    EXPECT_FALSE(screen->passwordField()->error().has_value());
    EXPECT_EQ(router->path(), "/signin");

    // Enter in the password field signs in like the button.
    type(screen->passwordField(), kPassword);
    // The key goes to the line edit inside the field, which is the widget that would have the
    // focus when a user types.
    QTest::keyClick(screen->passwordField()->findChild<QLineEdit *>(), Qt::Key_Return);
    EXPECT_TRUE(reaches("/home"));
}

TEST_F(AuthScreens, CreateAnAccountByJoinCodeWaitsThenCheckAgainAfterAdmission) {
    const QString owner = server->createUser(QStringLiteral("owner@example.com"), kPassword, QStringLiteral("Ravi"),
                                             QStringLiteral("Rao"));
    const QString org = server->addCompany(QStringLiteral("Rao Builders"), owner);
    const QString code = joinCode(*server, org);

    router->push(QStringLiteral("/join"));
    auto *join = waitFor<JoinScreen>();
    ASSERT_TRUE(join);
    type(join->nameField(), QStringLiteral("Meera Shah"));
    type(join->emailField(), QStringLiteral(" meera@example.com "));
    join->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return join->codeSent(); }));
    // The code field belongs to the second step and is used below, so it is checked before the
    // first use.
    ASSERT_TRUE(join->codeField());
    EXPECT_EQ(join->emailField()->text(), " meera@example.com ") << "the e-mail text survives the second step";
    const QString mailed = server->lastCodeFor(QStringLiteral("meera@example.com"));
    ASSERT_EQ(mailed.size(), 6);
    // The code is typed in two groups: 123456 becomes "123 456". The form has to accept it with
    // the space.
    type(join->codeField(), mailed.left(3) + QStringLiteral(" ") + mailed.mid(3));
    type(join->passwordField(), kPassword);
    type(join->companyField(), code);
    join->createButton()->click();
    // A join code makes a request and not a membership, so the new account stops at /waiting
    // instead of /home.
    ASSERT_TRUE(reaches("/waiting"));

    auto *waiting = waitFor<WaitingScreen>();
    ASSERT_TRUE(waiting);
    // The line is waited for because its text may arrive after the screen is shown.
    EXPECT_TRUE(waitUntil([&] { return waiting->subline() == "You get in the moment the CEO lets you in."; }));
    EXPECT_EQ(waiting->greeting(), "Hello Meera");

    // The owner admits the request.
    admitWaiting(*server, org);
    waiting->checkButton()->click();
    EXPECT_TRUE(reaches("/home"));
}

TEST_F(AuthScreens, CreateAnAccountWithANewCompany) {
    router->push(QStringLiteral("/join"));
    auto *join = waitFor<JoinScreen>();
    ASSERT_TRUE(join);
    type(join->nameField(), QStringLiteral("Kiran Das"));
    type(join->emailField(), QStringLiteral("kiran@example.com"));
    join->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return join->codeSent(); }));
    type(join->companyField(), QStringLiteral("Das Interiors"));
    // The form opens in join mode, and this switch turns the same field from a join code into a
    // company name. The accessors are called again afterwards, as the fields may have been built
    // anew.
    join->setJoinMode(false);
    EXPECT_EQ(join->companyField()->text(), "Das Interiors") << "one text serves code and name";
    EXPECT_FALSE(join->infoBox());
    EXPECT_EQ(join->createButton()->label(), "Create my company");
    type(join->codeField(), server->lastCodeFor(QStringLiteral("kiran@example.com")));
    type(join->passwordField(), kPassword);
    join->createButton()->click();
    // The founder of a company needs nobody's admission, so the path goes to /home without a stop
    // at /waiting.
    EXPECT_TRUE(reaches("/home"));
}

// A refusal's message stays under its field while the form is built again for
// another company kind.
TEST_F(AuthScreens, AJoinRefusalStaysUnderItsFieldAcrossARebuiltForm) {
    router->push(QStringLiteral("/join"));
    auto *join = waitFor<JoinScreen>();
    ASSERT_TRUE(join);
    type(join->nameField(), QStringLiteral("Kiran Das"));
    type(join->emailField(), QStringLiteral("kiran@example.com"));
    join->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return join->codeSent(); }));
    join->setJoinMode(false);
    const QString mailed = server->lastCodeFor(QStringLiteral("kiran@example.com"));
    // Makes sure the code is wrong: 000000 is used unless it happens to be the mailed one, and
    // then 111111.
    type(join->codeField(), mailed == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000"));
    type(join->passwordField(), kPassword);
    type(join->companyField(), QStringLiteral("Das Interiors"));
    join->createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return join->codeField()->error().has_value(); }));
    // A copy, not a reference, since the field that holds the message may be replaced by the
    // switches below.
    const std::optional<QString> refused = join->codeField()->error();

    // Two switches end at the kind they began with, but the form has been built again on the way.
    join->setJoinMode(true);
    join->setJoinMode(false);
    EXPECT_EQ(join->codeField()->error(), refused);
    EXPECT_FALSE(join->companyField()->error()) << "the new company field has no message of its own";

    // One refused try must not use the mailed code up. The password and company name typed before
    // are still in the form, so the code is all that changes.
    type(join->codeField(), mailed);
    join->createButton()->click();
    EXPECT_TRUE(reaches("/home"));
}

TEST_F(AuthScreens, ResetThePasswordWithTheMailedCodeThenSignIn) {
    // The account starts with another password than the one set below, so the reset really changes
    // it.
    const QString id = server->createUser(QStringLiteral("asha@example.com"), QStringLiteral("old password 1"),
                                          QStringLiteral("Asha"), QStringLiteral("Verma"));
    server->addCompany(QStringLiteral("Verma Works"), id);
    router->push(QStringLiteral("/reset"));
    auto *reset = waitFor<ResetPasswordScreen>();
    ASSERT_TRUE(reset);
    type(reset->emailField(), QStringLiteral("asha@example.com"));
    reset->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return reset->codeSent(); }));
    // A wrong code is refused under its field and the screen stays.
    type(reset->codeField(), QStringLiteral("000000") == server->lastCodeFor("asha@example.com") ? "111111" : "000000");
    type(reset->passwordField(), kPassword);
    reset->saveButton()->click();
    // Either form of refusal ends the wait. What the next line fixes is that the refusal does not
    // leave the page.
    ASSERT_TRUE(waitUntil([&] { return reset->codeField()->error().has_value() || SnackBar::current(reset); }));
    EXPECT_EQ(router->path(), "/reset");
    // No second code is sent: the one mailed first still works after a wrong try, and the new
    // password is still in its field.
    type(reset->codeField(), server->lastCodeFor(QStringLiteral("asha@example.com")));
    reset->saveButton()->click();
    // Saving the new password also signs the user in, so there is no stop at /signin.
    EXPECT_TRUE(reaches("/home"));
}

// After too many wrong tries the server holds the account off (429): the sign-in and
// reset screens show the server's own sentence, not a general one.
TEST_F(AuthScreens, HeldOffAfterTooManyTriesShowsTheServersSentence) {
    const QString asha = server->createUser(QStringLiteral("asha@example.com"), kPassword, QStringLiteral("Asha"),
                                            QStringLiteral("Verma"));
    server->addCompany(QStringLiteral("Verma Works"), asha);
    auto *screen = waitFor<SignInScreen>();
    ASSERT_TRUE(screen);
    type(screen->emailField(), QStringLiteral("asha@example.com"));
    for (int i = 1; i <= 10; ++i) {
        type(screen->passwordField(), QStringLiteral("wrong password %1").arg(i));
        screen->signInButton()->click();
        // Both conditions are needed. The count shows that try i has reached the server, so it is
        // 3 on the third turn, and the idle button shows that its answer is in and the next click
        // will be accepted.
        ASSERT_TRUE(waitUntil([&] {
            return server->count("POST", QStringLiteral("/auth/login/")) == i && !screen->signInButton()->busy();
        }));
    }
    const QString held = QStringLiteral("Too many tries. Try again in 15 minutes.");
    // The password is right this time, so a refusal can only come from the hold on the account.
    type(screen->passwordField(), kPassword);
    screen->signInButton()->click();
    // The wait is for the exact sentence, because the snack bar of an earlier wrong try may still
    // be showing.
    ASSERT_TRUE(waitUntil([&] { return SnackBar::current(screen) && SnackBar::current(screen)->text() == held; }))
        << (SnackBar::current(screen) ? SnackBar::current(screen)->text().toStdString() : "no snack bar");
    EXPECT_FALSE(screen->emailField()->error().has_value());
    EXPECT_FALSE(screen->passwordField()->error().has_value());
    EXPECT_EQ(router->path(), "/signin");

    router->push(QStringLiteral("/reset"));
    auto *reset = waitFor<ResetPasswordScreen>();
    ASSERT_TRUE(reset);
    type(reset->emailField(), QStringLiteral("asha@example.com"));
    reset->sendButton()->click();
    // The hold does not stop a code from being sent. It shows when the code is used, in the save
    // below.
    ASSERT_TRUE(waitUntil([&] { return reset->codeSent(); }));
    type(reset->codeField(), server->lastCodeFor(QStringLiteral("asha@example.com")));
    type(reset->passwordField(), QStringLiteral("new password 2"));
    reset->saveButton()->click();
    // The code is the mailed one, so this refusal is the hold again, met through the reset page
    // after it was earned at sign-in.
    ASSERT_TRUE(waitUntil([&] { return SnackBar::current(reset) && SnackBar::current(reset)->text() == held; }))
        << (SnackBar::current(reset) ? SnackBar::current(reset)->text().toStdString() : "no snack bar");
    EXPECT_FALSE(reset->codeField()->error().has_value());
    EXPECT_EQ(router->path(), "/reset");
}

TEST_F(AuthScreens, OfflineUntilTheServerIsBackThenTryAgain) {
    const QString asha = server->createUser(QStringLiteral("asha@example.com"), kPassword, QStringLiteral("Asha"),
                                            QStringLiteral("Verma"));
    server->addCompany(QStringLiteral("Verma Works"), asha);
    auto *screen = waitFor<SignInScreen>();
    type(screen->emailField(), QStringLiteral("asha@example.com"));
    type(screen->passwordField(), kPassword);
    screen->signInButton()->click();
    ASSERT_TRUE(reaches("/home"));

    server->stop();
    // Stopping the server changes nothing in the client by itself; the reload makes the session
    // ask and find nobody there.
    testing_support::await(container->sessionController().reload());
    ASSERT_TRUE(reaches("/offline"));
    auto *offline = waitFor<OfflineScreen>();
    ASSERT_TRUE(offline);
    offline->retryButton()->click();
    // The result is dropped on purpose: the wait gives the retry up to five seconds to end, and
    // the path below decides the test.
    waitUntil([&] { return offline->retryButton()->busy() == false; }, std::chrono::seconds(5));
    EXPECT_EQ(router->path(), "/offline") << "still no server: the offline screen stays";

    server->restart();
    // Fetched again, because the retry may have taken the session through another status and
    // replaced the screen.
    offline = waitFor<OfflineScreen>();
    ASSERT_TRUE(offline);
    offline->retryButton()->click();
    // No password was typed after the outage, so the tokens must have been kept while the server
    // was away.
    EXPECT_TRUE(reaches("/home"));
}

// A server that answers what cannot be read is not out of reach: the offline
// screen says so, and "Try again" gets in once the answer reads.
TEST_F(AuthScreens, AnUnreadableAnswerIsNotAnUnreachableServer) {
    const QString asha = server->createUser(QStringLiteral("asha@example.com"), kPassword, QStringLiteral("Asha"),
                                            QStringLiteral("Verma"));
    server->addCompany(QStringLiteral("Verma Works"), asha);
    auto *screen = waitFor<SignInScreen>();
    type(screen->emailField(), QStringLiteral("asha@example.com"));
    type(screen->passwordField(), kPassword);
    screen->signInButton()->click();
    ASSERT_TRUE(reaches("/home"));

    // The status is 200 but created_at is not a time, so the request succeeds and reading its
    // answer fails. This holds for the next GET of /me/ alone, which lets the retry below succeed
    // without more set-up.
    server->failNext("GET", QStringLiteral("/me/"), 200,
                     R"({"id": "u1", "email": "asha@example.com", "created_at": "not a time"})");
    testing_support::await(container->sessionController().reload());
    ASSERT_TRUE(reaches("/offline"));
    auto *offline = waitFor<OfflineScreen>();
    ASSERT_TRUE(offline);
    QStringList shown;
    for (ZdText *t : offline->findChildren<ZdText *>()) shown << t->text();
    EXPECT_TRUE(shown.contains(QString::fromUtf8("The server’s answer could not be read")))
        << shown.join(" | ").toStdString();
    // Both cases share the /offline path, so the words on the screen are what tells them apart.
    EXPECT_FALSE(shown.contains("Cannot reach the server"));
    offline->retryButton()->click();
    EXPECT_TRUE(reaches("/home"));
}

TEST_F(AuthScreens, ChangingTheServerOnTheSignInScreenStartsTheSessionAgainstIt) {
    DemoStandin other(kPassword, DemoStandin::emptyStore);
    const QString bina =
        other.createUser(QStringLiteral("bina@example.com"), kPassword, QStringLiteral("Bina"), QStringLiteral("Roy"));
    other.addCompany(QStringLiteral("Roy Electricals"), bina);

    auto *screen = waitFor<SignInScreen>();
    ASSERT_TRUE(screen);
    auto *line = screen->findChild<ServerLine *>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "Server: " + server->baseUrl() + "  \u00B7  Change");
    // The paths are recorded as they change, since /starting may pass too quickly for a polling
    // wait to catch it.
    QStringList seen;
    QObject::connect(router.get(), &Router::changed, [&] { seen << router->path(); });
    line->click();
    Sheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return !Sheet::open().isEmpty() && (sheet = Sheet::open().last()); }));
    auto *address = sheet->findChild<ZdField *>();
    ASSERT_TRUE(address);
    EXPECT_EQ(address->text(), server->baseUrl()) << "the current address to start from";
    // Spaces around the address and a slash at its end are added on purpose. The check after the
    // click compares with the bare base address, so they must have been removed.
    address->setText(QStringLiteral("  ") + other.baseUrl() + QStringLiteral("/ "));
    ZdButton *use = nullptr;
    for (ZdButton *b : sheet->findChildren<ZdButton *>())
        if (b->label() == QLatin1String("Use this server")) use = b;
    ASSERT_TRUE(use);
    use->click();

    ASSERT_TRUE(waitUntil([&] { return container->serverProvider().address() == other.baseUrl(); }));
    // The path was /signin before the change too, so this alone proves little; the recorded paths
    // show that the session went through its start again.
    ASSERT_TRUE(reaches("/signin"));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), "/starting") << "the new session starts over";
    // The earlier pointer belongs to the sign-in page of the old session, so the page is fetched
    // anew.
    screen = waitFor<SignInScreen>();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(waitUntil([&] { return screen->findChild<ServerLine *>()->text().contains(other.baseUrl()); }));

    // Only the second server knows this user.
    type(screen->emailField(), QStringLiteral("bina@example.com"));
    type(screen->passwordField(), kPassword);
    screen->signInButton()->click();
    EXPECT_TRUE(reaches("/home"));
    EXPECT_EQ(container->sessionProvider().state().me->firstName, "Bina");
}

// "Sign out?" first: "Cancel" keeps the session, "Sign out" ends it at /signin.
TEST_F(AuthScreens, ConfirmSignOutAsksFirst) {
    const QString asha = server->createUser(QStringLiteral("asha@example.com"), kPassword, QStringLiteral("Asha"),
                                            QStringLiteral("Verma"));
    server->addCompany(QStringLiteral("Verma Works"), asha);
    auto *screen = waitFor<SignInScreen>();
    type(screen->emailField(), QStringLiteral("asha@example.com"));
    type(screen->passwordField(), kPassword);
    screen->signInButton()->click();
    ASSERT_TRUE(reaches("/home"));

    // Finds the open sheet, checks its question and clicks the button with the given label. It can
    // be used twice because it takes the last open sheet on each call.
    auto answer = [&](const char *label) {
        Sheet *sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] { return !Sheet::open().isEmpty() && (sheet = Sheet::open().last()); }));
        if (!sheet) return;
        bool asked = false;
        for (ZdText *t : sheet->findChildren<ZdText *>())
            if (t->text() == QLatin1String("Sign out?")) asked = true;
        EXPECT_TRUE(asked);
        for (ZdButton *b : sheet->findChildren<ZdButton *>())
            if (b->label() == QLatin1String(label)) {
                EXPECT_EQ(b->look(), QLatin1String(label) == QLatin1String("Sign out") ? Btn::primary : Btn::text);
                b->click();
                // Leaves the loop at once, since the click may close the sheet and take the
                // remaining buttons with it.
                return;
            }
        ADD_FAILURE() << "no button " << label;
    };
    // The task is started and kept, not awaited yet. It waits for the sheet's answer, so awaiting
    // it before the click would leave nobody to give one.
    auto kept = confirmSignOut(view, container->sessionController());
    answer("Cancel");
    testing_support::await(std::move(kept));
    EXPECT_EQ(container->sessionProvider().status(), SessionStatus::ready);
    EXPECT_EQ(router->path(), "/home");

    auto ended = confirmSignOut(view, container->sessionController());
    answer("Sign out");
    testing_support::await(std::move(ended));
    EXPECT_EQ(container->sessionProvider().status(), SessionStatus::signedOut);
    EXPECT_TRUE(reaches("/signin"));
}

// Lets a resize or a rebuilt frame finish its layout.
void settleLayout() {
    // A child's new size can post another layout request for its parent, so one pass is not enough
    // for nested layouts. Each round delivers the layout requests first and then the other events.
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// A field error of two lines makes room for itself: the input boxes keep
// their height, nothing in the card overlaps, and the card grows or scrolls.
TEST_F(AuthScreens, AFieldErrorOfTwoLinesSqueezesNothing) {
    auto *screen = waitFor<SignInScreen>();
    ASSERT_TRUE(screen);
    const QString twoLines = QStringLiteral("Enter the email address you joined your company with, for example "
                                            "name@company.com, without spaces.");
    // The wide card, the phone page, and a low window of 520 where the page has less height to
    // give.
    for (const QSize size : {QSize(1280, 800), QSize(400, 800), QSize(1280, 520)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window->resize(size);
        view->setGeometry(0, 0, size.width(), size.height());
        // The messages of the previous size are taken away first, so that the box height is
        // measured without them.
        screen->emailField()->setError(std::nullopt);
        screen->passwordField()->setError(std::nullopt);
        settleLayout();
        // The editor's parent is the frame drawn around the text. Its height is the one that would
        // shrink if the message took its room from the field.
        QWidget *emailBox = screen->emailField()->editor()->parentWidget();
        QWidget *passwordBox = screen->passwordField()->editor()->parentWidget();
        const int boxHeight = emailBox->height();
        EXPECT_GE(boxHeight, 40);

        screen->emailField()->setError(twoLines);
        screen->passwordField()->setError(twoLines);
        settleLayout();
        auto *error = screen->emailField()->findChild<ZdText *>(QStringLiteral("zdFieldError"));
        ASSERT_TRUE(error);
        // Two lines of 18 make 36, so a message cut to one line fails here.
        EXPECT_GE(error->height(), 2 * 18) << "the message has its lines";
        EXPECT_EQ(emailBox->height(), boxHeight);
        EXPECT_EQ(passwordBox->height(), boxHeight);
        EXPECT_EQ(screen->emailField()->editor()->height(), 23) << "the text inside is not clipped";
        // The card's parts follow one another without overlapping.
        QWidget *body = screen->listBox();
        // Starting at -1 lets the first part sit at 0. A part at 0 with a height of 40 has its
        // bottom at 39, so a next part at 40 passes and one at 30 fails. This expects the children
        // in their order from top to bottom.
        int bottom = -1;
        for (QWidget *part : body->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // A hidden part may keep an old position that says nothing about the layout.
            if (!part->isVisible()) continue;
            EXPECT_GE(part->y(), bottom) << part->metaObject()->className();
            bottom = part->geometry().bottom();
            // Parts that wrap their text are held to the height needed at their present width, the
            // others to their minimum hint. A part can be squeezed without overlapping its
            // neighbour, which the check above would not see.
            EXPECT_GE(part->height(), part->hasHeightForWidth() ? part->heightForWidth(part->width())
                                                                : part->minimumSizeHint().height())
                << part->metaObject()->className();
        }
        EXPECT_LE(bottom, body->height());
    }
}

// A scroll bar shows beside the sign-in page only when the page does not fit.
TEST_F(AuthScreens, TheSignInPageScrollsOnlyWhenItOverflows) {
    auto *screen = waitFor<SignInScreen>();
    ASSERT_TRUE(screen);
    struct Case {
        QSize size;
        bool scrolls;
    };
    // The first size comes back at the end, after one that overflows, to show that the bar goes
    // away again.
    for (const Case c : {Case{{1280, 800}, false}, Case{{1280, 1000}, false}, Case{{1000, 500}, true},
                         Case{{400, 900}, false}, Case{{400, 560}, true}, Case{{1280, 800}, false}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        window->resize(c.size);
        view->setGeometry(0, 0, c.size.width(), c.size.height());
        settleLayout();
        auto *area = screen->findChild<QScrollArea *>();
        ASSERT_TRUE(area);
        QScrollBar *bar = area->verticalScrollBar();
        EXPECT_EQ(bar->isVisible(), c.scrolls);
        // The range is checked beside the visibility, so a hidden bar cannot hide a page that does
        // overflow.
        EXPECT_EQ(bar->maximum() > 0, c.scrolls);
        if (!c.scrolls) continue;
        // What overflows can be reached.
        bar->setValue(bar->maximum());
        settleLayout();
        auto *line = screen->findChild<ServerLine *>();
        // The line's rectangle is moved into the viewport's coordinates, and contains() asks for
        // the whole of it, so a line cut at the edge fails.
        const QRect seen(line->mapTo(area->viewport(), QPoint(0, 0)), line->size());
        EXPECT_TRUE(area->viewport()->rect().contains(seen)) << "the last line comes into view";
        // Back to the top, so the next size does not start from a scrolled page.
        bar->setValue(0);
    }
}

// Across the wide line the same column moves between the card and the phone
// page: typed text and the focused field stay. A pushed, titled gate screen
// has its back in both forms; the phone page adds the app bar.
TEST_F(AuthScreens, TheGateColumnMovesBetweenCardAndPhonePage) {
    ASSERT_TRUE(waitFor<SignInScreen>());
    router->push(QStringLiteral("/join"));
    auto *join = waitFor<JoinScreen>();
    ASSERT_TRUE(join);
    // focusWidget() gives nothing while no window of the application is active, so the window is
    // made active before the focus is set.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    type(join->nameField(), QStringLiteral("Meera"));
    join->nameField()->editor()->setFocus();
    // The pointer is kept to show that the column is moved and not rebuilt: every form must give
    // back this same widget.
    QWidget *column = join->listBox();
    struct Case {
        QSize size;
        Screen::Form form;
    };
    // The window starts 400 wide, so these sizes cross the line three times: to the card, to the
    // phone page and back to the card.
    for (const Case c : {Case{{1280, 800}, Screen::Form::widePage}, Case{{400, 800}, Screen::Form::phone},
                         Case{{1280, 800}, Screen::Form::widePage}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        window->resize(c.size);
        view->setGeometry(0, 0, c.size.width(), c.size.height());
        settleLayout();
        EXPECT_EQ(join->form(), c.form);
        EXPECT_EQ(join->listBox(), column);
        EXPECT_TRUE(column->isVisible());
        EXPECT_EQ(join->nameField()->text(), "Meera");
        EXPECT_EQ(QApplication::focusWidget(), join->nameField()->editor());
        ASSERT_TRUE(join->backButton());
        EXPECT_TRUE(join->backButton()->isVisible());
        EXPECT_EQ(join->header() != nullptr, c.form == Screen::Form::phone);
    }
    // Join was pushed over the sign-in page, so its back button returns there.
    join->backButton()->click();
    ASSERT_TRUE(reaches("/signin"));
    auto *signIn = waitFor<SignInScreen>();
    ASSERT_TRUE(signIn);
    EXPECT_FALSE(signIn->backButton()) << "an untitled gate screen has no back";
}

// Each gate screen, phone and wide, light and dark, as pictures to look at.
TEST_F(AuthScreens, Pictures) {
    // Writes four pictures for one name: for signin they run from gate_signin_phone_light.png to
    // gate_signin_wide_dark.png. The light theme is put back at the end, so the next steps start
    // from it.
    auto snap = [&](const QString &name) {
        for (const QSize size : {QSize(400, 800), QSize(1280, 800)})
            for (const bool dark : {false, true}) {
                applyZdTheme(dark);
                window->resize(size);
                view->setGeometry(0, 0, size.width(), size.height());
                testing_support::settleForPicture(window.get());
                const QString file = QStringLiteral("gate_%1_%2_%3.png")
                                         .arg(name, size.width() > 900 ? "wide" : "phone", dark ? "dark" : "light");
                EXPECT_TRUE(window->grab().save(testing_support::outputPath(file))) << file.toStdString();
            }
        applyZdTheme(false);
    };
    snap(QStringLiteral("signin"));
    auto *signIn = waitFor<SignInScreen>();
    ASSERT_TRUE(signIn);
    const QString twoLines = QStringLiteral("Enter the email address you joined your company with, for example "
                                            "name@company.com, without spaces.");
    signIn->emailField()->setError(twoLines);
    signIn->passwordField()->setError(QStringLiteral("Enter your password."));
    // The busy state is set by hand, with no request behind it, so it stays for as long as the
    // pictures take and has to be cleared afterwards.
    signIn->signInButton()->setBusy(true);
    snap(QStringLiteral("signin_errors_waiting"));
    signIn->signInButton()->setBusy(false);
    router->push(QStringLiteral("/join"));
    auto *join = waitFor<JoinScreen>();
    ASSERT_TRUE(join);
    type(join->emailField(), QStringLiteral("typed@example.com"));
    snap(QStringLiteral("join"));
    EXPECT_EQ(join->emailField()->text(), "typed@example.com") << "typed text survives the resizes";
    router->go(QStringLiteral("/reset"));
    ASSERT_TRUE(waitFor<ResetPasswordScreen>());
    snap(QStringLiteral("reset"));

    // The screens the status shows, each on its own.
    GateServices services{&container->sessionProvider(), container->doing(), &container->serverProvider()};
    // The session stays signed out here, so the router would not stay on these pages. The screens
    // are built directly instead, with the same services the router's screens get.
    for (auto [name, make] : std::initializer_list<std::pair<const char *, std::function<QWidget *()>>>{
             {"waiting", [&] { return new WaitingScreen(services); }},
             {"offline", [&] { return new OfflineScreen(services); }},
             {"starting", [&] { return new StartingScreen; }}}) {
        window->hide();
        // The new screen becomes a sibling of the view in the same window, and the view must not
        // show behind it.
        view->hide();
        QWidget *w = make();
        w->setParent(window.get());
        w->setGeometry(0, 0, window->width(), window->height());
        window->show();
        // setParent leaves a widget hidden, so showing the window is not enough and the screen
        // needs its own show().
        w->show();
        for (const QSize size : {QSize(400, 800), QSize(1280, 800)})
            for (const bool dark : {false, true}) {
                applyZdTheme(dark);
                window->resize(size);
                w->setGeometry(0, 0, size.width(), size.height());
                testing_support::settleForPicture(window.get());
                const QString file =
                    QStringLiteral("gate_%1_%2_%3.png")
                        .arg(QString::fromLatin1(name), size.width() > 900 ? "wide" : "phone", dark ? "dark" : "light");
                EXPECT_TRUE(w->grab().save(testing_support::outputPath(file)));
            }
        applyZdTheme(false);
        // Removed before the next screen is made, so that two of them never lie in the window
        // together, and before the services it was given go out of scope.
        delete w;
    }
}

} // namespace
