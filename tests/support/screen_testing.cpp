/*
 * Builds the windows that screen tests look at, and reads back what they show. showInForm() puts
 * one screen in a window of a given shape, while RoutedWindow joins a registry, a router and a
 * view for a client such as signedInClient() makes. The finders judge visibility against the
 * window and skip hidden widgets. Between steps the helpers run the event loop, since layouts,
 * posted events and server answers take effect there.
 */
#include "screen_testing.h"

#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "ui/kit/button.h"
#include "ui/kit/field.h"
#include "ui/kit/loaded.h"
#include "ui/kit/text.h"
#include "ui/kit/toast.h"
#include "ui/scaffold/foot_bar.h"
#include "ui/scaffold/screen.h"
#include "ui/prompts/sheet.h"
#include "ui/router/router_table.h"
#include "ui/rows/task_widgets.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace testing_support {

namespace {
// Screens are drawn with the client's own fonts, so the pictures and the text fits the tests
// see are the ones a user sees.
void useClientFonts() {
    // A static local, so the fonts are loaded once per process, at the first window made.
    static const bool loaded = loadFonts();
    (void)loaded;
}
} // namespace

void settle(int rounds) {
    // Handling one event can post others, so several rounds let a chain of them play out.
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

void settleForPicture(const QWidget *window) {
    auto loading = [&] {
        // Spinners on hidden pages are ignored; they would hold up the picture for the full time
        // out.
        for (const Loaded *l : window->findChildren<Loaded *>())
            if (l->isVisibleTo(window) && l->showing() == Loaded::Showing::spinner) return true;
        return false;
    };
    // A picture of a spinner is still a picture: the time out is no failure.
    waitUntil(
        [&] {
            settle();
            return !loading();
        },
        std::chrono::seconds(5));
    // Pending layouts are carried out now, so the picture has the final geometry; the settle after
    // it handles what they posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    settle();
}

// The returned window owns `screen`, which is reparented into it directly or through the scope.
// Keep the result for as long as the screen is used.
FormWindow showInForm(QWidget *screen, Form form, Navigation *nav, bool dark) {
    useClientFonts();
    FormWindow out;
    out.window = std::make_unique<QWidget>();
    QWidget *window = out.window.get();
    // Theme and zero duration are set before the screen enters the window, so its first showing
    // already has them.
    setThemeScope(window, dark);
    presentations::setDurationScale(window, 0);
    auto *lay = new QVBoxLayout(window);
    lay->setContentsMargins(0, 0, 0, 0);
    switch (form) {
    case Form::phone:
    case Form::wide:
        window->resize(form == Form::phone ? QSize(390, 844) : QSize(1280, 800));
        lay->addWidget(screen);
        break;
    case Form::pane:
        window->resize(480, 800);
        out.scope = new PaneScope(PaneKind::pane);
        out.scope->setContent(screen);
        lay->addWidget(out.scope);
        break;
    case Form::slide: {
        window->resize(1280, 800);
        // An empty page for the slide-over to lie on. The window is shown and settled first, so
        // that the page has its real size when the slide-over opens.
        auto *page = new QWidget;
        page->setAutoFillBackground(true);
        lay->addWidget(page);
        out.scope = new PaneScope(PaneKind::slide);
        out.scope->setContent(screen);
        window->show();
        settle();
        (new SlideOverPage(out.scope, {}, window))->show();
        break;
    }
    }
    if (nav) Navigation::attach(window, nav);
    window->show();
    window->activateWindow();
    // activateWindow() is a request to the window system, which may not grant it in a test run.
    // Setting the active window in Qt as well lets widgets take the focus.
    QApplication::setActiveWindow(window);
    settle();
    return out;
}

ZdButton *buttonIn(const QWidget *in, const QString &label) {
    if (!in) return nullptr;
    // The label must match in full. With several visible matches the first in findChildren() order
    // is returned, and null when there is none.
    for (ZdButton *b : in->findChildren<ZdButton *>())
        if (b->label() == label && b->isVisibleTo(in->window())) return b;
    return nullptr;
}

// Collects all the text widgets first and the task rows after them, so the order of the list is
// not the order on the screen.
QStringList shownTexts(const QWidget *root) {
    QStringList out;
    if (!root) return out;
    for (const ZdText *t : root->findChildren<ZdText *>())
        if (t->isVisibleTo(root->window())) out << t->text();
    // Task rows draw their texts themselves.
    for (const TaskRow *r : root->findChildren<TaskRow *>())
        if (r->isVisibleTo(root->window())) out << r->texts();
    return out;
}

// Compares whole entries: "Save" is not found in "Save all".
bool shows(const QWidget *root, const QString &text) { return shownTexts(root).contains(text); }

// Sets the text in one go, without key events; a single-line field emits textChanged but not
// textEdited.
void typeInto(ZdField *field, const QString &text) {
    if (field->textEdit())
        field->textEdit()->setPlainText(text);
    else
        field->lineEdit()->setText(text);
    settle();
}

Sheet *topSheet(const QWidget *window) {
    // Lets a sheet that is just being opened or closed get there before the list is read.
    settle();
    const auto open = Sheet::open(window);
    return open.isEmpty() ? nullptr : open.last();
}

Sheet *waitForSheet(const QWidget *window) {
    // A time out is not reported here; the caller gets null and has to check for it.
    waitUntil([&] { return !Sheet::open(window).isEmpty(); });
    return topSheet(window);
}

QString snackText(const QWidget *window) {
    const SnackBar *s = SnackBar::current(window);
    return s ? s->text() : QString();
}

// Returns an empty string if no snack bar came in time.
QString waitForSnack(const QWidget *window) {
    waitUntil([&] { return SnackBar::current(window) != nullptr; });
    return snackText(window);
}

::testing::AssertionResult snackStandsAboveTheFloors(const QWidget *window) {
    const SnackBar *snack = SnackBar::current(window);
    if (!snack) return ::testing::AssertionFailure() << "no snack bar";
    // Snack bar and floors are both mapped to window coordinates, as they may have different
    // parents.
    const QRect s(snack->mapTo(window, QPoint()), snack->size());
    QList<const QWidget *> floors;
    for (const FootBar *f : window->findChildren<FootBar *>()) floors << f;
    // Every screen's own foot, whatever it is made of.
    for (const Screen *screen : window->findChildren<Screen *>())
        if (screen->params().footer && !floors.contains(screen->params().footer)) floors << screen->params().footer;
    for (const QWidget *w : window->findChildren<QWidget *>(QStringLiteral("composer"))) floors << w;
    int seen = 0;
    for (const QWidget *f : floors) {
        if (!f->isVisible()) continue;
        const QRect r(f->mapTo(window, QPoint()), f->size());
        // A floor beside the snack bar cannot be covered by it. QRect's right() is the last column
        // inside: a floor at x 0 with width 400 ends at 399, so a snack bar starting at 400 skips
        // it.
        if (r.right() < s.left() || r.left() > s.right()) continue;
        ++seen;
        // bottom() is the last row inside, too: a snack bar at y 700 with height 48 ends at 747,
        // so a floor at 748 passes and one at 747 fails. A snack bar lying wholly below the floor
        // fails as well.
        if (s.intersects(r) || s.bottom() >= r.top())
            return ::testing::AssertionFailure()
                   << "the snack bar at y " << s.top() << ".." << s.bottom() << " covers a "
                   << f->metaObject()->className() << " at y " << r.top() << ".." << r.bottom();
    }
    // With nothing to compare against, a success would prove nothing.
    if (seen == 0) return ::testing::AssertionFailure() << "no shown floor under the snack bar";
    return ::testing::AssertionSuccess();
}

std::unique_ptr<Container> signedInClient(const QString &server, const QString &email, const QString &password,
                                          ClientFakes fakes) {
    // Preferences and tokens are held in memory, one set per client, so several people can be
    // signed in within one process. The server address is set before the container is made.
    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set("server", server);
    auto c = std::make_unique<Container>(ContainerDeps{.prefs = prefs,
                                                       .tokenStore = std::make_shared<MemoryTokenStore>(),
                                                       .filePicker = std::move(fakes.filePicker),
                                                       .fileOpener = std::move(fakes.fileOpener),
                                                       .views = ViewSettings{.motion = fakes.motion},
                                                       .clock = std::move(fakes.clock)});
    // The end of the sign-in call is not yet a ready session, so the status is awaited separately.
    // A failure is recorded, but the client is still returned.
    await(c->sessionController().signIn(email, password));
    EXPECT_TRUE(waitUntil([&] { return c->sessionProvider().status() == SessionStatus::ready; }))
        << email.toStdString();
    return c;
}

void showsClient(QWidget *window, const Container &c) { presentations::applyMotion(window, c.viewSettings().motion); }

RoutedWindow::RoutedWindow(Container &c, const AreaScreens &area, QSize size, const QString &start, bool dark) {
    useClientFonts();
    screens = std::make_unique<ScreenRegistry>();
    area(*screens, c);
    // The area has registered its screens by now, so has() protects them. Other routes get a blank
    // widget, which lets a test navigate out of the area without building those screens.
    for (const RouteDef &r : routes::table())
        if (!screens->has(r.screen)) screens->add(r.screen, [](const RouteMatch &) { return new QWidget; });
    router = std::make_unique<Router>(*screens);
    // Joined to the session before the first go(), so the start route is resolved with the sign-in
    // known.
    router->followSession(c.sessionProvider());
    window = std::make_unique<QWidget>();
    setThemeScope(window.get(), dark);
    showsClient(window.get(), c);
    window->resize(size);
    // The window owns the view as its child; `view` is a plain pointer and ends with the window.
    view = new RouterView(*router, window.get());
    view->setGeometry(QRect(QPoint(), size));
    window->show();
    if (!start.isEmpty()) router->go(start);
    settle();
}

RoutedWindow::~RoutedWindow() {
    // The screens go before the router that made them, and both before the
    // client (which the caller drops after this).
    window.reset();
    router.reset();
    screens.reset();
    // Runs what the destructors posted while the client is still alive.
    settle(3);
}

void RoutedWindow::resize(QSize size) {
    window->resize(size);
    // The window has no layout, so the view does not follow its size by itself.
    view->setGeometry(QRect(QPoint(), size));
    settle();
}

} // namespace testing_support
