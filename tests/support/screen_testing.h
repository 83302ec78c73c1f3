#pragma once
// A client signed in to a running stand-in, a window that shows one area's
// screens through a router, and the small looks into widgets that screen tests
// share.
#include "test_support.h"

#include "core/container.h"
#include "core/file_picker.h"
#include "ui/scaffold/screen_scope.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class FileOpener;
class Sheet;
class ZdButton;
class ZdField;

namespace testing_support {

// Lets what is due run: posted events, finished replies, deferred layouts.
void settle(int rounds = 5);
// Waits until no data view shown in the window is still at its spinner and
// what is due has run: the state a picture is taken in.
void settleForPicture(const QWidget *window);

// A file picker that answers what the test set (nothing: cancelled) and keeps
// the extensions it was last asked for.
class FakePicker final : public FilePicker {
public:
    std::optional<QString> answer;
    QStringList asked;
    QCoro::Task<std::optional<QString>> chooseFile(QStringList extensions) override {
        asked = extensions;
        co_return answer;
    }
};

// Stands for the router: records what the screens ask of it.
class FakeNavigation : public Navigation {
public:
    quint64 routeOf(const QWidget *) const override { return 7; }
    bool isOnStack(quint64) const override { return true; }
    bool isFirstRoute(quint64) const override { return false; }
    bool canPop() const override { return true; }
    void close(quint64 route) override { closed.append(route); }
    void go(const QString &location) override { went.append(location); }
    void push(const QString &location) override { pushed.append(location); }
    QList<quint64> closed;
    QStringList went, pushed;
};

// How a screen stands in its test window: a phone page (390 × 844), a pane
// (480 × 800), a slide-over over a wide page (1280 × 800) or a wide page.
enum class Form { phone, slide, pane, wide };
struct FormWindow {
    std::unique_ptr<QWidget> window;
    QPointer<PaneScope> scope; // none on the phone
};
// A new shown and active window holding the screen in that form, with `nav`
// standing for the router; its transitions are skipped.
FormWindow showInForm(QWidget *screen, Form form, Navigation *nav, bool dark = false);
// The window runs its transitions and snack bars as the client's view settings say
// (as the app's window does).
void showsClient(QWidget *window, const Container &c);

// The first shown button under `in` with this label; none if there is none.
ZdButton *buttonIn(const QWidget *in, const QString &label);
// The texts of the shown text widgets under `root`, in widget order.
QStringList shownTexts(const QWidget *root);
bool shows(const QWidget *root, const QString &text);
// Types into a field (either kind of editor) and lets it settle.
void typeInto(ZdField *field, const QString &text);
// The top sheet open in the window now (after what was due ran); none if none.
Sheet *topSheet(const QWidget *window);
// The same, waiting for one to open.
Sheet *waitForSheet(const QWidget *window);
// The text of the snack bar shown in the window now, or waiting for one.
QString snackText(const QWidget *window);
QString waitForSnack(const QWidget *window);
// The snack bar shown in the window stands clear of, and above, every shown
// foot bar and chat composer that it spans.
::testing::AssertionResult snackStandsAboveTheFloors(const QWidget *window);

struct ClientFakes {
    std::shared_ptr<FilePicker> filePicker{};
    std::shared_ptr<FileOpener> fileOpener{};
    std::function<QDateTime()> clock{};
    // The client's transitions and snack bars: the tests skip the transitions.
    MotionSettings motion{.durationScale = 0};
};

// A client of the stand-in at `server`, signed in as `email` (its session ready,
// or the test already failed).
std::unique_ptr<Container> signedInClient(const QString &server, const QString &email, const QString &password,
                                          ClientFakes fakes = {});

using AreaScreens = std::function<void(ScreenRegistry &, Container &)>;

// A top-level window showing a router over one area's screens; every other
// route opens an empty page, so that a push never fails.
struct RoutedWindow {
    RoutedWindow(Container &c, const AreaScreens &area, QSize size, const QString &start, bool dark = false);
    ~RoutedWindow();

    void resize(QSize size);
    // The last shown widget of the type that `pick` accepts, waiting for one.
    template <typename T> T *find(const std::function<bool(T *)> &pick = {}) const {
        T *found = nullptr;
        waitUntil([&] {
            for (T *w : window->findChildren<T *>())
                if (w->isVisible() && (!pick || pick(w))) found = w;
            return found != nullptr;
        });
        return found;
    }

    std::unique_ptr<ScreenRegistry> screens;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    RouterView *view = nullptr;
};

} // namespace testing_support
