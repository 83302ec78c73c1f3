#pragma once
#include <QWidget>

#include <memory>

class Container;
struct WideServices;
class QKeyEvent;
class Router;
class ThemeModeController;
class RouterView;
class ScreenRegistry;

// What the app hands the wide frame: the client's own search box, connection-lost
// strip, inbox card and sign-out question.
WideServices clientWideServices(Container &container, Router &router);

// The root window. It makes no service itself: reading the chain from the
// container creates it; the parts that hold a link follow chainChanged().
class ZandrelApp : public QWidget {
    Q_OBJECT
public:
    explicit ZandrelApp(Container &container, QWidget *parent = nullptr);
    ~ZandrelApp() override;

    // Ctrl+K as the search shortcut: a first key press (no repeat) of K with
    // a Control key held.
    static bool isSearchChord(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onApplicationStateChanged(Qt::ApplicationState state);
    bool onKey(const QKeyEvent &event);
    void afterFirstFrame();

    void buildFrame();

    Container &container_;
    std::unique_ptr<ScreenRegistry> screens_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<ThemeModeController> themeMode_;
    RouterView *view_ = nullptr;
    bool shown_ = false;
};
