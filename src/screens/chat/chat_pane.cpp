/*
 * Shows one room's messages over a composer and sends text and files to it. The controller in
 * chat_ holds the state; each of its changes runs render, which picks one of four stacked pages
 * and passes the messages to renderList. That method reuses the widgets it holds by message id and
 * leaves in anchor_ where the list should stand, and keepPlace applies it again whenever the
 * scroll range changes. Sending, loading older messages and opening files are coroutines run
 * through attempt, with sending_ keeping two sends from overlapping.
 */
#include "screens/chat/chat_pane.h"
#include "ui/kit/layout.h"

#include "ui/kit/toast.h"

#include "core/container.h"
#include "core/stored_files.h"
#include "screens/chat/message_column.h"
#include "data/chat_controller.h"
#include "screens/chat/chat_rules.h"
#include "screens/chat/chat_parts.h"
#include "ui/kit/attempt.h"
#include "ui/kit/button.h"
#include "ui/kit/metrics.h"
#include "ui/kit/notes.h"
#include "ui/kit/spinner.h"
#include "ui/kit/text.h"
#include "ui/kit/toast.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/theme_apply.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>

namespace {
constexpr int kInputLine = 22;
constexpr int kInputMaxLines = 5;

// The composer's strip: surface with a line above.
class ComposerStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // Colours are looked up at each paint, so nothing has to be stored or refreshed for
        // another theme.
        const ZdColors &z = zdc(this);
        p.fillRect(rect(), z.surface);
        p.fillRect(QRect(0, 0, width(), 1), z.line);
    }
};

QWidget *centred(QWidget *inner, int margin) {
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(margin, margin, margin, margin);
    lay->addStretch(1);
    lay->addWidget(inner, 0, Qt::AlignHCenter);
    lay->addStretch(1);
    return page;
}
} // namespace

ChatPane::ChatPane(Container &container, QString room, QString title, int bubbleWidth, QWidget *parent)
    : QWidget(parent), c_(container), room_(std::move(room)), bubbleWidth_(bubbleWidth) {
    setObjectName(QStringLiteral("chatPane"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *bodyBox = new QWidget;
    stack_ = new QStackedLayout(bodyBox);
    spinnerPage_ = centred(new Spinner, 0);
    errorText_ = new ZdText({}, ts(role(&ZdColors::muted)));
    errorText_->setAlignment(Qt::AlignHCenter);
    errorPage_ = centred(errorText_, 24);
    emptyPage_ = centred(
        new EmptyNote(QStringLiteral("No messages yet. Say something."), QStringLiteral("chat_bubble_outline")), 0);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *listBox = new QWidget;
    listBox->setObjectName(QStringLiteral("messageList"));
    listLayout_ = new MessageColumn(listBox, true);
    listLayout_->setContentsMargins(gap::block, 0, gap::block, gap::group);
    older_ = new ZdButton(
        QStringLiteral("Older messages"), [this] { loadOlder(); }, Btn::text);
    // The button has a box of its own so that hiding the box takes its top margin away too. The
    // box keeps layout index 0, and renderList counts on that when it puts a block in front.
    auto *olderBox = new QWidget;
    auto *olderLay = new QHBoxLayout(olderBox);
    olderLay->setContentsMargins(0, gap::group, 0, 0);
    olderLay->addStretch(1);
    olderLay->addWidget(older_);
    olderLay->addStretch(1);
    listLayout_->insertWidget(0, olderBox);
    olderBox->hide();
    scroll_->setWidget(listBox);
    scroll_->viewport()->setAutoFillBackground(false);
    listBox->setAutoFillBackground(false);
    // New items change the range only once they are laid out, after renderList has returned, so
    // the place has to be set again at that point.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ChatPane::keepPlace);
    // Only a scroll by the user (wheel, keys, the bar) decides where the list
    // stays; the range growing under it does not.
    connect(scroll_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { userScroll_ = true; });
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Qt emits actionTriggered before the value changes, so the flag is set by the time this
        // runs and is used up by one change. A setValue from keepPlace triggers no action and is
        // ignored here.
        if (!userScroll_) return;
        userScroll_ = false;
        auto *bar = scroll_->verticalScrollBar();
        // Four pixels of slack count as the end: with a maximum of 1000, 996 still follows new
        // messages and 995 does not.
        anchor_ = bar->value() >= bar->maximum() - 4 ? Anchor::bottom : Anchor::none;
    });

    stack_->addWidget(spinnerPage_);
    stack_->addWidget(errorPage_);
    stack_->addWidget(emptyPage_);
    stack_->addWidget(scroll_);
    col->addWidget(bodyBox, 1);
    col->addWidget(buildComposer(title));

    // Comes after all widgets are built, because render writes to the error text, the older button
    // and the stack without checks.
    chat_ = chatProvider(c_, room_);
    connect(chat_.get(), &ChatController::changed, this, &ChatPane::render);
    // The controller may already hold messages, and no signal would come for those.
    render();
}

