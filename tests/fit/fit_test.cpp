// Every screen the demo company reaches, in the whole window at the phone size
// and the three wide ones: each text has the height its lines need at its
// width, no figure is cut short, no widget reaches outside the window or past
// its parent's sides, and nothing scrolls sideways. Once with the demo's own
// names and once with the long names and large amounts of long answers.
#include "demo_company.h"
#include "screens/buying/ask_to_buy_screen.h"
#include "screens/task/note_composer.h"
#include "screens/task/task_history.h"
#include "screens/task/task_screen.h"
#include "ui/frames/live_strip.h"
#include "ui/frames/side_bar.h"
#include "core/session.h"
#include "ui/kit/action_button.h"
#include "ui/kit/toast.h"
#include "ui/kit/text.h"
#include "ui/prompts/sheet.h"
#include "ui/lists/table.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/theme_apply.h"
#include "whole_window.h"

#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

using testing_support::settle;
using testing_support::waitUntil;

const QSize kSizes[] = {{420, 860}, {1280, 800}, {1400, 900}, {1920, 1080}};

// An amount, a count, a share or a day of the month: what is never cut short.
bool isFigureText(const QString &text) {
    static const QRegularExpression figure(QStringLiteral(R"(^[−+-]?₹?\s?\d[\d,.]*\s?%?$)"));
    return figure.match(text.trimmed()).hasMatch();
}

QString describe(const QWidget *w, const QWidget *window) {
    const QRect r(w->mapTo(window, QPoint()), w->size());
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (const auto *t = qobject_cast<const ZdText *>(w))
        name += QStringLiteral(" \"%1\"").arg(t->text().left(60));
    else if (!w->objectName().isEmpty())
        name += QStringLiteral(" #") + w->objectName();
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (!p->accessibleName().isEmpty()) {
            name += QStringLiteral(" in \"%1\"").arg(p->accessibleName().left(40));
            break;
        }
    return QStringLiteral("%1 at %2,%3 %4x%5").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The viewport of a scroll area: what stands in it may reach past it (down;
// sideways is checked on the scroll area itself).
bool isViewport(const QWidget *w) {
    const auto *area = w ? qobject_cast<const QAbstractScrollArea *>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w;
}
bool inViewport(const QWidget *w, const QWidget *window) {
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (isViewport(p)) return true;
    return false;
}

// What does not fit in the window as it stands now.
QStringList misfits(QWidget *window) {
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0) continue;
        if (auto *t = qobject_cast<ZdText *>(w); t && !t->text().isEmpty()) {
            const int line = int(std::ceil(t->style().height));
            const int needs = t->hasHeightForWidth() ? t->heightForWidth(t->width()) : line;
            if (t->height() < needs) out << QStringLiteral("%1 needs %2 px high").arg(describe(w, window)).arg(needs);
            if (isFigureText(t->text()) && (t->elided() || t->lineRects().size() > 1))
                out << QStringLiteral("%1 is cut short or broken").arg(describe(w, window));
            for (const QRectF &l : t->lineRects())
                if (l.left() < 0 || l.right() > t->width() + 0.5) {
                    out << QStringLiteral("%1 draws a line at %2..%3")
                               .arg(describe(w, window))
                               .arg(l.left())
                               .arg(l.right());
                    break;
                }
        }
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            const QScrollBar *bar = area->horizontalScrollBar();
            // A strip of chips made to scroll sideways, with no way down, is no page that does.
            const bool strip = area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                               area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                               !qobject_cast<ZdTable *>(area->parentWidget());
            if (bar->maximum() > 0 && !strip)
                out << QStringLiteral("%1 scrolls sideways by %2 px").arg(describe(w, window)).arg(bar->maximum());
        }
        const QWidget *parent = w->parentWidget();
        if (!parent || isViewport(parent)) continue;
        if (!inViewport(w, window)) {
            const QRect r(w->mapTo(window, QPoint()), w->size());
            if (!window->rect().contains(r))
                out << QStringLiteral("%1 reaches outside the window").arg(describe(w, window));
        }
        if (w->x() < 0 || w->x() + w->width() > parent->width())
            out << QStringLiteral("%1 reaches past the sides of its parent (%2 wide)")
                       .arg(describe(w, window))
                       .arg(parent->width());
    }
    return out;
}

