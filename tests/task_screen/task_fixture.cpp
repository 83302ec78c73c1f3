#include "task_fixture.h"

#include "core/api.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/reader.h"
#include "demo_server.h"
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

namespace {
const char *kPassword = "demo-password-1";
}

void TaskScreenFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    presentations::setDurationScale(0);
    server = testing_support::startDemoServer(dir.path(), kPassword, [this](StandinOptions &o) { adjust(o); });
    ASSERT_TRUE(server);
}

void TaskScreenFixture::TearDown() {
    for (auto &[name, p] : people) {
        p->window.reset();
        p->c.reset();
    }
    people.clear();
    server.reset();
}

QString TaskScreenFixture::userId(const QString &name) {
    return server->db().scalar("SELECT id FROM users WHERE email = ?", {name + "@demo.zandrel.test"}).toString();
}

QString TaskScreenFixture::taskId(const QString &title) {
    return server->db().scalar("SELECT id FROM tasks WHERE title = ?", {title}).toString();
}

Person &TaskScreenFixture::as(const QString &name) {
    auto &slot = people[name];
    if (slot)
        return *slot;
    slot = std::make_unique<Person>();
    Person &p = *slot;
    p.id = userId(name);
    p.c = testing_support::signedInClient(server->baseUrl().toString(), name + "@demo.zandrel.test", kPassword,
                                          {.filePicker = p.picker});
    EXPECT_EQ(p.c->myIdProvider().value(), p.id);
    return p;
}

TaskScreen *Person::open(const QString &taskId, Form form, bool dark) {
    screen = new TaskScreen(*c, taskId);
    auto shown = testing_support::showInForm(screen, form, &nav, dark);
    window = std::move(shown.window);
    scope = shown.scope;
    return screen;
}

TaskListScreen *Person::openList(std::optional<QString> title, std::optional<QString> path, QSize size, bool dark) {
    window = std::make_unique<QWidget>();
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
    return waitUntil([&] {
        return screen && screen->loaded()->showing() == Loaded::Showing::data && !screen->loaded()->content()->isHidden();
    });
}

QList<quint64> Person::ticks(const TaskDetail &t) const {
    return {c->changeTicks().value("tasks"), c->changeTicks().value("task:" + t.id),
            c->changeTicks().value("project:" + t.project.id)};
}
