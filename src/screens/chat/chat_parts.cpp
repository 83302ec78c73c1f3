/*
 * Turns plain ChatRoom and ChatMessage values into the widgets the chat screens show. A room row
 * takes its wording from the chat rules and its tap from the caller. A MessageItem stacks an
 * optional day header, a meta line and a bubble, and keeps a copy of its message so that shows()
 * can tell later whether the item still matches a newer state of it. The texts inside an item
 * remember their measured heights, which keeps repeated layout of a long conversation cheap.
 */
#include "screens/chat/chat_parts.h"
#include "ui/kit/layout.h"

#include "core/format.h"
#include "screens/chat/chat_rules.h"
#include "ui/kit/icon.h"
#include "ui/kit/marks.h"
#include "ui/kit/row.h"
#include "ui/kit/tappable.h"
#include "ui/kit/text.h"
#include "ui/rows/status.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <array>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The rounded face of a message: shaded for the user's own, bordered surface
// for everyone else's.
class BubbleFace : public QWidget {
public:
    BubbleFace(bool own, QWidget *parent = nullptr) : QWidget(parent), own_(own) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZdColors &z = zdc(this);
        QPainterPath path;
        // A 1 px pen is centred on its path, so the half pixel inset keeps the whole border inside
        // the widget: at a width of 100 the edge runs from 0.5 to 99.5 and the strokes cover 0 to
        // 1 and 99 to 100.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        if (own_) {
            p.fillPath(path, z.ownBubble);
        } else {
            p.fillPath(path, z.surface);
            p.strokePath(path, QPen(z.line, 1));
        }
    }

private:
    bool own_;
};

// A message's wrapped text. The list asks every text of a long conversation
// for its height on each change, at its width and at the least widths the
// layouts try; breaking the lines is what costs, so the answers are kept.
class MessageText : public ZdText {
public:
    using ZdText::ZdText;
    int heightForWidth(int width) const override {
        const QFont font = style().font();
        // A height holds only for the font and text it was measured with, so a change of either
        // empties all the slots before the lookup.
        if (font != font_ || text() != text_) {
            font_ = font;
            text_ = text();
            known_.fill({-1, 0});
        }
        for (const auto &[w, h] : known_)
            if (w == width) return h;
        const int h = ZdText::heightForWidth(width);
        // The slots are reused in turn: after widths 300, 280, 260 and 240 have filled slots 0 to
        // 3, next_ is back at 0 and a fifth width replaces the answer for 300.
        known_[next_] = {width, h};
        next_ = (next_ + 1) % int(known_.size());
        return h;
    }

private:
    // Width -1 marks an empty slot. The members are mutable because heightForWidth is const and
    // still has to store what it measured.
    mutable std::array<std::pair<int, int>, 4> known_{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
    mutable int next_ = 0;
    mutable QFont font_;
    mutable QString text_;
};

// The file of a message: icon and "<name> · <size>" in the accent colour.
class FileLine : public ZdTappable {
public:
    FileLine(const StoredFile &file, std::function<void()> onTap, QWidget *parent = nullptr) : ZdTappable(parent) {
        const QString label = file.name + QStringLiteral(" · ") + fmt::fileSize(file.size);
        setText(label);
        setAccessibleName(label);
        setShapeRadius(6);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, gap::hair, 0, gap::hair);
        row->setSpacing(gap::small);
        row->addWidget(new ZdIcon(file.isImage ? QStringLiteral("image") : QStringLiteral("description"), 20,
                                  role(&ZdColors::accent), this),
                       0, Qt::AlignVCenter);
        auto *name = new ZdText(label, styles::bodySmall(role(&ZdColors::accent), 600), this);
        row->addWidget(name, 1, Qt::AlignVCenter);
        setOnTap(std::move(onTap));
    }
};

QLabel *removedNote(QWidget *parent) {
    auto *label = new QLabel(QStringLiteral("Message removed"), parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("messageRemoved"));
    // Font and colour are set inside the callback and nowhere else, so both are worked out from
    // the current theme each time it runs.
    onThemeChange(label, [label] {
        QFont f = ts({}, 21, 15).font(); // a bubble's text: body size on the denser 21 px lines
        f.setItalic(true);
        label->setFont(f);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, zdc(label).muted);
        label->setPalette(pal);
    });
    return label;
}

} // namespace

// Reaches nested texts too, since findChildren searches the whole tree below the row. It returns
// the same widget, so the call can wrap a row inside an expression.
QWidget *oneLine(QWidget *row) {
    for (ZdText *text : row->findChildren<ZdText *>()) text->setWrap(false);
    return row;
}