ChatPane::~ChatPane() = default;

void ChatPane::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The handle is held for as long as the pane is shown and let go in hideEvent. A second show
    // event without a hide between keeps the one already held.
    if (!onScreen_) onScreen_ = chat_->onScreen();
}

void ChatPane::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    onScreen_.reset();
}

QWidget *ChatPane::buildComposer(const QString &title) {
    auto *strip = new ComposerStrip;
    strip->setObjectName(QStringLiteral("composer"));
    markSnackFloor(strip);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(gap::group, gap::row, gap::group, gap::row);
    row->setSpacing(gap::item);
    // Text already in the field goes out together with the picked file.
    file_ = new ZdButton(
        {}, [this] { send(true); }, Btn::text, QStringLiteral("add"));
    file_->setToolTip(QStringLiteral("Send a file or photo"));
    file_->setAccessibleName(QStringLiteral("Send a file or photo"));
    file_->setFixedButtonHeight(metric::control);
    file_->setFixedSize(metric::control, metric::control);
    row->addWidget(file_, 0, Qt::AlignBottom);

    input_ = new QPlainTextEdit;
    input_->setObjectName(QStringLiteral("messageInput"));
    input_->setPlaceholderText(QStringLiteral("Message ") + title);
    input_->setAccessibleName(QStringLiteral("Message"));
    // Tab moves on to the next control instead of typing a tab, so the keyboard can leave the
    // field.
    input_->setTabChangesFocus(true);
    input_->setFrameShape(QFrame::NoFrame);
    input_->document()->setDocumentMargin(4);
    input_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter gives the pane the field's Enter key and its resizes.
    input_->installEventFilter(this);
    connect(input_->document(), &QTextDocument::contentsChanged, this, &ChatPane::fitInput);
    onThemeChange(input_, [this] {
        const ZdColors &z = zdc(this);
        QPalette pal = input_->palette();
        pal.setColor(QPalette::Base, z.page);
        pal.setColor(QPalette::Text, z.ink);
        pal.setColor(QPalette::PlaceholderText, z.muted);
        input_->setPalette(pal);
        input_->setFont(zdFont(15));
        // Another font can wrap the text differently, so the height is worked out again.
        fitInput();
    });
    row->addWidget(input_, 1, Qt::AlignVCenter);

    send_ = new ZdButton(
        {}, [this] { send(false); }, Btn::primary, QStringLiteral("send"));
    send_->setToolTip(QStringLiteral("Send"));
    send_->setAccessibleName(QStringLiteral("Send"));
    send_->setFixedButtonHeight(metric::control);
    send_->setFixedSize(metric::control, metric::control);
    row->addWidget(send_, 0, Qt::AlignBottom);
    fitInput();
    return strip;
}

void ChatPane::fitInput() {
    int lines = 0;
    // Counts lines as they are wrapped, not paragraphs: one long paragraph over three lines counts
    // as 3. A block that is not laid out yet reports none and counts as 1.
    for (QTextBlock b = input_->document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? qMax(1, b.layout()->lineCount()) : 1;
    lines = qBound(1, lines, kInputMaxLines);
    // One line gives 22 + 8 + 6 = 36 pixels and five give 110 + 14 = 124, where growth stops. The
    // 8 matches the document margin of 4 above and below.
    input_->setFixedHeight(kInputLine * lines + 8 + 6);
    input_->setVerticalScrollBarPolicy(lines >= kInputMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool ChatPane::eventFilter(QObject *watched, QEvent *event) {
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // With Shift held the key falls through to the field and starts a new line. Otherwise it
        // is swallowed even during a send, so no stray line break lands in the text.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            // A send under way takes no second one.
            if (!sending_) send(false);
            return true;
        }
    }
    // A new width wraps the text differently, so the height has to follow.
    if (watched == input_ && event->type() == QEvent::Resize) fitInput();
    return QWidget::eventFilter(watched, event);
}

void ChatPane::setSending(bool sending) {
    // The field itself stays enabled so that typing can go on. Enter does not pass through the
    // buttons, which is why sending_ is kept as well as their disabled state.
    sending_ = sending;
    file_->setEnabled(!sending);
    send_->setEnabled(!sending);
}

void ChatPane::render() {
    const ChatState &s = chat_->state();
    QWidget *page = scroll_;
    // The order matters: loading hides everything else, and an error takes the page only when
    // there are no messages. With messages at hand the list stays in view.
    if (s.loading) {
        page = spinnerPage_;
        showing_ = QStringLiteral("loading");
    } else if (s.error && s.messages.isEmpty()) {
        errorText_->setText(*s.error);
        page = errorPage_;
        showing_ = QStringLiteral("error");
    } else if (s.messages.isEmpty()) {
        page = emptyPage_;
        showing_ = QStringLiteral("empty");
    } else {
        showing_ = QStringLiteral("list");
    }
    const bool more = s.hasMore && !s.messages.isEmpty();
    // The button goes with the last page: the keys stay with the messages instead of
    // jumping on to the composer.
    if (!more && older_->window()->focusWidget() == older_) scroll_->setFocus(Qt::OtherFocusReason);
    older_->parentWidget()->setVisible(more);
    // Runs whichever page is chosen. With no messages it drops the held items, so the next
    // messages start from a clean list.
    renderList(s.messages);
    stack_->setCurrentWidget(page);
}

// Items are kept across changes: a page put in front, a message added at the
// end and a message changed in place touch only those items. They stand in
// blocks of at most a page each, so that a change lays out its own block and
// moves the few blocks below it, not every message of a long conversation.
namespace {
constexpr int kBlockSize = 30;

QWidget *newBlock() {
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("messageBlock"));
    auto *lay = new MessageColumn(block);
    lay->setContentsMargins(0, 0, 0, 0);
    return block;
}
// The cast holds because every widget in blocks_ comes from newBlock.
MessageColumn *blockLayout(QWidget *block) { return static_cast<MessageColumn *>(block->layout()); }
} // namespace

