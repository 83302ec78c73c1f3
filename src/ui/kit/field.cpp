/*
 * Builds a labelled text field around a QLineEdit or a QPlainTextEdit, and a tappable box that
 * shows a picked value. The field first resolves its options into line counts and a keyboard kind,
 * because the choice of editor and the input hints rest on them. An event filter on the editor
 * repaints the frame when focus moves and handles Enter, while the editor's text signal passes
 * edits to onChanged. setText() holds that call back with a flag, and setError() keeps the
 * message, the gap above it and the frame's border in step.
 */
#include "ui/kit/field.h"

#include "ui/scaffold/fonts.h"
#include "ui/kit/icon.h"
#include "ui/kit/marks.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QVBoxLayout>

// The input box: filled surface, radius 10; 1.5 px outline, 2 px ink when
// focused, danger borders with an error.
class FieldFrame : public QWidget {
public:
    explicit FieldFrame(QWidget *parent) : QWidget(parent) {}
    QWidget *editor = nullptr;
    bool error = false;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZdColors &z = ZdContext::c(this);
        // The focus sits in the editor, not in this widget, so the frame has to ask it.
        const bool focused = editor && editor->hasFocus();
        const qreal w = focused ? ZdTheme::inputFocusBorder : ZdTheme::inputBorder;
        // An error wins over focus for the colour, while focus alone decides the width.
        const QColor c = error ? z.danger : focused ? z.ink : z.outline;
        QPainterPath path;
        // A stroke lies half on each side of its path. Moving the path in by half the width, and
        // taking the same off the radius, keeps the border inside the widget and its outer corner
        // at the full radius.
        const qreal in = w / 2;
        path.addRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), ZdTheme::inputRadius - in,
                            ZdTheme::inputRadius - in);
        p.fillPath(path, z.surface);
        p.strokePath(path, QPen(c, w));
    }
};

namespace {

// Secret fields hide each character as "•".
class SecretStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

constexpr int kLine = 23;

// Belongs to the editor it watches, so the filter goes when the editor does.
class FocusRepaint : public QObject {
public:
    FocusRepaint(QWidget *editor, FieldFrame *frame, std::function<bool(QKeyEvent *)> onKey)
        : QObject(editor), frame_(frame), onKey_(std::move(onKey)) {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) frame_->update();
        // A true result swallows the key press before the editor sees it.
        if (e->type() == QEvent::KeyPress && onKey_) return onKey_(static_cast<QKeyEvent *>(e));
        return false;
    }

private:
    FieldFrame *frame_;
    std::function<bool(QKeyEvent *)> onKey_;
};

} // namespace

