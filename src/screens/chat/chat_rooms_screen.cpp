/*
 * Shows the list of rooms and, on wide windows, the open room and its facts beside it. The key in
 * openRoom_ drives the wide form: a tap sets it, the rows draw their highlight from it, and
 * renderDetail looks the key up in the loaded rooms and makes, keeps or deletes the pane and the
 * facts to match. On phones a tap goes to a route instead, where ChatRoomScreen holds a single
 * pane. The detail widgets are held in QPointers, so deleting one clears its pointer and the next
 * render sees it as absent.
 */
#include "screens/chat/chat_rooms_screen.h"

#include "core/change_keys.h"
#include "core/container.h"
#include "data/readers.h"
#include "screens/chat/chat_rules.h"
#include "screens/chat/chat_pane.h"
#include "screens/chat/chat_parts.h"
#include "screens/chat/room_info.h"
#include "ui/kit/card.h"
#include "ui/kit/divider.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/marks.h"
#include "ui/kit/metrics.h"
#include "ui/kit/row.h"
#include "ui/kit/text.h"
#include "ui/lists/split_view.h"
#include "ui/router/router_table.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/theme_apply.h"
#include "ui/scaffold/window_size.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The open room's header: a project's dot and the title, on the surface.
class RoomHeader : public QWidget {
public:
    RoomHeader(const ChatRoom &room) {
        setObjectName(QStringLiteral("roomHeader"));
        setFixedHeight(52);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(gap::section, 0, gap::section, 1); // 1: the head bar's rule below
        row->setSpacing(gap::row);
        if (room.project) {
            // Copied because the colour function is kept by the Dot, while room is only a
            // reference to the caller's value.
            const QString color = room.project->color;
            row->addWidget(new Dot([color](const ZdColors &z) { return hexColor(color, z.primary); }, 10), 0,
                           Qt::AlignVCenter);
        }
        auto *title = new ZdText(room.title, ts({}, 24, 17, 600)); // the open room's name in its own head bar
        title->setWrap(false);
        row->addWidget(title, 1, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const ZdColors &z = zdc(this);
        p.fillRect(rect(), z.surface);
        // The rule fills the bottom pixel row, y = 51 at the fixed height of 52, which the
        // layout's bottom margin of 1 keeps free of children.
        p.fillRect(QRect(0, height() - 1, width(), 1), z.line);
    }
};

ScreenParams roomsParams(Container &c) {
    ScreenParams p;
    p.title = QStringLiteral("Chat");
    p.search = true;
    p.gap = gap::section;
    Container *cp = &c;
    // Refreshing only announces that the chat data changed and finishes at once; it does not wait
    // for the rooms to be read again. The container is held by pointer, so it must outlive the
    // screen.
    p.onRefresh = [cp]() -> QCoro::Task<void> {
        cp->doing().changed({keys::chat()});
        co_return;
    };
    return p;
}

// The title travels with the key because ChatRoomScreen is built from both and does not look the
// room up.
QString roomLocation(const ChatRoom &room) {
    return routes::pathWith(QStringLiteral("/chat/"), roomKey(room)) +
           routes::pathWith(QStringLiteral("?title="), room.title);
}

} // namespace

ChatRoomsScreen::ChatRoomsScreen(Container &container, QWidget *parent)
    : ListDetailScreen(roomsParams(container), std::nullopt, parent), c_(container) {
    // Has to come before showList, since the views it leads to read rooms_.
    rooms_ = chatRoomsProvider(c_);
    setChildren({phoneSlot()});
    // The rows depend on these two values besides the rooms: the user's id decides where a
    // subtitle says "You", and the open key decides which row is highlighted.
    showList(rooms_, {LoadedSource::value(QStringLiteral("me"), c_.myIdProvider()),
                      LoadedSource::value(QStringLiteral("room"), openRoom_)});
    enterForm();
}

ChatRoomsScreen::~ChatRoomsScreen() = default;

bool ChatRoomsScreen::event(QEvent *e) {
    // The shell keeps its branch pages; leaving the chat branch forgets the
    // open room, so the next visit starts with none and nothing is read unseen.
    if (e->type() == QEvent::Show && !followsShell_) {
        // The shell is looked for on Show because the constructor may run before the screen has
        // been placed under it. The flag keeps later shows from connecting twice; if no shell is
        // found it stays false and the next show tries again.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *shell = qobject_cast<NavigationShell *>(w)) {
                followsShell_ = true;
                connect(shell, &NavigationShell::currentChanged, this, [this, shell](int index) {
                    // The branch page may be this screen or a widget around it, and both count as
                    // still being here. Any other page, or none, clears the open room.
                    QWidget *page = shell->branchPage(index);
                    if (page != this && !(page && page->isAncestorOf(this))) setOpenRoom(QString());
                });
                break;
            }
        }
    }
    return ListDetailScreen::event(e);
}

// This view and wideView dereference the rooms unchecked, so they may be called only once rooms_
// holds a value.
QWidget *ChatRoomsScreen::phoneView() { return roomCard(*rooms_->value(), false); }

QWidget *ChatRoomsScreen::wideView() { return roomCard(*rooms_->value(), true); }