void ChatPane::renderList(const QList<ChatMessage> &messages) {
    const QString me = c_.myIdProvider().value();
    QPointer<ChatPane> self(this);
    // Items can call back after the pane has gone, so the pointer is checked first.
    auto open = [self](const StoredFile &file) {
        if (self) self->openFile(file);
    };
    auto make = [&](qsizetype i) {
        const ChatMessage &m = messages.at(i);
        return new MessageItem(m, m.author.id == me, startsDay(messages, i), bubbleWidth_, open);
    };

    // Where the held items sit in the new list: one unbroken run, or nowhere.
    qsizetype start = -1;
    // Holding c, d and receiving a, b, c, d, e gives start 2: a and b become a page in front, e
    // goes to the end, and c and d keep their widgets.
    if (!items_.isEmpty()) {
        const QString firstId = items_.first()->message().id;
        for (qsizetype i = 0; i < messages.size(); ++i)
            if (messages.at(i).id == firstId) {
                start = i;
                break;
            }
        // A list too short for the run, or an id that differs within it, means a held message has
        // gone or moved. Then start returns to -1 and everything is built anew.
        if (start >= 0 && start + items_.size() <= messages.size()) {
            for (qsizetype k = 0; k < items_.size(); ++k)
                if (messages.at(start + k).id != items_.at(k)->message().id) {
                    start = -1;
                    break;
                }
        } else {
            start = -1;
        }
    }

    auto *bar = scroll_->verticalScrollBar();
    // Read before any widget is added or removed, while the bar still describes what is on screen.
    // A bottom anchor counts too, as the bar may not have caught up with it yet.
    const bool atBottom = anchor_ == Anchor::bottom || bar->value() >= bar->maximum() - 4;
    // The first block's layout index: after the older button.
    constexpr int kFirst = 1;
    // New messages at the end go into the last block while it has room.
    auto append = [&](MessageItem *item) {
        // Building 70 messages from nothing gives blocks of 30, 30 and 10; the next message joins
        // the block of 10.
        if (blocks_.isEmpty() || blockLayout(blocks_.last())->count() >= kBlockSize) {
            blocks_.append(newBlock());
            listLayout_->addWidget(blocks_.last());
        }
        blockLayout(blocks_.last())->addWidget(item);
    };
    if (start < 0) {
        // Items are children of their block and are deleted with it, so items_ is only cleared.
        for (QWidget *block : std::as_const(blocks_)) delete block;
        blocks_.clear();
        items_.clear();
        for (qsizetype i = 0; i < messages.size(); ++i) {
            auto *item = make(i);
            items_.append(item);
            append(item);
        }
        anchor_ = Anchor::bottom;
    } else {
        const qsizetype held = items_.size();
        // Changed in place (an edit, a removal, a day header that moved). A
        // held item's day header depends on its own time and the one before:
        // only the first held item has a new neighbour, the others keep their
        // header unless one of the two times changed.
        QDateTime heldBefore; // the time the item before showed, before any change here
        for (qsizetype k = 0; k < held; ++k) {
            const ChatMessage &m = messages.at(start + k);
            MessageItem *old = items_.at(k);
            const bool sameTimes =
                k > 0 && m.createdAt == old->message().createdAt && messages.at(start + k - 1).createdAt == heldBefore;
            // Keeps the old time even if this item is replaced below, and must be read before the
            // delete. The next item compares it with its neighbour's new time to see whether its
            // day header could have changed.
            heldBefore = old->message().createdAt;
            const bool withDay = sameTimes ? old->withDay() : startsDay(messages, start + k);
            if (old->shows(m, m.author.id == me, withDay)) continue;
            auto *item = make(start + k);
            MessageColumn *lay = blockLayout(old->parentWidget());
            // The new item goes in at the old one's index before the old one is deleted, so it
            // takes the same spot and the block's count ends unchanged.
            lay->insertWidget(lay->indexOf(old), item);
            items_[k] = item;
            delete old;
        }
        // A page in front, in a block of its own.
        QList<MessageItem *> front;
        if (start > 0) {
            // A separate block leaves the existing ones as they are; filling up the first block
            // would shift its items.
            QWidget *block = newBlock();
            for (qsizetype i = 0; i < start; ++i) {
                auto *item = make(i);
                front.append(item);
                blockLayout(block)->addWidget(item);
            }
            blocks_.prepend(block);
            listLayout_->insertWidget(kFirst, block);
        }
        // New messages at the end.
        for (qsizetype i = start + held; i < messages.size(); ++i) {
            auto *item = make(i);
            items_.append(item);
            append(item);
        }
        if (!front.isEmpty()) {
            // Joined only now, because the loops above match items_ with the messages from start
            // onwards.
            items_ = front + items_;
            // What lies below the view does not change when a page grows above it, so the distance
            // to the end is kept. At value 0 of 1000 the distance is 1000; when the maximum
            // becomes 2600, keepPlace sets 1600 and the same message stays in view.
            anchor_ = Anchor::fromBottom;
            anchorValue_ = bar->maximum() - bar->value();
        } else if (atBottom) {
            anchor_ = Anchor::bottom;
        } else {
            // The user is reading further up, so additions at the end must not move the view.
            anchor_ = Anchor::fromTop;
            anchorValue_ = bar->value();
        }
    }
    keepPlace();
}

