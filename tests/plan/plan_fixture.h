#pragma once
// The demo company of the in-process stand-in, with people of it each signed in
// with a client of their own, to run the real plan tab and step screen.
#include "core/container.h"
#include "core/file_picker.h"
#include "screens/plan/step_screen.h"
#include "screens/project/project_screen.h"
#include "standin.h"
#include "ui/scaffold/screen_scope.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ZdButton;
class Sheet;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace plan_tests {

// Hands out a chosen path, or none when `path` is empty.
class PlanPicker : public FilePicker {
public:
    QString path;
    QCoro::Task<std::optional<QString>> chooseFile(QStringList) override;
};

// Stands for the router: records what the screens ask of it.
class PlanNavigation : public Navigation {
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

enum class Form { phone, slide, pane };

// The child of that type (and name, when given) that is shown now: a view built
// again leaves the old widgets behind for one turn.
template <typename W> W *shownChild(const QWidget *root, const QString &name = {}) {
    if (!root) return nullptr;
    for (W *w : root->findChildren<W *>(name))
        if (w->isVisibleTo(root->window())) return w;
    return nullptr;
}

struct PlanPerson {
    QString id;
    std::unique_ptr<Container> c;
    std::shared_ptr<PlanPicker> picker;
    std::unique_ptr<QWidget> window;
    PlanNavigation nav;
    QPointer<StepScreen> step;
    QPointer<ProjectScreen> project;
    QPointer<PaneScope> scope;

    StepScreen *openStep(const QString &stepId, Form form = Form::phone, bool dark = false);
    // The project screen on its plan tab in a window of the size.
    ProjectScreen *openPlan(const QString &projectId, QSize size, bool dark = false,
                            const QString &tab = QStringLiteral("plan"));
    bool stepLoaded() const;
};

class PlanFixture : public ::testing::Test {
public:
    static void settle(int turns = 4);

protected:
    void SetUp() override;
    void TearDown() override;

    PlanPerson &as(const QString &name);
    QString userId(const QString &name);
    QString projectId(const QString &name);
    QString stepId(const QString &project, const QString &step);
    QString stepState(const QString &stepId);

    static Sheet *topSheet(const QWidget *window);
    static ZdButton *buttonIn(const QWidget *parent, const QString &label);
    static QStringList texts(const QWidget *root);
    static bool shows(const QWidget *root, const QString &text);
    static QString snack(const QWidget *w);
    // The words of the status chips shown.
    static QStringList chips(const QWidget *root);
    static void typeInto(Sheet *sheet, const QString &text, int field = 0);
    void snap(QWidget *w, const QString &name);

    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
    std::map<QString, std::unique_ptr<PlanPerson>> people;
};

} // namespace plan_tests
