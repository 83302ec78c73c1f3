#include "ui/frames/app_frame.h"

#include "ui/frames/live_strip.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/screen.h"
#include "ui/search/search.h"
#include "ui/frames/shell.h"
#include "ui/frames/wide_frame.h"
#include "ui/scaffold/window_size.h"

#include <QEvent>
#include <QStackedLayout>

AppFrame::AppFrame(WideServices services, NavigationShell *navigation, QWidget *parent)
    : QWidget(parent), services_(std::move(services)), navigation_(navigation) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    phone_ = new Shell(*services_.container, nullptr, this);
    wideFrame_ = new WideFrame(services_, WideFrameParts{}, {}, this);
    stack_->addWidget(phone_);
    stack_->addWidget(wideFrame_);
    if (navigation_) connect(navigation_, &NavigationShell::currentChanged, this, &AppFrame::updateChrome);
    follow();
}

AppFrame::~AppFrame() = default;

bool AppFrame::event(QEvent *e) {
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) follow();
    return QWidget::event(e);
}

void AppFrame::follow() {
    connect(WindowSize::of(this), &WindowSize::classChanged, this, &AppFrame::place, Qt::UniqueConnection);
    place();
}

void AppFrame::place() {
    const bool wide = WideContext::isWide(this);
    if (placed_ && wide == wide_) return;
    placed_ = true;
    wide_ = wide;
    if (!navigation_) {
        stack_->setCurrentWidget(wide ? static_cast<QWidget *>(wideFrame_) : phone_);
        return;
    }
    // Move the same navigation shell, with its pages as they are.
    if (wide) {
        if (phone_->navigation() == navigation_) phone_->takeNavigation();
        wideFrame_->setBody(navigation_);
        stack_->setCurrentWidget(wideFrame_);
    } else {
        if (wideFrame_->body() == navigation_) wideFrame_->takeBody();
        phone_->setNavigation(navigation_);
        stack_->setCurrentWidget(phone_);
    }
    // The pages change their chrome now that they stand in the other frame;
    // the wide pages inside leave the side bar to this frame's.
    Screen::rehost(navigation_);
    for (WideFrame *inner : navigation_->findChildren<WideFrame *>()) inner->updatePlacement();
    updateChrome();
}

void AppFrame::updateChrome() {
    if (!navigation_) return;
    const int index = navigation_->currentIndex();
    QWidget *page = index >= 0 ? navigation_->branchPage(index) : nullptr;
    // A branch page that is a Screen brings its own top bar; a bare one gets
    // the frame's, titled with its branch.
    const bool own = page && page->findChild<Screen *>() != nullptr;
    wideFrame_->setChromeShown(!own);
    const QList<ShellTab> tabs = shellTabs(std::nullopt, false);
    if (index >= 0 && index < tabs.size()) wideFrame_->setTitle(tabs[index].label);
}

void installFrames(ScreenRegistry &screens, const WideServices &services) {
    installWideFrame(screens, services);
    screens.setShell([services](NavigationShell *navigation) -> QWidget * {
        // Made in the window it is for, so that its parts are made for that
        // window's size (the side bar full or compact) and not made again once
        // the frame is placed; its page takes it from there.
        QWidget *window = navigation && navigation->parentWidget() ? navigation->window() : nullptr;
        return new AppFrame(services, navigation, window);
    });
}
