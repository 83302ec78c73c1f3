#include "app.h"
#include "core/container.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/reader.h"
#include "screens/auth/gate_services.h"
#include "ui/fonts.h"
#include "ui/kit/plain_text_guard.h"
#include "ui/router.h"
#include "ui/router_table.h"
#include "ui/router_view.h"
#include "ui/theme_apply.h"
#include <QLabel>
#include <QVBoxLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

ZandrelApp::ZandrelApp(Container &container, QWidget *parent) : QWidget(parent), container_(container) {
    setWindowTitle(QStringLiteral("Zandrel"));
    resize(1280, 800);
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ZandrelApp::onApplicationStateChanged);
    connect(&container_, &Container::chainChanged, this, &ZandrelApp::build);
    build();
    buildFrame();
}

ZandrelApp::~ZandrelApp() {
    qApp->removeEventFilter(this);
    delete view_;
    view_ = nullptr;
}

// The router shows the gate screens; areas whose screens are not built yet
// show their name until they are.
void ZandrelApp::buildFrame() {
    if (!loadFonts()) qWarning("Zandrel: some bundled fonts did not load; using fallbacks");
    installPlainTextGuard();
    applyZdTheme(false);
    ReaderRegistry::of(container_).setOrgId(&container_.orgIdProvider());

    screens_ = std::make_unique<ScreenRegistry>();
    GateServices services{&container_.sessionProvider(), [c = &container_] { return &c->apiProvider(); },
                          &container_.serverProvider()};
    registerGateScreens(*screens_, services);
    for (const RouteDef &route : routes::table()) {
        if (screens_->has(route.screen)) continue;
        screens_->add(route.screen, [name = route.screen](const RouteMatch &) {
            auto *label = new QLabel(name);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignCenter);
            return static_cast<QWidget *>(label);
        });
    }
    router_ = std::make_unique<Router>(*screens_);
    SessionProvider *provider = &container_.sessionProvider();
    router_->setStatusSource([provider] { return provider->status(); });
    connect(provider, &SessionProvider::statusChanged, router_.get(), [r = router_.get()] { r->refresh(); });
    view_ = new RouterView(*router_, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    router_->start();
}

void ZandrelApp::build() { container_.syncHubProvider(); }

bool ZandrelApp::isSearchChord(const QKeyEvent &event) {
    return event.type() == QEvent::KeyPress && !event.isAutoRepeat() && event.key() == Qt::Key_K &&
           event.modifiers().testFlag(Qt::ControlModifier);
}

bool ZandrelApp::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && onKey(static_cast<const QKeyEvent &>(*event))) return true;
    return QWidget::eventFilter(watched, event);
}

bool ZandrelApp::onKey(const QKeyEvent &event) { return isSearchChord(event) && width() >= 900 && openSearch(); }

bool ZandrelApp::openSearch() { return false; }

void ZandrelApp::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) return;
}

void ZandrelApp::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    QTimer::singleShot(0, this, &ZandrelApp::afterFirstFrame);
}

void ZandrelApp::afterFirstFrame() {}