ZdField::ZdField(const QString &label, const QString &text, FieldOptions o, QWidget *parent)
    : QWidget(parent), options_(std::move(o)) {
    // Refers to the member, since the parameter has been moved from by now.
    const FieldOptions &opt = options_;
    // A secret field has one line whatever is asked for, and zero or fewer lines count as one.
    // With lines = 4 both counts are 4, or 1 if the field is secret.
    maxLines_ = opt.secret ? 1 : qMax(1, opt.lines);
    minLines_ = qMin(qMax(1, opt.lines), maxLines_);
    keyboard_ = opt.keyboard.value_or(opt.lines >= 2 ? KeyboardKind::multiline : KeyboardKind::text);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // A field without a label (a row of a list's fields) takes no room for one.
    if (!label.isEmpty()) {
        col->addWidget(new ZdText(label, ts({}, 23, 16, 600), this));
        col->addSpacing(8);
    }

    frame_ = new FieldFrame(this);
    // The input box keeps its height in any layout: a tight one squeezes something else.
    frame_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(frame_);
    const int pad = ZdTheme::inputPadding;
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(0);
    if (opt.prefix) {
        auto *prefix = new ZdText(*opt.prefix, ts({}, kLine, 16), frame_);
        prefix->setWrap(false);
        row->addWidget(prefix, 0, Qt::AlignTop);
    }

    Qt::InputMethodHints hints;
    // capitalises() reads keyboard_, so this must come after the keyboard kind is resolved.
    if (!capitalises()) hints |= Qt::ImhNoAutoUppercase;
    switch (keyboard_) {
    case KeyboardKind::email: hints |= Qt::ImhEmailCharactersOnly; break;
    case KeyboardKind::number: hints |= Qt::ImhFormattedNumbersOnly; break;
    case KeyboardKind::phone: hints |= Qt::ImhDialableCharactersOnly; break;
    case KeyboardKind::url: hints |= Qt::ImhUrlCharactersOnly; break;
    case KeyboardKind::multiline: hints |= Qt::ImhMultiLine; break;
    case KeyboardKind::text: break;
    }
    if (opt.secret)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;

    auto onKey = [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
        // multi_ is read when a key arrives, not when the lambda is made, so the lambda can come
        // before the editor. Ctrl+Enter goes on to the action below.
        if (multi_ && !(e->modifiers() & Qt::ControlModifier))
            return false; // Enter makes a new line in a multi-line field
        if (options_.action == InputAction::next) {
            focusNextChild();
            return true;
        }
        if (options_.action == InputAction::done) {
            emit submitted();
            return true;
        }
        return false;
    };

    QWidget *editor;
    if (maxLines_ == 1) {
        line_ = new QLineEdit(frame_);
        line_->setFrame(false);
        if (opt.secret) {
            auto *style = new SecretStyle;
            // setStyle() does not take ownership, so the style is made a child of the line edit to
            // be deleted with it.
            style->setParent(line_);
            line_->setStyle(style);
            line_->setEchoMode(QLineEdit::Password);
        }
        if (opt.hint) line_->setPlaceholderText(*opt.hint);
        // Set before the signal is connected, so the initial text does not reach onChanged.
        line_->setText(text);
        line_->setFixedHeight(kLine);
        connect(line_, &QLineEdit::textChanged, this, [this](const QString &t) {
            if (!settingText_ && options_.onChanged) options_.onChanged(t);
        });
        editor = line_;
    } else {
        multi_ = new QPlainTextEdit(frame_);
        multi_->setFrameShape(QFrame::NoFrame);
        // Tab moves on to the next widget instead of typing a tab character.
        multi_->setTabChangesFocus(true);
        // Without the document's own margin the height below is taken up by lines alone: 3 lines
        // get 3 × 23 = 69 px.
        multi_->document()->setDocumentMargin(0);
        if (opt.hint) multi_->setPlaceholderText(*opt.hint);
        multi_->setPlainText(text);
        multi_->setFixedHeight(kLine * minLines_);
        multi_->viewport()->setAutoFillBackground(false);
        connect(multi_, &QPlainTextEdit::textChanged, this, [this] {
            if (!settingText_ && options_.onChanged) options_.onChanged(multi_->toPlainText());
        });
        editor = multi_;
    }
    editor->setInputMethodHints(hints);
    editor->setAccessibleName(label);
    frame_->editor = editor;
    frame_->setFocusProxy(editor);
    new FocusRepaint(editor, frame_, onKey);
    row->addWidget(editor, 1);
    col->addWidget(frame_);

    errorText_ = new ZdText({}, ts(role(&ZdColors::danger), 18, ZdTheme::inputErrorSize), this);
    errorText_->setMaxLines(3);
    errorText_->setObjectName(QStringLiteral("zdFieldError"));
    // Zero high for now, but it has to stay directly before the error text, where setError() looks
    // for the gap to resize.
    col->addSpacing(0);
    col->addWidget(errorText_);
    if (opt.help) {
        col->addSpacing(8);
        col->addWidget(new ZdText(*opt.help, ts(role(&ZdColors::muted), 18, 13), this));
    }
    setFocusProxy(editor);
    // Needs the error text, its gap and the frame in place, so it runs after the layout is built.
    setError(opt.error);
    onThemeChange(editor, [this] { restyle(); });
}

bool ZdField::capitalises() const { return !options_.secret && keyboard_ != KeyboardKind::email; }

QWidget *ZdField::editor() const { return line_ ? static_cast<QWidget *>(line_) : multi_; }

QString ZdField::text() const { return line_ ? line_->text() : multi_->toPlainText(); }

void ZdField::setText(const QString &text) {
    // Setting the same text again would move the cursor and clear the undo history, so equal text
    // is left alone.
    if (text == this->text()) return;
    // The editor emits textChanged from inside the call that sets the text, so the flag has to be
    // up around just that call.
    settingText_ = true;
    if (line_)
        line_->setText(text);
    else
        multi_->setPlainText(text);
    settingText_ = false;
}

