#pragma once
// The frame around the shell's five branches for the whole window: the phone
// shell (tabs and strip) below 900 x 480, the wide frame (side bar) from
// there. Crossing the line moves the same branch pages from one frame to the
// other, so typed text, focus and scroll positions stay as they were.
#include "ui/router/router.h"
#include "ui/frames/top_bar.h"

#include <QPointer>
#include <QWidget>

class NavigationShell;
class QStackedLayout;
class Shell;
class WideFrame;

class AppFrame : public QWidget {
    Q_OBJECT
public:
    AppFrame(WideServices services, NavigationShell *navigation, QWidget *parent = nullptr);
    ~AppFrame() override;

    bool isWide() const { return wide_; }
    NavigationShell *navigation() const { return navigation_; }
    Shell *phoneFrame() const { return phone_; }
    WideFrame *wideFrame() const { return wideFrame_; }

protected:
    bool event(QEvent *event) override;

private:
    void follow();
    void place();
    void updateChrome();

    WideServices services_;
    QPointer<NavigationShell> navigation_;
    QStackedLayout *stack_ = nullptr;
    Shell *phone_ = nullptr;
    WideFrame *wideFrame_ = nullptr;
    bool wide_ = false;
    bool placed_ = false;
};

// Makes the branches' frame an AppFrame and every Screen's wide page a WideFrame.
void installFrames(ScreenRegistry &screens, const WideServices &services);
