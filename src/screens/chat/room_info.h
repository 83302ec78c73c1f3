#pragma once
// The facts beside the open room at full width: the room, its people and the
// files among the messages loaded in the pane.
#include "api/models/chat.h"
#include "api/models/project.h"
#include "data/reader.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

class ChatController;
class Container;
class QVBoxLayout;

class RoomInfo : public QWidget {
    Q_OBJECT
public:
    RoomInfo(Container &container, ChatRoom room, QWidget *parent = nullptr);
    ~RoomInfo() override;
    const ChatRoom &room() const { return room_; }

private:
    void render();
    QWidget *thisRoom();
    QWidget *people();
    QWidget *files();
    QCoro::Task<void> openFile(StoredFile file);

    Container &c_;
    ChatRoom room_;
    ReaderHandle<Project> project_;
    ReaderHandle<QList<Membership>> members_;
    std::shared_ptr<ChatController> chat_;
    QWidget *box_ = nullptr;
    QVBoxLayout *layout_ = nullptr;
};