ZdRow *chatRoomRow(const ChatRoom &room, const QString &myId, bool open, std::function<void()> onTap) {
    RowOptions o;
    o.subtitle = roomSubtitle(room, myId);
    o.leading = room.project ? new IconTile(QStringLiteral("chat_bubble"), fmt::toneFor(room.project->id), 36)
                             : new IconTile(QStringLiteral("groups"), QStringLiteral("amber"), 36);
    // The count and the time share the one trailing place and the count wins. A room with nothing
    // unread and no last message leaves it empty.
    if (room.unread > 0) {
        o.trailing = new CountBadge(room.unread);
    } else if (room.lastMessage) {
        auto *when = new ZdText(fmt::stamp(room.lastMessage->createdAt), styles::caption());
        when->setWrap(false);
        o.trailing = when;
    }
    // The condition groups as (unread or open), so either one alone makes the title bold.
    o.titleWeight = room.unread > 0 || open ? 600 : 500;
    o.chevron = false;
    o.selected = open;
    o.onTap = std::move(onTap);
    auto *row = new ZdRow(room.title, o);
    row->setObjectName(QStringLiteral("room:") + roomKey(room));
    return row;
}

QWidget *dayHeader(const QDateTime &time) {
    Ts style = styles::tag();
    style.letterSpacing = 0.6;
    // The day is taken in local time, as startsDay does; 23:30 UTC already belongs to the next day
    // at UTC+2, and header and grouping must agree on that.
    auto *text = new ZdText(fmt::nearDay(time.toLocalTime()).toUpper(), style);
    text->setAlignment(Qt::AlignHCenter);
    text->setObjectName(QStringLiteral("dayHeader"));
    // Made without a parent: the layout that the caller adds it to takes it over.
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, gap::row, 0, gap::row);
    lay->addWidget(text);
    return box;
}

// Children are built once, here, and there is no way to update them afterwards, so a message that
// changes needs a new item. The caller decides own and withDay, because both depend on more than
// the message itself.
MessageItem::MessageItem(const ChatMessage &message, bool own, bool withDay, int bubbleWidth,
                         std::function<void(const StoredFile &)> open, QWidget *parent)
    : QWidget(parent), message_(message), own_(own), withDay_(withDay) {
    setObjectName(QStringLiteral("message:") + message.id);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, gap::group, 0, 0);
    col->setSpacing(gap::tight);
    if (withDay) col->addWidget(dayHeader(message.createdAt));

    auto *meta = new MessageText(metaLine(message, own), styles::tag(role(&ZdColors::muted), 400));
    meta->setObjectName(QStringLiteral("meta"));
    meta->setAlignment(own ? Qt::AlignRight : Qt::AlignLeft);
    col->addWidget(meta);

    auto *face = new BubbleFace(own);
    face->setMaximumWidth(bubbleWidth);
    // With the Maximum policy the bubble does not grow past its size hint, so a short message gets
    // a narrow bubble, while bubbleWidth caps a long one.
    face->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *inner = new QVBoxLayout(face);
    inner->setContentsMargins(12, 9, 12, 9); // a bubble's own padding, tighter than a card's
    inner->setSpacing(0);
    // A removed message shows the note alone; its reply line, file and body are left out even if
    // the message still carries them.
    if (message.isDeleted) {
        inner->addWidget(removedNote(face));
    } else {
        if (message.replyTo) {
            auto *reply = new MessageText(fmt::firstName(message.replyTo->author.fullName) + QStringLiteral(": ") +
                                              message.replyTo->body,
                                          styles::caption());
            // Kept to one line so that a long quoted message does not make the bubble taller.
            reply->setWrap(false);
            reply->setObjectName(QStringLiteral("replyLine"));
            inner->addWidget(reply);
            inner->addSpacing(gap::tight);
        }
        if (message.file) {
            // The tap runs long after this constructor, when the caller's message may be gone, so
            // the lambda holds its own copies of the file and of open.
            const StoredFile file = *message.file;
            inner->addWidget(new FileLine(file, [open, file] {
                if (open) open(file);
            }));
        }
        // A message that is only a file has no body, and an empty text would add a blank line to
        // the bubble.
        if (!message.body.isEmpty()) {
            auto *body = new MessageText(message.body, ts({}, 21, 15)); // body size on a bubble's 21 px lines
            body->setObjectName(QStringLiteral("body"));
            inner->addWidget(body);
        }
    }
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width: placed before the face it pushes the user's own bubble
    // right, placed after it keeps the others left.
    if (own) row->addStretch(1);
    row->addWidget(face);
    if (!own) row->addStretch(1);
    col->addLayout(row);
}

// Compares what the item was built from, including own and withDay, which can change when
// neighbours do. File and reply are compared by presence only. The id is not compared, so the
// caller has to pair item and message first.
bool MessageItem::shows(const ChatMessage &m, bool own, bool withDay) const {
    return own == own_ && withDay == withDay_ && m.body == message_.body && m.isDeleted == message_.isDeleted &&
           m.editedAt == message_.editedAt && m.createdAt == message_.createdAt &&
           m.author.fullName == message_.author.fullName && bool(m.file) == bool(message_.file) &&
           bool(m.replyTo) == bool(message_.replyTo);
}