void ZdField::setError(std::optional<QString> error) {
    error_ = std::move(error);
    // An empty message counts as no error on screen, though error() still returns it as given.
    const bool shown = error_ && !error_->isEmpty();
    errorText_->setText(shown ? *error_ : QString());
    errorText_->setVisible(shown);
    if (auto *l = qobject_cast<QVBoxLayout *>(layout())) {
        const int i = l->indexOf(errorText_);
        if (i > 0)
            if (QSpacerItem *gap = l->itemAt(i - 1)->spacerItem()) gap->changeSize(0, shown ? 6 : 0);
        // A spacer's changeSize() takes effect only once the layout is invalidated.
        l->invalidate();
    }
    frame_->error = shown;
    frame_->update();
}

void ZdField::restyle() {
    const ZdColors &z = ZdContext::c(this);
    QWidget *e = editor();
    QPalette pal = e->palette();
    // The editor's own background is clear, so the surface painted by the frame shows through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, z.ink);
    pal.setColor(QPalette::PlaceholderText, z.muted);
    pal.setColor(QPalette::Highlight, zdTheme(z.isDark).scheme.primaryContainer);
    pal.setColor(QPalette::HighlightedText, zdTheme(z.isDark).scheme.onPrimaryContainer);
    e->setPalette(pal);
    e->setFont(zdFont(16));
}

void ZdField::showEvent(QShowEvent *) {
    // Only the first show takes the focus; when the field is hidden and shown again, the focus
    // stays where it is. The call is queued so that it runs after the show event has been dealt
    // with, and it is dropped if the field is deleted first.
    if (options_.autofocus && !autofocusDone_) {
        autofocusDone_ = true;
        QMetaObject::invokeMethod(
            this, [this] { editor()->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
}

namespace {
class PickerBox : public ZdTappable {
public:
    explicit PickerBox(QWidget *parent) : ZdTappable(parent) { radius_ = 10; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZdColors &z = ZdContext::c(this);
        QPainterPath path;
        // Inset by half the 1.5 px stroke, with the radius cut to match: 10 - 0.75 = 9.25.
        path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 9.25, 9.25);
        p.fillPath(path, z.surface);
        p.save();
        // The clip keeps the state layers within the rounded corners. It is lifted before the
        // outline is drawn, as it would cut off the outer half of the stroke.
        p.setClipPath(path);
        paintStates(p, z.ink);
        p.restore();
        p.strokePath(path, QPen(hasFocus() ? z.ink : z.outline, 1.5));
    }
};
} // namespace

PickerField::PickerField(const QString &label, const QString &value, std::function<void()> onTap, Options o,
                         QWidget *parent)
    : QWidget(parent) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!label.isEmpty()) {
        col->addWidget(new ZdText(label, ts({}, 23, 16, 600), this));
        col->addSpacing(8);
    }
    box_ = new PickerBox(this);
    box_->setText(value);
    // Label and value are read out together, as in "Due: Today", or the value alone when there is
    // no label.
    box_->setAccessibleName(label.isEmpty() ? value : label + QStringLiteral(": ") + value);
    box_->setMinimumHeight(58);
    box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *row = new QHBoxLayout(box_);
    row->setContentsMargins(14, 8, 12, 8);
    row->setSpacing(0);
    if (o.dot) {
        row->addWidget(new Dot(o.dot, 10, box_), 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }
    if (!o.icon.isEmpty()) {
        row->addWidget(new ZdIcon(o.icon, 22, role(&ZdColors::inkSoft), box_), 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }
    auto *text = new ZdText(value, ts(o.hint ? role(&ZdColors::muted) : ColorFn{}, 23, 16), box_);
    // The value takes all the spare width, which pushes the trailing icon to the right edge.
    row->addWidget(text, 1, Qt::AlignVCenter);
    row->addWidget(new ZdIcon(o.trailingIcon, 22, {}, box_), 0, Qt::AlignVCenter);
    box_->setOnTap(std::move(onTap));
    col->addWidget(box_);
    if (o.note) {
        col->addSpacing(8);
        col->addWidget(new ZdText(*o.note, ts(role(&ZdColors::muted), 18, 13), this));
    }
}
