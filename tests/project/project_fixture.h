#pragma once
// The whole window signed in to the demo company of the in-process stand-in,
// with the helpers the project area's tests share: pushing a route, the open
// sheets, buttons and pills by label, snack bars and pictures.
#include "app.h"
#include "core/container.h"
#include "core/file_picker.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "project_standin.h"
#include "ui/kit/loaded.h"
#include "screens/project/lists_screen.h"
#include "screens/project/money_screen.h"
#include "screens/project/project_screen.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/pills.h"
#include "ui/kit/text.h"
#include "ui/kit/tick.h"
#include "ui/kit/toast.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"

#include <QTest>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace project_tests {

using testing_support::await;
using testing_support::waitUntil;

inline void settle(int turns = 6) {
    for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
}

template <typename W> QList<W *> shown(const QWidget *root) {
    QList<W *> out;
    for (W *w : root->findChildren<W *>())
        if (w->isVisibleTo(root->window())) out << w;
    return out;
}

inline bool showsText(const QWidget *root, const QString &text) {
    for (ZdText *t : root->findChildren<ZdText *>())
        if (t->text() == text && t->isVisibleTo(root->window())) return true;
    return false;
}

// Chooses the given path once, or cancels when it is empty.
class ScriptedPicker final : public FilePicker {
public:
    QString next;
    int asked = 0;
    QCoro::Task<std::optional<QString>> chooseFile(QStringList) override {
        ++asked;
        const QString path = next;
        co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
};

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<ProjectStandin>();
        auto prefs = std::make_shared<MemoryPrefs>();
        prefs->set("server", server->baseUrl());
        prefs->set("theme", "light");
        picker = std::make_shared<ScriptedPicker>();
        container = std::make_unique<Container>(ContainerDeps{
            .prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>(), .filePicker = picker});
        app = std::make_unique<ZandrelApp>(*container);
        app->resize(1280, 800);
        app->show();
        ASSERT_TRUE(waitUntil([&] { return container->sessionProvider().status() == SessionStatus::signedOut; }));
        SnackBar::setDuration(60000);
    }
    void TearDown() override {
        app.reset();
        // The readers the screens held go one turn after their last handle;
        // they must go before the container they read from.
        settle();
        container.reset();
        server.reset();
    }

    void signIn(const QString &email = ProjectStandin::owner) {
        auto task = container->sessionController().signIn(email, ProjectStandin::password);
        await(std::move(task));
        ASSERT_TRUE(waitUntil([&] { return container->sessionProvider().status() == SessionStatus::ready; }));
    }

    RouterView *view() { return app->findChild<RouterView *>(); }

    // Pushes a location and waits for the visible screen of that type that `ready` accepts.
    template <typename S> S *push(const QString &location, const std::function<bool(S *)> &ready = {}) {
        view()->push(location);
        S *found = nullptr;
        waitUntil([&] {
            found = nullptr;
            for (S *s : app->findChildren<S *>())
                if (s->isVisible() && (!ready || ready(s))) found = s;
            return found != nullptr;
        });
        settle();
        return found;
    }

    // Back to the home branch, with the pages left behind gone for good.
    void home() {
        view()->go("/home");
        // They go once the move to the branch is over.
        waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return app->findChildren<ProjectScreen *>().isEmpty() && app->findChildren<ProjectListsScreen *>().isEmpty() &&
                   app->findChildren<ProjectMoneyScreen *>().isEmpty();
        });
        settle();
    }

    Sheet *topSheet() {
        settle();
        const auto open = Sheet::open(app.get());
        return open.isEmpty() ? nullptr : open.last();
    }
    static ZdButton *button(QWidget *root, const QString &label) {
        for (ZdButton *b : root->findChildren<ZdButton *>())
            if (b->label() == label && b->isVisibleTo(root->window())) return b;
        return nullptr;
    }
    static Pill *pill(QWidget *root, const QString &group, const QString &label) {
        for (Pills *ps : root->findChildren<Pills *>()) {
            bool inGroup = false;
            for (ZdText *t : ps->findChildren<ZdText *>())
                if (t->text() == group) inGroup = true;
            if (!inGroup) continue;
            for (Pill *p : ps->pills())
                if (p->text() == label || p->accessibleName() == label) return p;
        }
        return nullptr;
    }
    static QStringList tickRows(QWidget *root) {
        QStringList out;
        for (TickRow *r : root->findChildren<TickRow *>()) {
            const auto texts = r->findChildren<ZdText *>();
            if (!texts.isEmpty()) out << texts.first()->text() + (r->checkedState().value_or(false) ? "+" : "");
        }
        return out;
    }
    QString toastText() {
        SnackBar *bar = SnackBar::current(app.get());
        return bar ? bar->text() : QString();
    }
    bool waitForToast(const QString &text) {
        return waitUntil([&] { return toastText() == text; });
    }
    void snap(QWidget *w, const QString &name) {
        // Taken once no shown view waits at its spinner (a picture of one is still a picture).
        waitUntil([&] {
            settle();
            for (const Loaded *l : w->window()->findChildren<Loaded *>())
                if (l->isVisibleTo(w->window()) && l->showing() == Loaded::Showing::spinner) return false;
            return true;
        }, std::chrono::seconds(5));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        settle();
        EXPECT_TRUE(w->grab().save(testing_support::outputPath(name + ".png"))) << name.toStdString();
    }

    std::unique_ptr<ProjectStandin> server;
    std::shared_ptr<ScriptedPicker> picker;
    std::unique_ptr<Container> container;
    std::unique_ptr<ZandrelApp> app;
};

} // namespace project_tests
