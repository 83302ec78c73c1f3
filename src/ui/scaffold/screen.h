#pragma once
// The one scaffold that every screen builds. A screen hands Screen its title,
// content and buttons; Screen picks the presentation from the nearest
// PaneScope and the window size (phone page, wide page, pane, slide-over,
// dialog) and switches at once when either changes, by moving the same
// content widgets into new chrome, so typed text, focus and scroll positions
// survive a resize.
#include "ui/scaffold/foot_bar.h"
#include "ui/scaffold/leave.h"
#include "ui/scaffold/new_button.h"
#include "ui/scaffold/screen_chrome.h"
#include "ui/scaffold/screen_scope.h"
#include "ui/scaffold/window_size.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace screen_style {
class IconButton;
class ElideLabel;
} // namespace screen_style

// What the wide page hands to the wide frame.
struct WideFrameParts {
    QString title;
    QString subtitle;
    QWidget *titleView = nullptr;
    QList<QWidget *> actions;
    NewButton *newButton = nullptr; // the frame shows it as a top-bar button
    QWidget *body = nullptr;
    QWidget *footer = nullptr;
    QWidget *band = nullptr; // under the top bar, across the body (WideFrameOptions::subBar)
};

struct ScreenParams {
    QString title;
    QWidget *titleView = nullptr;
    QString wideTitle;
    QString subtitle;
    bool search = false;
    QList<QWidget *> children; // null entries are dropped
    QWidget *body = nullptr;
    QWidget *wideBody = nullptr;
    QList<QWidget *> actions;
    QWidget *footer = nullptr;
    NewButton *newButton = nullptr;
    std::function<QCoro::Task<void>()> onRefresh;
    qreal gap = 20;
    // The widest the wide page's own list of children gets (centred); a page
    // of columns takes QWIDGETSIZE_MAX and fills the width.
    int wideListWidth = 720;
    QAbstractButton *leading = nullptr;
    // Wide page: a band under the top bar, across the body (a tab bar).
    QWidget *band = nullptr;
    // Phone page: a strip under the app bar's title row (a tab strip).
    QWidget *barBottom = nullptr;
    // The gate's look (gate_page.h), in phone and wide forms alike: the
    // children in a card on wide windows, on a plain page on phone-sized ones,
    // the title (and back, when there is a route to go back to) above them;
    // or a page that `body` fills. Only title, children, body and gap apply.
    bool gate = false;
};

class Screen : public QWidget {
    Q_OBJECT
public:
    enum class Form { phone, widePage, pane, slide, dialog };

    explicit Screen(ScreenParams params, QWidget *parent = nullptr);
    ~Screen() override;

    Form form() const { return form_; }
    const ScreenParams &params() const { return p_; }

    // Screens that learn their title later (a loaded record) set it here.
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    void setWideTitle(const QString &title);
    // Replace parts; the widgets given before are deleted.
    void setChildren(QList<QWidget *> children);
    void setActions(QList<QWidget *> actions);
    void setFooter(QWidget *footer);
    void setNewButton(NewButton *button);
    // A screen whose body scrolls by itself names that list here: pulling it
    // down past its top on the phone page runs onRefresh, as the own list does.
    void setPullArea(QAbstractScrollArea *area);

    // Re-evaluates the presentation of every Screen under `root` (root
    // included); hosts call it after moving a subtree to another scope.
    static void rehost(QWidget *root);

    // The parts of the current chrome, for tests and hosts.
    QWidget *chrome() const { return chrome_; }
    QWidget *header() const { return header_; } // app bar, pane or dialog header
    QScrollArea *list() const { return listArea_; } // the children's scrolling list
    QWidget *listBox() const { return listBox_; }
    QAbstractButton *closeButton() const;
    QAbstractButton *menuButton() const;
    QAbstractButton *backButton() const;
    QWidget *titleWidget() const { return titleLabel_; }

signals:
    void formChanged(Form form);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Form wantedForm() const;
    void updateForm();
    void rebuild();
    void detachContent();
    void follow(); // connect to the current scope and window
    QWidget *buildPhone();
    QWidget *buildWide();
    QWidget *buildPane(bool withClose);
    QWidget *buildDialog();
    QWidget *buildGate();
    bool gateCanGoBack() const;
    void gateGoBack();
    QWidget *listOrBody(QWidget *body);
    void fillList();
    void setListPadding(int l, int t, int r, int b, int maxWidth, bool shrink);
    QWidget *titleFor(int size, int weight, bool muted);
    void placeNewButton();
    int leadingKey() const; // phone app bar: 0 none, 1 own, 2 menu, 3 back

    ScreenParams p_;
    Form form_ = Form::phone;
    bool built_ = false;
    QPointer<QWidget> chrome_;
    QPointer<QWidget> header_;
    QPointer<QWidget> titleLabel_;
    QPointer<QWidget> contentBox_; // where the floating new button sits on the phone page
    QScrollArea *listArea_ = nullptr;
    QWidget *listBox_ = nullptr;
    QVBoxLayout *listLayout_ = nullptr;
    QPointer<QAbstractButton> close_, menu_, back_;
    QPointer<QWidget> searchIcon_;
    QPointer<PaneScope> scope_;
    QPointer<WindowSize> window_;
    const ScreenChrome *chromeFrom_ = nullptr; // what the chrome was built with
    bool builtDark_ = false; // the theme the chrome was built in
    QMetaObject::Connection scopeLink_, windowLink_;
    bool refreshing_ = false;
    bool rebuilding_ = false;
    int leading_ = 0;
    int overscroll_ = 0;
    QPointer<QAbstractScrollArea> pullArea_;
};
