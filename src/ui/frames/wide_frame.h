#pragma once
// The frame of every page on a wide window: the side bar on the left (compact
// below 1200), and across the rest the top bar, the connection-lost strip, an
// optional bar, the page's body and its footer. A screen's wide page builds
// one (installWideFrame); the app frame keeps one around the shell's branches,
// and the pages inside it then leave the side bar to it.
#include "ui/frames/side_bar.h"
#include "ui/frames/top_bar.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class ScreenRegistry;
class QVBoxLayout;

struct WideFrameOptions {
    QWidget *subBar = nullptr; // between the strip and the body, across the body's width
    bool sideBar = true; // also left out while a frame above shows one
};

class WideFrame : public QWidget {
    Q_OBJECT
public:
    WideFrame(WideServices services, WideFrameParts parts, WideFrameOptions options = {}, QWidget *parent = nullptr);

    // The side bar while it is shown, else null.
    SideBar *sideBar() const;
    TopBar *topBar() const { return top_; }
    QWidget *liveStrip() const { return strip_; }
    QWidget *body() const { return body_; }
    // Hands the body back, parentless and hidden, as it is.
    QWidget *takeBody();
    void setBody(QWidget *body);
    // The top bar and the strip; a frame around pages that bring their own hides them.
    void setChromeShown(bool shown);
    bool chromeShown() const { return chromeShown_; }
    void setTitle(const QString &title);

    // Whether a frame above `widget` shows a side bar already.
    static bool sideBarAbove(const QWidget *widget);
    // Looks again at the window's width and at the frames above.
    void updatePlacement();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    WideServices services_;
    bool wantsSideBar_;
    bool chromeShown_ = true;
    QPointer<SideBar> side_;
    TopBar *top_ = nullptr;
    QWidget *strip_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QPointer<QWidget> body_;
    int bodyIndex_ = 0;
};

// Makes the wide page of every Screen that `screens`' router shows a WideFrame
// with these services.
void installWideFrame(ScreenRegistry &screens, WideServices services);

// The padded list page of wide bodies: the present children, `gap` apart,
// scrolling; with a maximum width the list stands at the top left.
class WidePage : public QScrollArea {
    Q_OBJECT
public:
    explicit WidePage(QList<QWidget *> children, qreal gap = 20, std::optional<int> maxWidth = std::nullopt,
                      QWidget *parent = nullptr);
    QWidget *list() const { return list_; }

private:
    QWidget *list_;
};
