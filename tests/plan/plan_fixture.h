#pragma once
// The demo company of the in-process stand-in, with people of it each signed in
// with a client of their own, to run the real plan tab and step screen.
#include "core/container.h"
#include "demo_company.h"
#include "core/file_picker.h"
#include "screens/plan/step_screen.h"
#include "screens/project/project_screen.h"
#include "standin.h"
#include "ui/scaffold/screen_scope.h"
#include "print_qstring.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ZdButton;

namespace plan_tests {

using testing_support::buttonIn;
using testing_support::FakePicker;
using testing_support::Form;
using testing_support::shows;
using testing_support::snackText;
using testing_support::topSheet;

// The child of that type (and name, when given) that is shown now: a view built
// again leaves the old widgets behind for one turn.
template <typename W> W *shownChild(const QWidget *root, const QString &name = {}) {
    if (!root) return nullptr;
    for (W *w : root->findChildren<W *>(name))
        if (w->isVisibleTo(root->window())) return w;
    return nullptr;
}

struct PlanPerson : testing_support::DemoPerson {
    QPointer<StepScreen> step;
    QPointer<ProjectScreen> project;
    QPointer<PaneScope> scope;

    StepScreen *openStep(const QString &stepId, Form form = Form::phone, bool dark = false);
    // The project screen on its plan tab in a window of the size.
    ProjectScreen *openPlan(const QString &projectId, QSize size, bool dark = false,
                            const QString &tab = QStringLiteral("plan"));
    bool stepLoaded() const;
};

class PlanFixture : public testing_support::DemoCompanyTest<PlanPerson> {
public:
    static void settle(int turns = 4) { testing_support::settle(turns); }

protected:
    void SetUp() override;

    QString projectId(const QString &name);
    QString stepId(const QString &project, const QString &step);
    QString stepState(const QString &stepId);

    static QStringList texts(const QWidget *root) { return testing_support::shownTexts(root); }
    static QString snack(const QWidget *w) { return snackText(w); }
    // The words of the status chips shown.
    static QStringList chips(const QWidget *root);
    static void typeInto(Sheet *sheet, const QString &text, int field = 0);
    void snap(QWidget *w, const QString &name);
};

} // namespace plan_tests