class Fit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::prepareScreenTests(); }

    // Signs the owner in and shows the window, after `before` changed the store.
    void start(const std::function<void(DemoStandin &)> &before = {}) {
        server = std::make_unique<DemoStandin>(whole_window::password);
        if (before) before(*server);
        container = testing_support::signedInClient(server->baseUrl(), whole_window::owner, whole_window::password);
        app = std::make_unique<ZandrelApp>(*container);
        app->resize(kSizes[0]);
        app->show();
        settle();
        // FIT_DARK=1 with FIT_PICTURES=1: the pictures in the dark theme.
        if (!qEnvironmentVariableIsEmpty("FIT_DARK")) applyZdTheme(true);
    }
    void TearDown() override {
        applyZdTheme(false);
        app.reset();
        settle();
        container.reset();
        server.reset();
    }
    Router &router() { return app->findChild<RouterView *>()->router(); }
    QString one(const QString &sql) { return server->scalar(sql).toString(); }
    // A project's open tasks as a list (a pane beside it on wide windows).
    static QString tasksOf(const QString &project) {
        return routes::pathWith(QStringLiteral("/tasks?title="), QStringLiteral("Open tasks")) +
               routes::pathWith(QStringLiteral("&path="), "/projects/" + project + "/tasks/?state=open");
    }

    // Each place the demo reaches, at each size: what does not fit.
    void everyScreenFits() {
        const QString project = one("SELECT project_id FROM material_lines WHERE kind = 'material' LIMIT 1");
        const QString task = one("SELECT task_id FROM task_events GROUP BY task_id ORDER BY COUNT(*) DESC LIMIT 1");
        const QString step = one("SELECT id FROM plan_steps WHERE project_id = '" + project + "' LIMIT 1");
        const QString quotation = one("SELECT id FROM quotations LIMIT 1");
        const QString purchase = one("SELECT id FROM purchases ORDER BY (SELECT COUNT(*) FROM purchase_lines l "
                                     "WHERE l.purchase_id = purchases.id) DESC LIMIT 1");
        const QString person = one("SELECT user_id FROM memberships WHERE role <> 'owner' LIMIT 1");
        ASSERT_FALSE(project.isEmpty() || task.isEmpty() || step.isEmpty() || quotation.isEmpty() ||
                     purchase.isEmpty() || person.isEmpty());
        const QStringList places{"/home",
                                 "/projects",
                                 "/buying",
                                 "/chat",
                                 "/more",
                                 "/inbox",
                                 "/profile",
                                 "/project/" + project,
                                 "/project/" + project + "?tab=plan",
                                 "/project/" + project + "?tab=tasks",
                                 "/project/" + project + "?tab=purchase",
                                 "/project/" + project + "/meetings",
                                 "/project/" + project + "/lists",
                                 "/project/" + project + "/money",
                                 "/project/" + project + "/history",
                                 "/step/" + step,
                                 "/task/" + task,
                                 "/task/new",
                                 "/task/new?project=" + project,
                                 "/quotations",
                                 "/quotation/" + quotation,
                                 "/purchase/" + purchase,
                                 "/buy?project=" + project,
                                 "/expenses",
                                 "/expenses/add",
                                 "/expenses/pay",
                                 "/stats/me",
                                 "/stats/people",
                                 "/stats/person/" + person,
                                 "/money",
                                 "/people",
                                 "/standard-steps",
                                 "/chat/org?title=Company",
                                 "/chat/" + project + "?title=Project",
                                 tasksOf(project)};
        for (const QString &place : places) {
            router().go(QStringLiteral("/home"));
            settle();
            if (place != "/home") router().push(place);
            checkSizes(place);
        }
        // The task's history in its sheet.
        router().go(QStringLiteral("/home"));
        settle();
        router().push("/task/" + task);
        settle();
        testing_support::settleForPicture(app.get());
        auto history = showTaskHistory(app.get(), *container, task);
        ASSERT_TRUE(testing_support::waitForSheet(app.get()));
        checkSizes("the history of a task");
        for (Sheet *s : Sheet::open(app.get())) s->dismiss();
        settle();
    }

    // The phone's strip once the live connection has been lost a while, and the
    // offline screen in its forms for a server out of reach and for an answer
    // it cannot read.
    void connectionScreensFit() {
        // The phone's strip once the live connection has been lost a while.
        app->resize(kSizes[0]);
        router().go(QStringLiteral("/home"));
        settle();
        server->stop();
        ASSERT_TRUE(waitUntil(
            [&] {
                for (LiveStrip *strip : app->findChildren<LiveStrip *>())
                    if (strip->isVisible() && strip->shown()) return true;
                return false;
            },
            std::chrono::seconds(15)));
        checkSize("the connection-lost strip", kSizes[0]);
    }
    void offlineScreenFits() {
        server->stop();
        auto reload = container->sessionController().reload();
        ASSERT_TRUE(waitUntil([&] { return router().path() == QLatin1String("/offline"); }, std::chrono::seconds(15)));
        checkSizes("the offline screen");
        server->restart();
        server->failNext("GET", "/me/", 200, "not the answer", 5);
        auto again = container->sessionController().reload();
        ASSERT_TRUE(
            waitUntil([&] { return container->sessionController().state().unreadable; }, std::chrono::seconds(15)));
        checkSizes("the offline screen, unreadable");
    }

    void checkSizes(const QString &place) {
        for (QSize size : kSizes) checkSize(place, size);
    }
    void checkSize(const QString &place, QSize size) {
        {
            app->resize(size);
            testing_support::settleForPicture(app.get());
            settle(10);
            // What was replaced and is only waiting to go is not looked at.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QStringList found = misfits(app.get());
            EXPECT_TRUE(found.isEmpty()) << place.toStdString() << " at " << size.width() << "x" << size.height()
                                         << ":\n  " << found.join("\n  ").toStdString();
            if (!qEnvironmentVariableIsEmpty("FIT_PICTURES")) {
                QString name = place;
                name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
                app->grab().save(testing_support::outputPath(
                    QStringLiteral("fit%1_%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
            }
        }
    }

    std::unique_ptr<DemoStandin> server;
    std::unique_ptr<Container> container;
    std::unique_ptr<ZandrelApp> app;
};

TEST_F(Fit, EveryScreenOfTheDemoCompany) {
    start();
    everyScreenFits();
}

// On a phone the connection-lost strip's message wraps onto as many lines as it needs.
TEST_F(Fit, TheConnectionLostStrip) {
    start();
    connectionScreensFit();
}

// The offline screen's centred column is as tall as its texts at its own width.
TEST_F(Fit, TheOfflineScreen) {
    start();
    offlineScreenFits();
}

// The names and amounts of long answers: each name ends in its number among
// thousands, a person's jobs line is long, totals run to crores.
TEST_F(Fit, EveryScreenWithLongNames) {
    start([](DemoStandin &s) {
        const QString longer = QStringLiteral(" of the east wing, second floor, with the extension (4,999)");
        s.run("UPDATE projects SET name = name || ?", {longer});
        s.run("UPDATE tasks SET title = title || ?", {longer});
        s.run("UPDATE plan_steps SET name = name || ?", {longer});
        s.run("UPDATE purchases SET title = title || ?", {longer});
        s.run("UPDATE quotations SET title = title || ?", {longer});
        s.run("UPDATE purchase_lines SET item = item || ?, estimated_cost = '1235067.80'", {longer});
        s.run("UPDATE material_lines SET item = item || ?", {longer});
        s.run("UPDATE users SET last_name = last_name || ' Ramachandran-Venkataraman'");
    });
    everyScreenFits();
}

// The rect of a widget in the view of the scroll area it stands in.
QRect inView(const QWidget *w) {
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (isViewport(p)) return QRect(w->mapTo(p, QPoint()), w->size());
    return {};
}
bool wholeInView(const QWidget *w) {
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (isViewport(p)) return p->rect().contains(inView(w));
    return false;
}

// The note composer in the pane of a wide task list stays whole in view as it
// grows to four lines, and after its note is sent while it keeps the focus.
TEST_F(Fit, TheNoteComposerStaysInViewWhileTyping) {
    start();
    const QString project = one("SELECT project_id FROM tasks GROUP BY project_id ORDER BY COUNT(*) DESC LIMIT 1");
    app->resize(1400, 900);
    settle();
    router().go(QStringLiteral("/home"));
    settle();
    router().push(tasksOf(project));
    TaskScreen *task = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        task = nullptr;
        for (TaskScreen *t : app->findChildren<TaskScreen *>())
            if (t->isVisible() && t->form() == Screen::Form::pane && t->composer()->isVisible()) task = t;
        return task != nullptr;
    }));
    testing_support::settleForPicture(app.get());
    NoteComposer *composer = task->composer();
    QScrollArea *scroll = task->list();
    ASSERT_TRUE(scroll);
    // The user scrolled down to it and types.
    scroll->ensureWidgetVisible(composer, 0, 0);
    settle();
    ASSERT_TRUE(wholeInView(composer));
    composer->editor()->setFocus(Qt::MouseFocusReason);
    QString text = QStringLiteral("The shelf brackets came");
    for (const char *more : {"\nin the wrong size,", "\nso the fitting waits", "\nfor the new ones."}) {
        text += QString::fromLatin1(more);
        composer->editor()->setPlainText(text);
        composer->editor()->moveCursor(QTextCursor::End);
        settle(10);
        EXPECT_TRUE(wholeInView(composer))
            << "composer at " << inView(composer).y() << ".." << inView(composer).bottom() << " in a view "
            << scroll->viewport()->height() << " high";
        EXPECT_GE(composer->sendButton()->height(), 48);
    }
    const int notes = int(server->scalar("SELECT COUNT(*) FROM task_comments").toInt());
    // The pane's buttons take no press for a moment after it arrived: pressed until one is taken.
    ASSERT_TRUE(waitUntil([&] {
        if (!composer->sending()) composer->submit();
        return server->scalar("SELECT COUNT(*) FROM task_comments").toInt() > notes;
    }));
    ASSERT_TRUE(waitUntil([&] { return composer->editor()->toPlainText().isEmpty(); }));
    testing_support::settleForPicture(app.get());
    settle(10);
    EXPECT_TRUE(composer->editor()->hasFocus());
    EXPECT_TRUE(wholeInView(composer)) << "composer at " << inView(composer).y() << " in a view "
                                       << scroll->viewport()->height() << " high";
}

