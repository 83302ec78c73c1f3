#pragma once
// The signed-in user's notifications as rows, new ones first under
// "New · <n>", then "Earlier", each in the server's order. Opening a row marks
// it read first (when it is unread), then hands its target's route to onOpen.
// One opening runs at a time, so a double tap marks and opens once.
#include "api/models/chat.h"
#include "data/reader.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>

class Container;
class Loaded;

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

// Marks every notification read, through attempt (the message of a refusal
// shows as a snack bar).
QCoro::Task<void> markAllRead(QWidget *context, Container &container);