void ChatPane::keepPlace() {
    auto *bar = scroll_->verticalScrollBar();
    switch (anchor_) {
    // The user has scrolled away from the end, so the list is left alone. The other anchors stay
    // in force over later range changes, until the next scroll by the user or the next render.
    case Anchor::none: return;
    case Anchor::bottom: bar->setValue(bar->maximum()); return;
    case Anchor::fromBottom: bar->setValue(bar->maximum() - anchorValue_); return;
    case Anchor::fromTop: bar->setValue(anchorValue_); return;
    }
}

QCoro::Task<void> ChatPane::send(bool withFile) {
    if (sending_) co_return;
    // The pane can be deleted during either wait below, so self is checked after each one before a
    // member is touched.
    QPointer<ChatPane> self(this);
    const QString text = input_->toPlainText().trimmed();
    std::optional<UploadFile> file;
    if (withFile) {
        auto pick = pickFile(c_);
        file = co_await std::move(pick);
        // sending_ is not set while the file is being picked, so another send may have started
        // meanwhile.
        if (!self || self->sending_) co_return;
    }
    if (text.isEmpty() && !file) co_return;
    setSending(true);
    // The separator keeps text and path apart: "ab" with "c" and "a" with "bc" would otherwise
    // read the same.
    const QString what = text + QChar(0) + (file ? file->path : QString());
    // Sending the same text and file again after a failure reuses the key of the first try; any
    // difference gets a new one. Success clears retryOf_, so repeating a message on purpose counts
    // as a new send.
    if (retryOf_ != what) {
        retryOf_ = what;
        retryKey_ = ChatController::newSendKey();
    }
    // The coroutine holds its own handle on the controller and does not reach it through a pane
    // that may be gone.
    auto chat = chat_;
    auto run = attempt(this, [chat, text, file, key = retryKey_]() -> QCoro::Task<void> {
        auto sent = chat->send(text, file, key);
        co_await std::move(sent);
    });
    const bool ok = co_await std::move(run);
    if (!self) co_return;
    setSending(false);
    if (ok) retryOf_.clear();
    // What was typed while the message went out stays.
    if (ok && input_->toPlainText().trimmed() == text) input_->clear();
}

QCoro::Task<void> ChatPane::loadOlder() {
    // Nothing of the pane is touched after the wait, so no check for its deletion is needed.
    auto chat = chat_;
    auto run = attempt(this, [chat]() -> QCoro::Task<void> {
        auto older = chat->older();
        co_await std::move(older);
    });
    co_await std::move(run);
}

QCoro::Task<void> ChatPane::openFile(StoredFile file) {
    // The file is taken by value and the container by pointer, so the work does not depend on the
    // item that was clicked or on the pane.
    Container *c = &c_;
    auto run = attempt(this, [c, file] { return openStoredFile(*c, file); });
    co_await std::move(run);
}