// Wide: list | line | open room [| line | facts], the same at every width.
QWidget *ChatRoomsScreen::wideList(bool) {
    // Built once and then reused, so the open pane survives repeated calls. wideLayout_,
    // detailBox_ and infoLine_ are plain pointers that are valid only while wideBox_ is, which is
    // why renderDetail tests wideBox_ first.
    if (wideBox_) return wideBox_;
    wideBox_ = new QWidget;
    wideLayout_ = new QHBoxLayout(wideBox_);
    wideLayout_->setContentsMargins(0, 0, 0, 0);
    wideLayout_->setSpacing(0);
    auto *listScroll = new QScrollArea;
    listScroll->setFixedWidth(metric::chatColumn);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->viewport()->setAutoFillBackground(false);
    auto *listPad = new QWidget;
    auto *padLay = new QVBoxLayout(listPad);
    padLay->setContentsMargins(gap::group, gap::block, gap::group, gap::block);
    padLay->addWidget(wideSlot());
    padLay->addStretch(1);
    listScroll->setWidget(listPad);
    wideLayout_->addWidget(listScroll);
    wideLayout_->addWidget(new Divider(Qt::Vertical));
    detailBox_ = new QWidget;
    auto *detailLay = new QVBoxLayout(detailBox_);
    detailLay->setContentsMargins(0, 0, 0, 0);
    detailLay->setSpacing(0);
    wideLayout_->addWidget(detailBox_, 1);
    infoLine_ = new Divider(Qt::Vertical);
    wideLayout_->addWidget(infoLine_);
    // Hidden until renderDetail finds both an open room and full width; the facts are then added
    // to the layout after this line.
    infoLine_->hide();
    return wideBox_;
}

// The open room follows the list; the room facts come and go with the full width.
void ChatRoomsScreen::aroundList() { renderDetail(); }

QWidget *ChatRoomsScreen::roomCard(const QList<ChatRoom> &rooms, bool wide) {
    const QString me = c_.myIdProvider().value();
    QList<QWidget *> rows;
    // The taps live in the rows, so they check through a QPointer that the screen still exists
    // before using it.
    QPointer<ChatRoomsScreen> self(this);
    for (const ChatRoom &room : rooms) {
        const QString key = roomKey(room);
        std::function<void()> tap;
        if (wide)
            tap = [self, key] {
                if (self) self->setOpenRoom(key);
            };
        else
            tap = [self, location = roomLocation(room)] {
                if (self) openPath(self, location);
            };
        // The phone list never highlights a row, since there a room opens on its own page.
        ZdRow *row = chatRoomRow(room, me, wide && key == openRoom_.value(), std::move(tap));
        rows << (wide ? oneLine(row) : row);
    }
    if (rows.isEmpty()) return new Col(0);
    return new ListCard(rows);
}

// An empty key closes the room. Setting the current key again does nothing, so tapping the open
// room's row leaves its pane alone. A key that is not in the list stays set and shows the
// placeholder until a render finds it there.
void ChatRoomsScreen::setOpenRoom(const QString &key) {
    if (key == openRoom_.value()) return;
    openRoom_.set(key);
    renderDetail();
}

// Gives a copy, so the result stays valid if the list is replaced. It is empty while the rooms are
// not loaded, when no key is set and when no listed room has the key.
std::optional<ChatRoom> ChatRoomsScreen::openRoomValue() const {
    const auto &rooms = rooms_->value();
    if (!rooms || openRoom_.value().isEmpty()) return std::nullopt;
    for (const ChatRoom &room : *rooms)
        if (roomKey(room) == openRoom_.value()) return room;
    return std::nullopt;
}

void ChatRoomsScreen::renderDetail() {
    if (!wideBox_) return;
    const std::optional<ChatRoom> room = openRoomValue();
    auto *lay = static_cast<QVBoxLayout *>(detailBox_->layout());
    if (!room) {
        // Deleting the view takes the header and the pane with it, which also clears pane_, so
        // choosing the same room again builds a fresh pane.
        if (roomView_) delete roomView_.data();
        if (!placeholder_) {
            placeholder_ =
                new NothingOpen(QStringLiteral("Choose a room on the left."), QStringLiteral("chat_bubble_outline"));
            lay->addWidget(placeholder_);
        }
    } else if (!pane_ || pane_->room() != roomKey(*room)) {
        // Another room starts with a fresh pane and an empty input.
        if (placeholder_) delete placeholder_.data();
        if (roomView_) delete roomView_.data();
        auto *view = new QWidget;
        view->setObjectName(QStringLiteral("openRoom"));
        auto *col = new QVBoxLayout(view);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addWidget(new RoomHeader(*room));
        // The pane is replaced only when the key differs; other renders keep it along with any
        // text typed in it. Bubbles may be up to 440 wide here, against 300 on the phone page.
        pane_ = new ChatPane(c_, roomKey(*room), room->title, 440);
        col->addWidget(pane_, 1);
        roomView_ = view;
        lay->addWidget(view);
    }

    const bool full = room && WideContext::isFull(this);
    // Reading *room is allowed here because full is true only when there is a room, and the test
    // stops at !full otherwise. Going from room A to room B at full width deletes A's facts here,
    // which clears info_, and the next step builds B's.
    if (!full || (info_ && roomKey(info_->room()) != roomKey(*room))) {
        if (info_) delete info_.data();
    }
    if (full && !info_) {
        info_ = new RoomInfo(c_, *room);
        wideLayout_->addWidget(info_);
    }
    infoLine_->setVisible(full);
}

// The lambda runs while the base is being constructed, so the pane already exists when pane_ is
// set. The cast back from params().body holds because the lambda puts nothing but a ChatPane
// there.
ChatRoomScreen::ChatRoomScreen(Container &container, const QString &room, const QString &title, QWidget *parent)
    : Screen(
          [&] {
              ScreenParams p;
              p.title = title;
              p.search = false;
              p.gap = 0;
              // The pane fills the screen: its list scrolls on its own.
              p.body = new ChatPane(container, room, title, 300);
              return p;
          }(),
          parent),
      pane_(static_cast<ChatPane *>(params().body)) {}
