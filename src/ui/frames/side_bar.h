#pragma once
// The wide frame's side bar: the company at the top, the app's areas with the
// counts of what waits for the user, and the user with sign-out at the foot.
// It follows the session, the badge counters and the router's location.
#include "api/models/chat.h"
#include "core/session_state.h"
#include "data/reader.h"
#include "ui/kit/tappable.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class Container;
class CountDot;
class Router;
class QVBoxLayout;

// One entry of the side bar.
struct NavEntry {
    QString label;
    QString icon;
    QString activeIcon;
    QString path;
    int count = 0;
    bool operator==(const NavEntry &) const = default;
};

struct NavGroups {
    QList<NavEntry> main;
    QList<NavEntry> company; // under the group label "Company"
};

// The entries for the user; every count is 0 while no badges have arrived.
NavGroups sideBarNav(const std::optional<Badges> &badges, bool owner);

// The side bar's area of a location path; "" marks no entry.
QString areaOf(const QString &path);
// The path of the page the side bar stands in: the top route that is a page
// (slide-overs and dialogs above it aside), or the bottom one.
QString pagePath(const Router &router);
// Whether the entry is the one of the area ("Numbers" also for every "/stats" area).
bool navActive(const NavEntry &entry, const QString &area);
// The label, and ", <count> waiting" when the count is above 0.
QString navAccessibleName(const NavEntry &entry);

// The role line under the user's name: "CEO" for the owner, else the job
// title, else "Employee".
QString roleLine(const std::optional<Me> &me, bool owner);

class NavItem : public ZdTappable {
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;

    NavItem(const NavEntry &entry, bool active, bool compact, std::function<void()> onTap, QWidget *parent = nullptr);
    const NavEntry &entry() const { return entry_; }
    bool active() const { return active_; }
    void setActive(bool active);
    CountDot *countDot() const { return dot_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter &p) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF iconRect() const;
    void placeDot();
    NavEntry entry_;
    bool active_;
    bool compact_;
    CountDot *dot_ = nullptr;
};

// The offer to work in another of the user's companies (from two companies):
// "Which company?", then the session changes to the one picked.
QCoro::Task<void> switchCompany(QWidget *context, Container &container);

class SideBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int fullWidth = 232;
    static constexpr int compactWidth = 64;

    // `askSignOut` is the question the sign-out button asks (the app's); the
    // button does nothing without it.
    SideBar(Container &container, Router *router, bool compact,
            std::function<QCoro::Task<void>(QWidget *context)> askSignOut = {}, QWidget *parent = nullptr);

    bool compact() const { return compact_; }
    void setCompact(bool compact);

    QList<NavItem *> items() const { return items_; }
    NavItem *item(const QString &label) const;
    // The header (company) and the footer's parts, for tests and the frame.
    ZdTappable *header() const { return header_; }
    bool offersSwitch() const { return shown_ && shown_->switchable; }
    QString companyName() const { return shown_ ? shown_->companyName : QString(); }
    ZdTappable *profileButton() const { return profile_; }
    ZdTappable *signOutButton() const { return signOut_; }
    QString userName() const { return shown_ ? shown_->userName : QString(); }
    QString userRole() const { return shown_ ? shown_->userRole : QString(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void markActive();
    QWidget *buildHeader();
    QWidget *buildFooter();
    QWidget *groupLabel();
    void go(const QString &path);

    Container &container_;
    QPointer<Router> router_;
    bool compact_;
    std::function<QCoro::Task<void>(QWidget *)> askSignOut_;
    ReaderHandle<Badges> badges_;
    QVBoxLayout *column_ = nullptr;
    QPointer<QWidget> content_;
    QList<NavItem *> items_;
    ZdTappable *header_ = nullptr;
    ZdTappable *profile_ = nullptr;
    ZdTappable *signOut_ = nullptr;
    // What the built parts show: a change of the session or the badges that
    // leaves it the same (a reader starting its run, say) builds nothing.
    struct Shown {
        bool compact = false;
        QList<NavEntry> main, company;
        QString companyName, userName, userRole, userId;
        bool signedIn = false;
        bool switchable = false;
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> shown_;
};
