/*
 * Puts the real task screens into windows for one demo person and waits on what they show. Opening
 * a screen replaces the person's previous window, and the navigation it asks for is recorded in
 * their `nav`. Opening does not promise that the data is there, so a test waits for that before it
 * looks inside.
 */
#include "task_fixture.h"

#include "core/api.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/reader.h"
#include "database.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/loaded.h"
#include "ui/kit/text.h"
#include "ui/kit/toast.h"
#include "ui/prompts/sheets.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QVBoxLayout>

using testing_support::await;
using testing_support::waitUntil;

QString TaskScreenFixture::taskId(const QString &title) {
    return server->db().scalar("SELECT id FROM tasks WHERE title = ?", {title}).toString();
}

TaskScreen *Person::open(const QString &taskId, Form form, bool dark) {
    screen = new TaskScreen(*c, taskId);
    auto shown = testing_support::showInForm(screen, form, &nav, dark);
    // The person's earlier window is destroyed here, after the new one is already up.
    window = std::move(shown.window);
    scope = shown.scope;
    return screen;
}

TaskListScreen *Person::openList(std::optional<QString> title, std::optional<QString> path, QSize size, bool dark) {
    window = std::make_unique<QWidget>();
    testing_support::showsClient(window.get(), *c);
    setThemeScope(window.get(), dark);
    auto *lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    list = new TaskListScreen(*c, std::move(title), std::move(path));
    lay->addWidget(list);
    window->resize(size);
    Navigation::attach(window.get(), &nav);
    window->show();
    TaskScreenFixture::settle();
    return list;
}

bool Person::loaded() const {
    // Data alone is not enough, as the content may still be hidden. Gives false after ten seconds.
    return waitUntil([&] {
        return screen && screen->loaded()->showing() == Loaded::Showing::data &&
               !screen->loaded()->content()->isHidden();
    });
}

// The change counters of the task list, this task and its project, in that order; comparing two
// readings shows which of them moved.
QList<quint64> Person::ticks(const TaskDetail &t) const {
    return {c->changeTicks().value("tasks"), c->changeTicks().value("task:" + t.id),
            c->changeTicks().value("project:" + t.project.id)};
}
