#pragma once
// One room's conversation: the messages of the room's chat controller, newest
// at the bottom, older pages on request, and the composer. Enter sends,
// Shift+Enter breaks the line.
#include "api/models/chat.h"
#include "core/upload_file.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class ChatController;
class Container;
class MessageItem;
class QPlainTextEdit;
class QScrollArea;
class QStackedLayout;
class MessageColumn;
class ZdButton;
class ZdText;

class ChatPane : public QWidget {
    Q_OBJECT
public:
    ChatPane(Container &container, QString room, QString title, int bubbleWidth, QWidget *parent = nullptr);
    ~ChatPane() override;

    const QString &room() const { return room_; }
    QPlainTextEdit *input() const { return input_; }
    ZdButton *sendButton() const { return send_; }
    ZdButton *fileButton() const { return file_; }
    ZdButton *olderButton() const { return older_; }
    QScrollArea *scrollArea() const { return scroll_; }
    bool sending() const { return sending_; }
    // What the body shows: "loading", "error", "empty" or "list".
    QString showing() const { return showing_; }
    // The message items in the list, oldest first.
    QList<MessageItem *> items() const { return items_; }

    // The one send routine: the trimmed text, with a picked file when asked.
    QCoro::Task<void> send(bool withFile = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void renderList(const QList<ChatMessage> &messages);
    void setSending(bool sending);
    void fitInput();
    void keepPlace();
    QCoro::Task<void> loadOlder();
    QCoro::Task<void> openFile(StoredFile file);
    QWidget *buildComposer(const QString &title);

    Container &c_;
    QString room_;
    int bubbleWidth_;
    std::shared_ptr<ChatController> chat_;
    std::shared_ptr<void> onScreen_; // held while the pane is shown: the room is read
    bool sending_ = false;
    // The key of a send that failed, with what it carried: sending the same
    // again is a retry, which the server must not take as a second message.
    QString retryKey_, retryOf_;
    QString showing_;

    QStackedLayout *stack_ = nullptr;
    QWidget *spinnerPage_ = nullptr;
    QWidget *errorPage_ = nullptr;
    ZdText *errorText_ = nullptr;
    QWidget *emptyPage_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    MessageColumn *listLayout_ = nullptr;
    ZdButton *older_ = nullptr;
    QList<MessageItem *> items_;
    QList<QWidget *> blocks_; // the items' blocks, oldest first
    QPlainTextEdit *input_ = nullptr;
    ZdButton *file_ = nullptr;
    ZdButton *send_ = nullptr;

    // How the scroll position follows the next change of the list's height.
    enum class Anchor { none, bottom, fromBottom, fromTop };
    Anchor anchor_ = Anchor::bottom;
    int anchorValue_ = 0;
    bool userScroll_ = false;
};
