#pragma once
// The note composer under a task's notes: a field that grows from one to four
// lines and a round "Send" button. Enter sends (Shift+Enter starts a new line).
// While a note is being sent the button is busy, the field read-only and Enter
// does nothing, so one note is sent once.
#include "ui/kit/attempt.h"

#include <QWidget>

class ActionButton;
class QPlainTextEdit;

class NoteComposer : public QWidget {
    Q_OBJECT
public:
    // `send` posts the given trimmed text; the field is emptied only when it worked.
    using Send = std::function<QCoro::Task<void>(QString text)>;
    explicit NoteComposer(Send send, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QPlainTextEdit *editor() const { return edit_; }
    ActionButton *sendButton() const { return send_; }
    bool sending() const;
    // Runs the send button (what Enter does).
    void submit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<void> sendNow();
    void fitHeight();

    Send sendFn_;
    QPlainTextEdit *edit_;
    QWidget *frame_;
    ActionButton *send_;
};
