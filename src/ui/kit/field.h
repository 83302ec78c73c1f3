#pragma once
// The labelled text field and the tap-to-pick field.
#include "ui/kit/tappable.h"
#include "ui/kit/text_style.h"

#include <QWidget>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class ZdText;
class FieldFrame;

enum class KeyboardKind { text, multiline, email, number, phone, url };
enum class InputAction { none, next, done };

struct FieldOptions {
    std::optional<QString> hint = {};
    std::optional<QString> help = {};
    std::optional<QString> error = {};
    int lines = 1;
    std::optional<KeyboardKind> keyboard = {};
    bool secret = false;
    std::function<void(const QString &)> onChanged = {};
    bool autofocus = false;
    std::optional<QString> prefix = {}; // money fields use "₹ "
    InputAction action = InputAction::none;
};

class ZdField : public QWidget {
    Q_OBJECT
public:
    ZdField(const QString &label, const QString &text = {}, FieldOptions options = {}, QWidget *parent = nullptr);

    QString text() const;
    // Sets the text without calling the change action (the screen's own value).
    void setText(const QString &text);
    void setError(std::optional<QString> error);
    std::optional<QString> error() const { return error_; }

    // What the options resolved to.
    KeyboardKind keyboard() const { return keyboard_; }
    int maxLines() const { return maxLines_; }
    int minLines() const { return minLines_; }
    bool capitalises() const;
    QWidget *editor() const; // the QLineEdit or QPlainTextEdit
    QLineEdit *lineEdit() const { return line_; }
    QPlainTextEdit *textEdit() const { return multi_; }

signals:
    void submitted(); // the input action "done"

protected:
    void showEvent(QShowEvent *) override;

private:
    void restyle();

    FieldOptions options_;
    KeyboardKind keyboard_;
    int maxLines_, minLines_;
    QLineEdit *line_ = nullptr;
    QPlainTextEdit *multi_ = nullptr;
    FieldFrame *frame_;
    ZdText *errorText_;
    std::optional<QString> error_;
    bool autofocusDone_ = false;
    bool settingText_ = false;
};

struct PickerOptions {
    ColorFn dot = {}; // a 10 px dot before the value
    QString icon = {}; // an icon before the value (after the dot)
    std::optional<QString> note = {}; // help, or an error message in its place
    QString trailingIcon = QStringLiteral("expand_more");
    bool hint = false; // the value is a placeholder such as "No date"
};

class PickerField : public QWidget {
    Q_OBJECT
public:
    using Options = PickerOptions;
    PickerField(const QString &label, const QString &value, std::function<void()> onTap, Options options = {},
                QWidget *parent = nullptr);
    ZdTappable *box() const { return box_; }

private:
    ZdTappable *box_;
};
