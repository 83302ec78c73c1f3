#include "app.h"
#include "core/change_keys.h"
#include "core/container.h"
#include "core/realtime.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/sync_hub.h"
#include "core/theme.h"
#include "data/reader.h"
#include "screens/more/more_screens.h"
#include "screens/people/people_screens.h"
#include "screens/auth/auth_screens.h"
#include "screens/home/home_screens.h"
#include "screens/task_new/task_new_screens.h"
#include "screens/inbox/inbox_screens.h"
#include "screens/task/task_screens.h"
#include "screens/buying/buying_screens.h"
#include "screens/projects/projects_screens.h"
#include "screens/chat/chat_screens.h"
#include "screens/project/project_screens.h"
#include "screens/plan/plan_screens.h"
#include "screens/quotations/quotation_screens.h"
#include "screens/expenses/expense_screens.h"
#include "screens/stats/stats_screens.h"
#include "screens/auth/confirm_sign_out.h"
#include "screens/inbox/inbox_card.h"
#include "ui/frames/app_frame.h"
#include "ui/frames/live_strip.h"
#include "ui/scaffold/fonts.h"
#include "ui/kit/notes.h"
#include "ui/search/search.h"
#include "ui/prompts/update_dialog.h"
#include "ui/kit/plain_text_guard.h"
#include "ui/kit/press_grace.h"
#include "ui/scaffold/presentations.h"
#include "ui/router/router.h"
#include "ui/router/router_table.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/screen.h"
#include "ui/scaffold/theme_apply.h"
#include <QLabel>
#include <QVBoxLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

ZandrelApp::ZandrelApp(Container &container, QWidget *parent) : QWidget(parent), container_(container) {
    setWindowTitle(QStringLiteral("Zandrel"));
    resize(1280, 800);
    press_grace::setGrace(this, container_.viewSettings().press.grace);
    presentations::applyMotion(this, container_.viewSettings().motion);
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ZandrelApp::onApplicationStateChanged);
    buildFrame();
}

ZandrelApp::~ZandrelApp() {
    qApp->removeEventFilter(this);
    delete view_;
    view_ = nullptr;
}

namespace {
// "ProjectDetailScreen" -> "Project detail": what a placeholder page is called.
QString areaName(const QString &screenClass) {
    QString name = screenClass;
    if (name.endsWith(QLatin1String("Screen"))) name.chop(6);
    QString spaced;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (i > 0 && name.at(i).isUpper()) {
            spaced += QLatin1Char(' ');
            spaced += name.at(i).toLower();
        } else {
            spaced += name.at(i);
        }
    }
    return spaced;
}
} // namespace

WideServices clientWideServices(Container &container, Router &router) {
    WideServices s;
    s.container = &container;
    s.router = &router;
    SearchServices search{&container, &router};
    s.searchBox = [search](QWidget *parent) -> QWidget * { return new SearchBox(search, parent); };
    s.liveStrip = [c = &container](QWidget *parent) -> QWidget * { return new LiveStrip(*c, parent); };
    s.showInbox = [c = &container, r = &router](QWidget *context) {
        showInboxCard(context, *c, [r](const QString &route) { r->push(route); });
    };
    s.askSignOut = [c = &container](QWidget *context) -> QCoro::Task<void> {
        // The controller of the moment: a new server address makes a new one.
        if (SessionController *session = c->sessionProvider().controller()) return confirmSignOut(context, *session);
        return []() -> QCoro::Task<void> { co_return; }();
    };
    return s;
}

// The router shows the gate screens; areas whose screens are not built yet
// show their name until they are.
void ZandrelApp::buildFrame() {
    // The session first: a stored sign-in's first requests are under way
    // while the fonts, the theme and the screens are set up.
    SessionProvider &session = container_.sessionProvider();
    if (!loadFonts()) qWarning("Zandrel: some bundled fonts did not load; using fallbacks");
    installPlainTextGuard();
    themeMode_ = std::make_unique<ThemeModeController>(container_.prefsProvider(), [] { return platformIsDark(); });
    applyZdTheme(themeMode_->isDark());
    connect(themeMode_.get(), &ThemeModeController::darkChanged, this, [](bool dark) { applyZdTheme(dark); });

    screens_ = std::make_unique<ScreenRegistry>();
    GateServices services{&session, container_.doing(), &container_.serverProvider()};
    registerAuthScreens(*screens_, services);
    registerTaskScreens(*screens_, container_);
    registerHomeScreens(*screens_, container_);
    registerNewTaskScreens(*screens_, container_);
    registerInboxScreens(*screens_, container_);
    registerBuyingScreens(*screens_, container_);
    registerProjectScreens(*screens_, container_);
    registerPlanScreens(*screens_, container_);
    registerProjectsScreens(*screens_, container_);
    registerChatScreens(*screens_, container_);
    registerMoreScreens(*screens_, container_, *themeMode_);
    registerPeopleScreens(*screens_, container_);
    registerQuotationScreens(*screens_, container_);
    registerExpenseScreens(*screens_, container_);
    registerStatsScreens(*screens_, container_);
    for (const RouteDef &route : routes::table()) {
        if (screens_->has(route.screen)) continue;
        const bool branch = route.branch >= 0;
        screens_->add(route.screen, [name = areaName(route.screen), branch](const RouteMatch &) -> QWidget * {
            auto *note = new EmptyNote(name, QStringLiteral("info_outline"));
            // A branch root stands in the shell's frame; any other page is a
            // Screen, so it keeps the side bar or a way back like the real ones.
            if (branch) return note;
            ScreenParams p;
            p.title = name;
            p.children = {note};
            return new Screen(p);
        });
    }
    router_ = std::make_unique<Router>(*screens_);
    router_->followSession(session);
    const SearchServices search{&container_, router_.get()};
    installSearchIcon(*screens_, search);
    installFrames(*screens_, clientWideServices(container_, *router_));
    view_ = new RouterView(*router_, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    router_->start();
}

bool ZandrelApp::isSearchChord(const QKeyEvent &event) {
    return event.type() == QEvent::KeyPress && !event.isAutoRepeat() && event.key() == Qt::Key_K &&
           event.modifiers().testFlag(Qt::ControlModifier);
}

bool ZandrelApp::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && onKey(static_cast<const QKeyEvent &>(*event))) return true;
    return QWidget::eventFilter(watched, event);
}

// Ctrl+K: the search decides whether the key is taken (wide enough and
// signed in); otherwise it goes on to the focused widget.
bool ZandrelApp::onKey(const QKeyEvent &event) {
    return isSearchChord(event) && searchShortcut(this, SearchServices{&container_, router_.get()});
}

void ZandrelApp::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) return;
    if (container_.sessionProvider().status() != SessionStatus::ready) return;
    // Back in the foreground: the live channel may have slept, so reconnect
    // and let every reader fetch once.
    container_.realtimeProvider().wake();
    container_.syncHubProvider().changed({keys::all()});
}

void ZandrelApp::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    QTimer::singleShot(0, this, &ZandrelApp::afterFirstFrame);
}

// One silent update check per start, only where updating is possible.
void ZandrelApp::afterFirstFrame() {
    if (Updates *updates = container_.updatesIfProvided()) checkUpdatesAfterFirstFrame(this, updates);
}
