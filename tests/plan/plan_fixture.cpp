#include "plan_fixture.h"

#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/field.h"
#include "ui/kit/loaded.h"
#include "ui/kit/text.h"
#include "ui/kit/toast.h"
#include "ui/prompts/sheets.h"
#include "ui/rows/status.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

using testing_support::await;
using testing_support::waitUntil;

namespace plan_tests {

namespace {
const char *kPlanPassword = "demo-password-1";
}

QCoro::Task<std::optional<QString>> PlanPicker::chooseFile(QStringList) {
    if (path.isEmpty()) co_return std::nullopt;
    co_return path;
}

void PlanFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    presentations::setDurationScale(0);
    SnackBar::setDuration(60000);
    StandinOptions o;
    o.dataDir = dir.path();
    o.passwordIterations = 1000;
    o.demo = true;
    o.demoPassword = kPlanPassword;
    server = std::make_unique<StandinServer>(o);
    ASSERT_TRUE(server->start());
}

void PlanFixture::TearDown() {
    for (auto &[name, p] : people) p->window.reset();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    for (auto &[name, p] : people) p->c.reset();
    people.clear();
    server.reset();
}

QString PlanFixture::userId(const QString &name) {
    return server->db().scalar("SELECT id FROM users WHERE email = ?", {name + "@demo.zandrel.test"}).toString();
}

QString PlanFixture::projectId(const QString &name) {
    return server->db().scalar("SELECT id FROM projects WHERE name = ?", {name}).toString();
}

QString PlanFixture::stepId(const QString &project, const QString &step) {
    return server->db()
        .scalar("SELECT s.id FROM plan_steps s JOIN projects p ON p.id = s.project_id WHERE p.name = ? AND s.name = ?",
                {project, step})
        .toString();
}

QString PlanFixture::stepState(const QString &id) {
    return server->db().scalar("SELECT state FROM plan_steps WHERE id = ?", {id}).toString();
}

PlanPerson &PlanFixture::as(const QString &name) {
    auto &slot = people[name];
    if (slot) return *slot;
    slot = std::make_unique<PlanPerson>();
    PlanPerson &p = *slot;
    p.id = userId(name);
    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set("server", server->baseUrl().toString());
    p.picker = std::make_shared<PlanPicker>();
    p.c = std::make_unique<Container>(ContainerDeps{
        .prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>(), .filePicker = p.picker});
    await(p.c->sessionProvider().controller()->signIn(name + "@demo.zandrel.test", kPlanPassword));
    EXPECT_TRUE(waitUntil([&] { return p.c->sessionProvider().status() == SessionStatus::ready; }));
    return p;
}

StepScreen *PlanPerson::openStep(const QString &stepId, Form form, bool dark) {
    window = std::make_unique<QWidget>();
    setThemeScope(window.get(), dark);
    auto *lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    step = new StepScreen(*c, stepId);
    switch (form) {
    case Form::phone:
        window->resize(390, 844);
        lay->addWidget(step);
        break;
    case Form::pane:
        window->resize(480, 800);
        scope = new PaneScope(PaneKind::pane);
        scope->setContent(step);
        lay->addWidget(scope);
        break;
    case Form::slide: {
        window->resize(1280, 800);
        auto *page = new QWidget;
        page->setAutoFillBackground(true);
        lay->addWidget(page);
        scope = new PaneScope(PaneKind::slide);
        scope->setContent(step);
        window->show();
        PlanFixture::settle();
        auto *layer = new SlideOverPage(scope, {}, window.get());
        layer->show();
        break;
    }
    }
    Navigation::attach(window.get(), &nav);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    PlanFixture::settle();
    return step;
}

ProjectScreen *PlanPerson::openPlan(const QString &projectId, QSize size, bool dark, const QString &tab) {
    window = std::make_unique<QWidget>();
    setThemeScope(window.get(), dark);
    auto *lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    window->resize(size);
    Navigation::attach(window.get(), &nav);
    window->show();
    PlanFixture::settle();
    project = new ProjectScreen(*c, projectId, tab);
    lay->addWidget(project);
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    PlanFixture::settle();
    return project;
}

bool PlanPerson::stepLoaded() const {
    return waitUntil([&] {
        return step && step->loaded()->showing() == Loaded::Showing::data && !step->loaded()->content()->isHidden();
    });
}

void PlanFixture::settle(int turns) {
    for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
}

Sheet *PlanFixture::topSheet(const QWidget *window) {
    settle();
    const auto open = Sheet::open(window);
    return open.isEmpty() ? nullptr : open.last();
}

ZdButton *PlanFixture::buttonIn(const QWidget *parent, const QString &label) {
    if (!parent) return nullptr;
    for (ZdButton *b : parent->findChildren<ZdButton *>())
        if (b->label() == label && b->isVisibleTo(parent->window())) return b;
    return nullptr;
}

QStringList PlanFixture::texts(const QWidget *root) {
    QStringList out;
    if (!root) return out;
    for (const ZdText *t : root->findChildren<ZdText *>())
        if (t->isVisibleTo(root->window())) out << t->text();
    return out;
}

bool PlanFixture::shows(const QWidget *root, const QString &text) { return texts(root).contains(text); }

QStringList PlanFixture::chips(const QWidget *root) {
    QStringList out;
    if (!root) return out;
    for (const StatusChip *c : root->findChildren<StatusChip *>())
        if (c->isVisibleTo(root->window())) out << c->lamp().label;
    return out;
}

QString PlanFixture::snack(const QWidget *w) {
    const SnackBar *s = SnackBar::current(w);
    return s ? s->text() : QString();
}

void PlanFixture::typeInto(Sheet *sheet, const QString &text, int field) {
    const auto fields = sheet->findChildren<ZdField *>();
    ASSERT_GT(fields.size(), field);
    ZdField *f = fields.at(field);
    if (f->textEdit()) f->textEdit()->setPlainText(text);
    else f->lineEdit()->setText(text);
    settle();
}

void PlanFixture::snap(QWidget *w, const QString &name) {
    settle(10);
    QTest::qWait(300);
    settle(10);
    EXPECT_TRUE(w->grab().save(testing_support::outputPath(name + ".png"))) << name.toStdString();
}

} // namespace plan_tests
