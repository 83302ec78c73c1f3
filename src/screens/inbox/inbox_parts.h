#pragma once
// The pieces of the inbox: its rows, and the panel the wide frame's bell shows.
#include "api/models/chat.h"
#include "data/reader.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>

class Container;
class Loaded;

// The signed-in user's notifications as rows, new ones first under
// "New · <n>", then "Earlier", each in the server's order. Opening a row marks
// it read first (when it is unread), then hands its target's route to onOpen
// (inbox_actions.cpp). One opening runs at a time, so a double tap marks and
// opens once.
class InboxRows : public QWidget {
    Q_OBJECT
public:
    using OnOpen = std::function<void(const QString &route)>;
    InboxRows(Container &container, OnOpen onOpen, QWidget *parent = nullptr);

    Loaded *loaded() const { return loaded_; }
    QCoro::Task<void> open(Notice notice);
    bool opening() const { return opening_; }

private:
    QWidget *build(const PagedNotice &page);
    QWidget *row(const Notice &notice);

    Container &c_;
    OnOpen onOpen_;
    ReaderHandle<PagedNotice> inbox_;
    Loaded *loaded_;
    bool opening_ = false;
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
