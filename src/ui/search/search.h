#pragma once
// The search: one floating panel over the window (a layer of its OverlayHost)
// that asks the server after each pause in typing, groups the hits and pushes
// the chosen one's route. Opened from the phone app bar's SearchIcon, the
// wide top bar's SearchBox and Ctrl+K.
#include "ui/kit/tappable.h"

#include <QPointer>
#include <QWidget>

class Container;
class QKeyEvent;
class Router;
class ScreenRegistry;

// What a panel needs: the readers and the session (from the container) and
// the router that shows the chosen result. Both live for the whole run.
struct SearchServices {
    Container *container = nullptr;
    Router *router = nullptr;
};

class SearchPanel;

// Opens a panel over the window of `context` in the form the window has now
// (wide or phone; kept while the panel is open). Returns false and does
// nothing while a panel is already open, or without a window or services.
bool openSearch(QWidget *context, const SearchServices &services);

// The panel open over the window of `window` now, if any.
SearchPanel *openSearchPanel(const QWidget *window);

// Ctrl+K: opens the search when the window is at least 900 wide (its height
// does not count) and the session is ready. Returns whether the key is taken:
// then it counts as handled even when a panel was already open; otherwise it
// should go on to the focused widget. Call it only for the chord itself.
bool searchShortcut(QWidget *window, const SearchServices &services);

// Makes the phone app bar of every Screen that `screens`' router shows (with
// search) hold a SearchIcon with these services.
void installSearchIcon(ScreenRegistry &screens, const SearchServices &services);

// The search box of the wide top bar: 44 high, the hint and, from 260 px of
// width, the "Ctrl K" key cap. A tap opens the search.
class SearchBox : public ZdTappable {
    Q_OBJECT
public:
    explicit SearchBox(SearchServices services, QWidget *parent = nullptr);

    static constexpr int keyCapWidth = 260;
    // Whether the key cap is shown at the current width.
    bool showsKeyCap() const { return width() >= keyCapWidth; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SearchServices services_;
};

// The search icon button of a phone page's app bar (tooltip "Search").
class SearchIcon : public ZdTappable {
    Q_OBJECT
public:
    explicit SearchIcon(SearchServices services, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SearchServices services_;
};
