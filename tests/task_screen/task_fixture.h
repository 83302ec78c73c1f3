#pragma once
// The demo company of the in-process stand-in, and people of it each signed in
// with their own client (container and window), to run the real task screen.
#include "core/container.h"
#include "screen_testing.h"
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
struct Person {
    QString id;
    std::unique_ptr<Container> c;
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    std::unique_ptr<QWidget> window;
    FakeNavigation nav;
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

class TaskScreenFixture : public ::testing::Test {
public:
    static void settle() { testing_support::settle(4); }

protected:
    void SetUp() override;
    void TearDown() override;
    // A test fixture may change the stand-in's options before it starts.
    virtual void adjust(StandinOptions &) {}

    // Signs the demo person in ("kabir", "asha", "owner" ...) with a client of their own.
    Person &as(const QString &name);
    QString taskId(const QString &title);
    QString userId(const QString &name);

    static QStringList texts(const QWidget *root) { return testing_support::shownTexts(root); }

    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
    std::map<QString, std::unique_ptr<Person>> people;
};
