#pragma once
// The demo company of the in-process stand-in, and people of it each signed in
// with their own client (container and window), to run the real task screen.
#include "core/container.h"
#include "core/file_picker.h"
#include "screens/task/task_list_screen.h"
#include "screens/task/task_screen.h"
#include "standin.h"
#include "ui/scaffold/screen_scope.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ZdButton;
class Sheet;

// Hands out a chosen path, or none when `path` is empty.
class ChosenFile : public FilePicker {
public:
    QString path;
    QCoro::Task<std::optional<QString>> chooseFile(QStringList) override;
};

// Stands for the router: records what leave() asks of it.
class FakeNavigation : public Navigation {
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

// One person using the client: their container and a window showing screens.
struct Person {
    QString id;
    std::unique_ptr<Container> c;
    std::shared_ptr<ChosenFile> picker;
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
    static void settle();

protected:
    void SetUp() override;
    void TearDown() override;
    // A test fixture may change the stand-in's options before it starts.
    virtual void adjust(StandinOptions &) {}

    // Signs the demo person in ("kabir", "asha", "owner" ...) with a client of their own.
    Person &as(const QString &name);
    QString taskId(const QString &title);
    QString userId(const QString &name);

    static Sheet *topSheet(const QWidget *window);
    static ZdButton *buttonIn(const QWidget *parent, const QString &label);
    static QStringList texts(const QWidget *root);
    static bool shows(const QWidget *root, const QString &text);

    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
    std::map<QString, std::unique_ptr<Person>> people;
};
