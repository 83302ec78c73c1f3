#include "task_fixture.h"

#include "core/api.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/reader.h"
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

QCoro::Task<std::optional<QString>> ChosenFile::chooseFile(QStringList) {
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

void TaskScreenFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    presentations::setDurationScale(0);
    StandinOptions o;
    o.dataDir = dir.path();
    o.passwordIterations = 1000;
    o.demo = true;
    o.demoPassword = kPassword;
    adjust(o);
    server = std::make_unique<StandinServer>(o);
    ASSERT_TRUE(server->start());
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
    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set("server", server->baseUrl().toString());
    p.picker = std::make_shared<ChosenFile>();
    p.c = std::make_unique<Container>(ContainerDeps{.prefs = prefs,
                                                    .tokenStore = std::make_shared<MemoryTokenStore>(),
                                                    .filePicker = p.picker});
    await(p.c->sessionProvider().controller()->signIn(name + "@demo.zandrel.test", kPassword));
    EXPECT_TRUE(waitUntil([&] { return p.c->sessionProvider().status() == SessionStatus::ready; }));
    EXPECT_EQ(p.c->myIdProvider().value(), p.id);
    return p;
}

TaskScreen *Person::open(const QString &taskId, Form form, bool dark) {
    window = std::make_unique<QWidget>();
    setThemeScope(window.get(), dark);
    auto *lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    screen = new TaskScreen(*c, taskId);
    switch (form) {
    case Form::phone:
        window->resize(390, 844);
        lay->addWidget(screen);
        break;
    case Form::pane:
        window->resize(480, 800);
        scope = new PaneScope(PaneKind::pane);
        scope->setContent(screen);
        lay->addWidget(scope);
        break;
    case Form::slide: {
        window->resize(1280, 800);
        auto *page = new QWidget;
        page->setAutoFillBackground(true);
        lay->addWidget(page);
        scope = new PaneScope(PaneKind::slide);
        scope->setContent(screen);
        window->show();
        TaskScreenFixture::settle();
        auto *layer = new SlideOverPage(scope, {}, window.get());
        layer->show();
        break;
    }
    }
    Navigation::attach(window.get(), &nav);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    TaskScreenFixture::settle();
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

void TaskScreenFixture::settle() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

Sheet *TaskScreenFixture::topSheet(const QWidget *window) {
    settle();
    const auto open = Sheet::open(window);
    return open.isEmpty() ? nullptr : open.last();
}

ZdButton *TaskScreenFixture::buttonIn(const QWidget *parent, const QString &label) {
    if (!parent)
        return nullptr;
    for (ZdButton *b : parent->findChildren<ZdButton *>())
        if (b->label() == label && b->isVisibleTo(parent->window()))
            return b;
    return nullptr;
}

QStringList TaskScreenFixture::texts(const QWidget *root) {
    QStringList out;
    if (!root)
        return out;
    for (const ZdText *t : root->findChildren<ZdText *>())
        if (t->isVisibleTo(root->window()))
            out << t->text();
    return out;
}

bool TaskScreenFixture::shows(const QWidget *root, const QString &text) { return texts(root).contains(text); }
