#pragma once
// The demo company of the in-process stand-in, and people of it each signed in
// with their own client (container and window), to run the real task screen.
#include "core/container.h"
#include "demo_company.h"
#include "core/file_picker.h"
#include "screens/task/task_list_screen.h"
#include "screens/task/task_screen.h"
#include "standin.h"
#include "ui/scaffold/screen_scope.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using testing_support::buttonIn;
using testing_support::shows;
using testing_support::topSheet;

using testing_support::FakeNavigation;
using testing_support::FakePicker;
using testing_support::Form;

// One person using the client: their container and a window showing screens.
struct Person : testing_support::DemoPerson {
    QPointer<TaskScreen> screen;
    QPointer<PaneScope> scope;

    // Shows the task in the form asked (a new window each time).
    TaskScreen *open(const QString &taskId, Form form = Form::phone, bool dark = false);
    bool loaded() const;
    // Shows the task list in a window of the given size.
    TaskListScreen *openList(std::optional<QString> title, std::optional<QString> path, QSize size, bool dark = false);
    QPointer<TaskListScreen> list;
    QList<quint64> ticks(const TaskDetail &t) const;
};

class TaskScreenFixture : public testing_support::DemoCompanyTest<Person> {
public:
    static void settle() { testing_support::settle(4); }

protected:
    QString taskId(const QString &title);

    static QStringList texts(const QWidget *root) { return testing_support::shownTexts(root); }
};
