#pragma once
// The first screen: the greeting, the chosen company and the user's work in
// sections; the owner sees what waits for them, the projects and (wide) the team.
#include "api/models/chat.h"
#include "api/models/numbers.h"
#include "api/models/project.h"
#include "api/models/purchase.h"
#include "api/models/quotation.h"
#include "api/models/task.h"
#include "core/observable.h"
#include "core/shared_state.h"
#include "data/reader.h"
#include "ui/kit/tappable.h"
#include "ui/scaffold/screen.h"

#include <QPointer>

class Container;
class Loaded;

// The dashboard's filter, "mine" or "all", for the whole run; it starts from
// the preference "home_whose" (anything stored but "all" reads as "mine") and
// writes it back on every change.
extern const StateKey<QString> kHomeWhose;

// The phone title: the brand mark and the chosen company, a company switch from two companies on.
class OrgTitle : public ZdTappable {
    Q_OBJECT
public:
    explicit OrgTitle(Container &container, QWidget *parent = nullptr);
    QString name() const;
    bool switches() const;
    QCoro::Task<void> choose();

private:
    void render();
    Container &c_;
    class ZdText *name_ = nullptr;
    QWidget *expand_ = nullptr;
};

// The phone app bar's buttons after the search: the inbox bell and the profile avatar.
QList<QWidget *> homeActions(Container &container, QWidget *context);

class HomeScreen : public Screen {
    Q_OBJECT
public:
    explicit HomeScreen(Container &container, QWidget *parent = nullptr);
    ~HomeScreen() override;

    Loaded *loaded() const { return loaded_; }

private:
    QWidget *body(const MyWork &work);
    void bindEveryone();
    void placeChrome();

    Container &c_;
    ReaderHandle<MyWork> work_;
    ReaderHandle<Badges> badges_;
    ReaderHandle<QList<Project>> projects_;
    ReaderHandle<QList<PurchaseCard>> purchases_;
    ReaderHandle<ExpenseSummary> expenses_;
    ReaderHandle<OrgOverview> overview_;
    ReaderHandle<QList<TaskCard>> everyone_;
    QString everyonePath_;
    std::shared_ptr<Observable<QString>> whose_;
    // The window's side of the wide line: the layout the body takes.
    Observable<bool> wide_{false};
    Loaded *loaded_ = nullptr;
    bool placing_ = false, chromeSet_ = false, chromePhone_ = false;
};
