#include "plan_fixture.h"

#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "database.h"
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

void PlanFixture::SetUp() {
    // Keeps a snack bar up for a minute, long enough for a slow test to read it.
    motion.snackBar = std::chrono::seconds(60);
    DemoCompanyTest::SetUp();
}

QString PlanFixture::projectId(const QString &name) {
    return server->db().scalar("SELECT id FROM projects WHERE name = ?", {name}).toString();
}

// The project is part of the search because several projects may have a step of the same name.
QString PlanFixture::stepId(const QString &project, const QString &step) {
    return server->db()
        .scalar("SELECT s.id FROM plan_steps s JOIN projects p ON p.id = s.project_id WHERE p.name = ? AND s.name = ?",
                {project, step})
        .toString();
}

QString PlanFixture::stepState(const QString &id) {
    return server->db().scalar("SELECT state FROM plan_steps WHERE id = ?", {id}).toString();
}

StepScreen *PlanPerson::openStep(const QString &stepId, Form form, bool dark) {
    step = new StepScreen(*c, stepId);
    auto shown = testing_support::showInForm(step, form, &nav, dark);
    window = std::move(shown.window);
    testing_support::showsClient(window.get(), *c);
    scope = shown.scope;
    return step;
}

ProjectScreen *PlanPerson::openPlan(const QString &projectId, QSize size, bool dark, const QString &tab) {
    window = std::make_unique<QWidget>();
    testing_support::showsClient(window.get(), *c);
    setThemeScope(window.get(), dark);
    auto *lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    window->resize(size);
    Navigation::attach(window.get(), &nav);
    window->show();
    // The window gets its theme, size and navigation and is shown before the screen is built, so
    // the screen starts out in its final surroundings.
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
        // Data alone is not enough: the content must also be unhidden. A timeout returns false and
        // leaves the failure to the caller.
        return step && step->loaded()->showing() == Loaded::Showing::data && !step->loaded()->content()->isHidden();
    });
}

QStringList PlanFixture::chips(const QWidget *root) {
    QStringList out;
    if (!root) return out;
    for (const StatusChip *c : root->findChildren<StatusChip *>())
        if (c->isVisibleTo(root->window())) out << c->lamp().label;
    return out;
}

void PlanFixture::typeInto(Sheet *sheet, const QString &text, int field) {
    const auto fields = sheet->findChildren<ZdField *>();
    // The index counts from zero, so field 1 needs at least two fields. A failure here ends this
    // helper, not the calling test.
    ASSERT_GT(fields.size(), field);
    testing_support::typeInto(fields.at(field), text);
}

void PlanFixture::snap(QWidget *w, const QString &name) {
    testing_support::settleForPicture(w->window());
    EXPECT_TRUE(w->grab().save(testing_support::outputPath(name + ".png"))) << name.toStdString();
}

} // namespace plan_tests