// A snack bar stands above the ask-to-buy form's foot, on a phone page and in
// the wide dialog.
TEST_F(Fit, SnackBarsStandAboveTheAskToBuyFoot) {
    start();
    const QString project = one("SELECT project_id FROM material_lines WHERE kind = 'material' LIMIT 1");
    for (QSize size : {QSize(420, 860), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        app->resize(size);
        settle();
        router().go(QStringLiteral("/home"));
        settle();
        router().push("/buy?project=" + project);
        AskToBuyScreen *form = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            form = nullptr;
            for (AskToBuyScreen *f : app->findChildren<AskToBuyScreen *>())
                if (f->isVisible() && f->params().footer && f->params().footer->isVisible()) form = f;
            return form != nullptr;
        }));
        testing_support::settleForPicture(app.get());
        toast(form,
              QStringLiteral("Cannot reach the server. Check the internet connection and try again in a moment."));
        settle(10);
        EXPECT_TRUE(testing_support::snackStandsAboveTheFloors(app.get()));
    }
}

// A person's numbers slide over the People page: the side bar lights People.
TEST_F(Fit, TheSideBarLightsThePageUnderASlideOver) {
    start();
    app->resize(1280, 800);
    settle();
    const QString person = one("SELECT user_id FROM memberships WHERE role <> 'owner' LIMIT 1");
    const auto lit = [&] {
        QStringList on;
        for (SideBar *bar : app->findChildren<SideBar *>())
            if (bar->isVisible())
                for (NavItem *i : bar->items())
                    if (i->active()) on << i->entry().label;
        on.removeDuplicates();
        return on.join(',');
    };
    router().go(QStringLiteral("/people"));
    ASSERT_TRUE(waitUntil([&] { return lit() == QLatin1String("People"); })) << lit().toStdString();
    router().push("/stats/person/" + person);
    ASSERT_TRUE(waitUntil([&] { return router().path().startsWith(QLatin1String("/stats/person/")); }));
    settle(10);
    EXPECT_EQ(lit(), "People");
}

} // namespace
