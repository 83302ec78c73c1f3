#pragma once
// One project: its overview, plan, tasks and purchases as four tabs, its chat
// and its menu. Phone: the tabs side by side, swiped, under a tab strip in the
// app bar; wide: the selected tab alone under a band of tab buttons.
#include "api/models/project.h"
#include "data/reader.h"
#include "screens/project/project_rules.h"
#include "screens/project/project_overview.h"
#include "screens/project/project_purchase_tab.h"
#include "screens/plan/plan_tab.h"
#include "screens/project/project_tasks_tab.h"
#include "ui/kit/loaded.h"
#include "ui/lists/swipe_pager.h"
#include "ui/scaffold/screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class Container;
class FootBar;
class Loaded;
class ProjectOverviewTab;
class ProjectPurchaseTab;
class ProjectTasksTab;
class QStackedWidget;
class SwipePager;
class TabRow;
class QHBoxLayout;
class QScrollArea;
class ZdText;

class ProjectScreen : public Screen {
    Q_OBJECT
public:
    ProjectScreen(Container &container, const QString &id, const std::optional<QString> &tab,
                  QWidget *parent = nullptr);
    ~ProjectScreen() override;

    QString id() const { return id_; }
    int tab() const { return tab_; }
    // Selects a tab: slides on phones when animated, at once on wide windows.
    void selectTab(int index, bool animated);

    SwipePager *pager() const { return pager_; }
    TabRow *phoneTabs() const { return phoneTabs_; }
    TabRow *wideTabs() const { return wideTabs_; }
    ProjectOverviewTab *overviewTab() const { return overviewTab_; }
    ProjectTasksTab *tasksTab() const { return tasksTab_; }
    ProjectPurchaseTab *purchaseTab() const { return purchaseTab_; }
    PlanTab *planTab() const { return planTab_; }
    Loaded *loaded() const { return loaded_; }
    const std::optional<Project> &project() const { return project_; }
    QString phoneTitle() const;
    QString phoneSubtitle() const;

    // The menu and what its entries do (public for tests and the overview).
    QCoro::Task<void> openMenu();
    QCoro::Task<void> runMenuEntry(QString value);
    void changePeopleNow();

private:
    // The title, tab strips and band, made before the screen so that its
    // parameters can hold them.
    struct Chrome {
        QWidget *titleView = nullptr;
        ZdText *titleName = nullptr;
        ZdText *titleClient = nullptr;
        TabRow *phoneTabs = nullptr;
        TabRow *wideTabs = nullptr;
        QWidget *band = nullptr;
        QHBoxLayout *bandRow = nullptr;
        QWidget *body = nullptr;
        std::shared_ptr<std::function<void(int, bool)>> pick;
    };
    static Chrome makeChrome(int tab);
    static ScreenParams paramsOf(const Chrome &chrome);
    ProjectScreen(Container &container, const QString &id, int tab, Chrome chrome, QWidget *parent);

    QWidget *buildTabs();
    void onOverview();
    void placePages();
    void updateChrome();
    void open(const QString &path);
    void openCreate(ProjectCreate what);
    void openChat();

    Container &container_;
    QString id_;
    int tab_ = 0;
    std::shared_ptr<std::function<void(int, bool)>> pick_;
    ReaderHandle<ProjectOverview> overview_;
    std::optional<Project> project_;
    QWidget *titleView_ = nullptr;
    ZdText *titleName_ = nullptr;
    ZdText *titleClient_ = nullptr;
    TabRow *phoneTabs_ = nullptr;
    TabRow *wideTabs_ = nullptr;
    QWidget *band_ = nullptr;
    QWidget *bandMore_ = nullptr;
    QPointer<Loaded> loaded_;
    QPointer<QWidget> tabs_;
    QList<QScrollArea *> pages_;
    QPointer<SwipePager> pager_;
    QPointer<QStackedWidget> stack_;
    QPointer<ProjectOverviewTab> overviewTab_;
    QPointer<ProjectTasksTab> tasksTab_;
    QPointer<ProjectPurchaseTab> purchaseTab_;
    QPointer<PlanTab> planTab_;
    bool wide_ = false;
    bool peopleBusy_ = false;
    bool menuBusy_ = false;
    QString chromeKey_;
};
