#pragma once
// The phone frame around the five branches: the connection-lost strip on top,
// the current branch, and the bar of five tabs with the counts of what waits
// for the user. On wide windows it shows the branches alone. The branches'
// navigation shell can be taken out and put back, so a frame that swaps
// between this and the wide frame moves the same pages instead of rebuilding.
#include "api/models/chat.h"
#include "data/reader.h"
#include "ui/kit/tappable.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class Container;
class CountBadge;
class LiveStrip;
class NavigationShell;
class QVBoxLayout;
class ZdText;

struct ShellTab {
    QString label;
    QString icon;
    QString selectedIcon;
    int count = 0;
    bool operator==(const ShellTab &) const = default;
};

// The five tabs in branch order; no counts while no badges have arrived.
QList<ShellTab> shellTabs(const std::optional<Badges> &badges, bool owner);
// What a screen reader hears: the label, and ", <count> waiting" above 0.
QString shellTabAccessibleName(const ShellTab &tab);

class ShellTabButton : public ZdTappable {
    Q_OBJECT
public:
    ShellTabButton(const ShellTab &tab, bool selected, std::function<void()> onTap, QWidget *parent = nullptr);
    ~ShellTabButton() override;
    void setTab(const ShellTab &tab, bool selected);
    const ShellTab &tab() const { return tab_; }
    bool selected() const { return selected_; }
    // The badge drawn over the icon, or null when the count is 0.
    CountBadge *badge() const { return badge_; }
    // The icon's box within the button, and the badge's: 4 px above the icon
    // and 10 px beyond its right edge.
    QRect iconRect() const;
    QRect badgeRect() const;

protected:
    void paintFace(QPainter &p) override;

private:
    ShellTab tab_;
    bool selected_ = false;
    CountBadge *badge_ = nullptr;
};

class Shell : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabBarHeight = 72;

    Shell(Container &container, NavigationShell *navigation, QWidget *parent = nullptr);
    ~Shell() override;

    NavigationShell *navigation() const { return navigation_; }
    // Hands the navigation shell back, parentless and hidden, with its pages
    // as they are; the shell shows an empty body until one is put back.
    NavigationShell *takeNavigation();
    void setNavigation(NavigationShell *navigation);

    LiveStrip *liveStrip() const { return strip_; }
    QWidget *tabBar() const { return bar_; }
    QList<ShellTabButton *> tabButtons() const { return buttons_; }
    QList<ShellTab> tabs() const;

    // A tap on tab i: the current tab goes back to its branch's root.
    void tap(int index);

protected:
    bool event(QEvent *event) override;

private:
    void refresh();
    void followWindow();

    Container &container_;
    QPointer<NavigationShell> navigation_;
    QVBoxLayout *body_ = nullptr;
    LiveStrip *strip_ = nullptr;
    QWidget *bar_ = nullptr;
    QList<ShellTabButton *> buttons_;
    ReaderHandle<Badges> badges_;
    QMetaObject::Connection branchLink_;
};
