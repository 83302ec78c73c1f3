/*
 * A note field that grows with its text, next to a send button. Enter and a click both go through
 * the button, so its busy state is the one thing that tells whether a note is on its way. sendNow
 * then locks the field, awaits the given function and clears the text if that did not throw. The
 * event filter on the editor supplies the Enter handling and repaints the frame when focus moves.
 */
#include "screens/task/note_composer.h"

#include "ui/kit/action_button.h"
#include "ui/kit/layout.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/theme_apply.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>

namespace {
constexpr int kLine = 23;
constexpr int kPad = 12;
constexpr int kMaxLines = 4;

// Draws the border and background for the editor, which has neither of its own. The editor pointer
// must be set for the focused look to appear.
class ComposerFrame : public QWidget {
public:
    explicit ComposerFrame(QWidget *parent) : QWidget(parent) {}
    QWidget *editor = nullptr;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZdColors &z = zdc(this);
        const bool focused = editor && editor->hasFocus();
        const qreal w = focused ? 2 : 1.5;
        QPainterPath path;
        // A stroke lies half on each side of its path, so the rectangle is drawn in by half the
        // pen width: 1 pixel for the focused pen of 2. Without this the outer half would be cut
        // off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 10, 10);
        p.fillPath(path, z.surface);
        p.strokePath(path, QPen(focused ? z.ink : z.outline, w));
    }
};
} // namespace

NoteComposer::NoteComposer(Send send, QWidget *parent) : QWidget(parent), sendFn_(std::move(send)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::item);
    auto *frame = new ComposerFrame(this);
    frame_ = frame;
    auto *inner = new QHBoxLayout(frame);
    // With 11 pixels above and below, one line of 23 makes the frame 45 high and four lines make
    // it 114.
    inner->setContentsMargins(kPad, kPad - 1, kPad, kPad - 1);
    edit_ = new QPlainTextEdit(frame);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setTabChangesFocus(true);
    edit_->document()->setDocumentMargin(0);
    edit_->setPlaceholderText(QStringLiteral("Write a note"));
    edit_->setAccessibleName(QStringLiteral("Write a note"));
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->viewport()->setAutoFillBackground(false);
    edit_->installEventFilter(this);
    frame->editor = edit_;
    frame->setFocusProxy(edit_);
    inner->addWidget(edit_);
    row->addWidget(frame, 1, Qt::AlignBottom);

    send_ = new ActionButton(
        {}, [this] { return sendNow(); }, Btn::primary, QStringLiteral("send"));
    send_->setAccessibleName(QStringLiteral("Send"));
    send_->setToolTip(QStringLiteral("Send"));
    send_->setFixedButtonHeight(48);
    send_->setFixedSize(48, 48);
    row->addWidget(send_, 0, Qt::AlignBottom);

    connect(edit_->document(), &QTextDocument::contentsChanged, this, &NoteComposer::fitHeight);
    // The transparent base lets the frame's surface show through. The height is fitted again
    // because a new font can wrap the text differently.
    onThemeChange(edit_, [this] {
        const ZdColors &z = zdc(this);
        QPalette pal = edit_->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, z.ink);
        pal.setColor(QPalette::PlaceholderText, z.muted);
        edit_->setPalette(pal);
        edit_->setFont(zdFont(16));
        fitHeight();
    });
    fitHeight();
}

QString NoteComposer::text() const { return edit_->toPlainText(); }
void NoteComposer::setText(const QString &text) { edit_->setPlainText(text); }
bool NoteComposer::sending() const { return send_->busy(); }
void NoteComposer::submit() { send_->click(); }

void NoteComposer::fitHeight() {
    // Lines as laid out at the current width, one to four.
    int lines = 0;
    // A block that has not been laid out reports no lines and counts as one. Two paragraphs
    // wrapped to 2 and 1 lines give 3, so 69 pixels; six lines are held to 4, so 92, and the rest
    // scrolls.
    for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? qMax(1, b.layout()->lineCount()) : 1;
    lines = qBound(1, lines, kMaxLines);
    edit_->setFixedHeight(kLine * lines);
}

QCoro::Task<void> NoteComposer::sendNow() {
    const QString text = edit_->toPlainText().trimmed();
    if (text.isEmpty() || !sendFn_) co_return;
    QPointer<NoteComposer> self(this);
    edit_->setReadOnly(true);
    // Unlocks the field on the way out of the coroutine, also when the send throws. It checks the
    // composer first, since that may have been destroyed during the wait.
    struct Unlock {
        QPointer<NoteComposer> self;
        ~Unlock() {
            if (self) self->edit_->setReadOnly(false);
        }
    } unlock{self};
    auto sent = sendFn_(text);
    co_await std::move(sent);
    // Only a note that went out leaves the field.
    if (self) self->edit_->clear();
}

bool NoteComposer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            // Enter is swallowed even while a note is being sent, so it neither starts a second
            // send nor reaches the editor. With Shift held it passes through and the editor breaks
            // the line.
            if (!sending()) submit();
            return true;
        }
    }
    // The border depends on the editor's focus, but the frame itself gets no focus event and has
    // to be told to repaint. The event still goes on to the editor.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) frame_->update();
    if (watched == edit_ && event->type() == QEvent::Resize) fitHeight();
    return QWidget::eventFilter(watched, event);
}

// The frame, the editor and the button paint themselves; the composer adds nothing behind them.
void NoteComposer::paintEvent(QPaintEvent *) {}
