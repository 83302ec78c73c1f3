#pragma once
// The inbox: as the /inbox route (a page on phones, a slide-over on wide
// windows) and as the panel of the wide frame's bell.
#include "ui/scaffold/screen.h"

#include <functional>

class Container;
class InboxRows;

class InboxScreen : public Screen {
    Q_OBJECT
public:
    explicit InboxScreen(Container &container, QWidget *parent = nullptr);
    InboxRows *rows() const { return rows_; }

private:
    InboxRows *rows_ = nullptr;
};

// The inbox as a panel as tall as its content: a head with "Inbox" and "Mark
// all read", and the rows in a list that scrolls when it must.
class InboxPanel : public QWidget {
    Q_OBJECT
public:
    InboxPanel(Container &container, std::function<void(const QString &route)> onOpen, QWidget *parent = nullptr);
    InboxRows *rows() const { return rows_; }
    // As tall as the head and every row; whoever holds the panel caps it.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    InboxRows *rows_ = nullptr;
    QWidget *head_ = nullptr;
    QWidget *inner_ = nullptr;
};
