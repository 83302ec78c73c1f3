#pragma once
// The wide frame's top bar: back, the page's title, the search box, the inbox
// bell with its unread count, the page's buttons and its create button.
#include "api/models/chat.h"
#include "data/reader.h"
#include "ui/kit/tappable.h"
#include "ui/scaffold/screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class Container;
class CountBadge;
class QHBoxLayout;
class Router;
class ZdText;

// What the wide frame reads and opens. The container and the router live for
// the whole run; the factories stand in for parts that are built elsewhere.
struct WideServices {
    Container *container = nullptr;
    Router *router = nullptr;
    // The top bar's search box; none when empty.
    std::function<QWidget *(QWidget *parent)> searchBox;
    // The connection-lost strip under the top bar; none when empty.
    std::function<QWidget *(QWidget *parent)> liveStrip;
    // What the bell opens; without it the inbox route is pushed.
    std::function<void(QWidget *context)> showInbox;
    // The side bar's sign-out question; without it the button does nothing.
    std::function<QCoro::Task<void>(QWidget *context)> askSignOut;
};

// The search box's width for the bar's inner width: 30 %, held to 200..320.
int searchBoxWidth(int innerWidth);
// "Inbox", or "Inbox, <n> unread" above 0.
QString bellToolTip(int unread);

// The top bar's create button: a plus and the label on the inverse colour.
class TopButton : public ZdTappable {
    Q_OBJECT
public:
    TopButton(const QString &label, std::function<void()> onPressed, QWidget *parent = nullptr);
    QString label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintFace(QPainter &p) override;

private:
    QString label_;
};

// The bell: an outlined bell with the unread count laid over its corner.
class InboxBell : public ZdTappable {
    Q_OBJECT
public:
    explicit InboxBell(QWidget *parent = nullptr);
    void setCount(int unread);
    int count() const { return count_; }
    CountBadge *badge() const { return badge_; }
    QRect iconRect() const;
    QSize sizeHint() const override { return {44, 44}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintFace(QPainter &p) override;

private:
    int count_ = -1;
    CountBadge *badge_ = nullptr;
};

class TopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 74;

    TopBar(const WideServices &services, const WideFrameParts &parts, QWidget *parent = nullptr);

    QAbstractButton *backButton() const { return back_; }
    QWidget *titleBlock() const { return titles_; }
    ZdText *titleText() const { return title_; }
    QWidget *searchBox() const { return search_; }
    InboxBell *bell() const { return bell_; }
    TopButton *topButton() const { return topButton_; }
    // Looks again whether there is a route to go back to.
    void updateBack();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateBell();
    void fitSearch();

    WideServices services_;
    QHBoxLayout *row_ = nullptr;
    QAbstractButton *back_ = nullptr;
    QWidget *backGap_ = nullptr;
    QWidget *titles_ = nullptr;
    ZdText *title_ = nullptr;
    QWidget *search_ = nullptr;
    InboxBell *bell_ = nullptr;
    TopButton *topButton_ = nullptr;
    ReaderHandle<Badges> badges_;
};
