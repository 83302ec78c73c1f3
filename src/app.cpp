#include "app.h"
#include "core/container.h"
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
}

ZandrelApp::~ZandrelApp() { qApp->removeEventFilter(this); }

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
