#pragma once
// The Chat branch: the user's rooms. Phones list them and open one room per
// page; wide windows show the list, the open room and, at full width, the
// room's facts.
#include "api/models/chat.h"
#include "data/reader.h"
#include "ui/lists/list_detail.h"

#include <QPointer>
#include <optional>

class ChatPane;
class Container;
class Loaded;
class RoomInfo;
class QHBoxLayout;

class ChatRoomsScreen : public ListDetailScreen {
    Q_OBJECT
public:
    explicit ChatRoomsScreen(Container &container, QWidget *parent = nullptr);
    ~ChatRoomsScreen() override;

    // The room open in the wide split view; empty until the user picks one.
    const QString &openRoom() const { return openRoom_.value(); }
    void setOpenRoom(const QString &key);

    // The rooms' one list, on the phone page or in the wide column.
    Loaded *phoneList() const { return listLoaded(); }
    Loaded *wideList() const { return listLoaded(); }
    ChatPane *pane() const { return pane_; }
    RoomInfo *roomInfo() const { return info_; }
    QWidget *placeholder() const { return placeholder_; }

protected:
    bool event(QEvent *event) override;
    QWidget *phoneView() override;
    QWidget *wideView() override;
    QWidget *wideList(bool full) override;
    void aroundList() override;

private:
    QWidget *roomCard(const QList<ChatRoom> &rooms, bool wide);
    void renderDetail();
    std::optional<ChatRoom> openRoomValue() const;

    Container &c_;
    ReaderHandle<QList<ChatRoom>> rooms_;
    // What the wide rows draw their highlight from.
    Observable<QString> openRoom_;
    QPointer<QWidget> wideBox_;
    QHBoxLayout *wideLayout_ = nullptr;
    QWidget *detailBox_ = nullptr;
    QWidget *infoLine_ = nullptr;
    QPointer<QWidget> placeholder_;
    QPointer<QWidget> roomView_;
    QPointer<ChatPane> pane_;
    QPointer<RoomInfo> info_;
    bool followsShell_ = false;
};

// One room on its own: a Screen whose body is the room's pane.
class ChatRoomScreen : public Screen {
    Q_OBJECT
public:
    ChatRoomScreen(Container &container, const QString &room, const QString &title, QWidget *parent = nullptr);
    ChatPane *pane() const { return pane_; }

private:
    ChatPane *pane_;
};
