#pragma once
// The whole window on a client of a demo person (the shared demo company), with
// the helpers the project area's tests share: pushing a route, the open
// sheets, buttons and pills by label, snack bars and pictures.
#include "app.h"
#include "core/container.h"
#include "core/file_picker.h"
#include "demo_company.h"
#include "screens/project/lists_screen.h"
#include "screens/project/money_screen.h"
#include "screens/project/project_screen.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/loaded.h"
#include "ui/kit/pills.h"
#include "ui/kit/text.h"
#include "ui/kit/tick.h"
#include "ui/kit/toast.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"
#include "print_qstring.h"

#include <QTest>
#include <gtest/gtest.h>

namespace project_tests {

using testing_support::await;
using testing_support::settle;
using testing_support::waitUntil;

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

// Chooses the given path, or cancels when it is empty; counts how often it was asked.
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

// A demo person with the whole client window (side bar, top bar, the real screens).
struct ProjectPerson : testing_support::DemoPerson {
    ZandrelApp *app = nullptr; // held by `window`
    void openApp();
};

// A user of another company of its own, who is no member of the demo company.
QString otherCompanyOwner(DemoStandin &server);

class ProjectFixture : public testing_support::DemoCompanyTest<ProjectPerson> {
protected:
    void SetUp() override {
        motion.snackBar = std::chrono::seconds(60);
        DemoCompanyTest::SetUp();
    }

    // The person ("owner", "asha", or an e-mail address) signed in with the
    // whole window at 1280 × 800; `container` and `app` are theirs.
    void enter(const QString &who = QStringLiteral("owner"));

    // One value of the stand-in's store, as text.
    QString stored(const QString &sql, const QVariantList &values = {}) const;
    QString projectId(const QString &name) const;
    QString userIdByFirstName(const QString &first) const;
    // The project's newest plan event as "type|note".
    QString newestPlanEvent(const QString &projectId) const;
    // A header of the last request to exactly this path; empty when there was none.
    QByteArray lastHeader(const QByteArray &method, const QString &path, const QByteArray &name) const;
    // The server does the next such requests, then answers them with this body.
    void bodyAfterNext(const QByteArray &method, const QString &path, const QByteArray &body);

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
        settle(6);
        return found;
    }

    // Back to the home branch, with the pages left behind gone for good.
    void home() {
        view()->go("/home");
        // They go once the move to the branch is over.
        waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return app->findChildren<ProjectScreen *>().isEmpty() &&
                   app->findChildren<ProjectListsScreen *>().isEmpty() &&
                   app->findChildren<ProjectMoneyScreen *>().isEmpty();
        });
        settle(6);
    }

    Sheet *topSheet() { return testing_support::topSheet(app); }
    static ZdButton *button(QWidget *root, const QString &label) { return testing_support::buttonIn(root, label); }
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
        SnackBar *bar = SnackBar::current(app);
        return bar ? bar->text() : QString();
    }
    bool waitForToast(const QString &text) {
        return waitUntil([&] { return toastText() == text; });
    }
    void snap(QWidget *w, const QString &name) {
        testing_support::settleForPicture(w->window());
        EXPECT_TRUE(w->grab().save(testing_support::outputPath(name + ".png"))) << name.toStdString();
    }

    std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
    Container *container = nullptr;
    ZandrelApp *app = nullptr;
};

} // namespace project_tests
