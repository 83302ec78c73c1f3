#pragma once
// The small modal questions of the client: one text, a short form, one or
// several choices, a date, a yes-or-cancel question. All but the date go
// through showSheet: a centred 480 px dialog on wide windows, a bottom sheet
// (drag it down to dismiss) on phone-sized ones. Each prompt is a coroutine
// that completes when its window has closed; nothing runs a nested loop.
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

class SessionController;

// The window of one prompt; the content closes it with a result.
class Sheet : public QWidget {
    Q_OBJECT
public:
    Sheet(QWidget *context, bool wide);
    ~Sheet() override;

    bool wide() const { return wide_; }
    void setContent(QWidget *content);
    QWidget *content() const { return content_; }
    QWidget *face() const { return face_; }

    // Closes with a result; the awaiting prompt resumes.
    void finish(QVariant result);
    // Closes without a result (a tap beside it, a drag down, Escape).
    void dismiss();
    bool finished() const { return done_; }

    // The open sheets of a window, front-most last (tests answer them).
    static QList<Sheet *> open(const QWidget *window = nullptr);

signals:
    // Once, when the sheet closes: the result, or an invalid QVariant when dismissed.
    void closed(const QVariant &result, bool dismissed);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QRect faceRect() const;
    void end(QVariant result, bool dismissed);

    bool wide_;
    bool done_ = false;
    QPointer<QWidget> area_;   // what a phone sheet covers
    QWidget *face_;
    QPointer<QWidget> content_;
    int drag_ = 0;             // how far the phone sheet is dragged down
    std::optional<int> dragFrom_;
};

// Shows `build`'s content in a sheet; the result is what the content passed
// to Sheet::finish, absent when the sheet was dismissed.
QCoro::Task<std::optional<QVariant>> showSheet(QWidget *context, std::function<QWidget *(Sheet &sheet)> build);

struct AskTextOptions {
    std::optional<QString> about;
    std::optional<QString> hint;
    QString initial;
    bool mustFill = true;
    QStringList quick;
};

// One text; trimmed at both ends. Absent on "Cancel" or dismissal.
QCoro::Task<std::optional<QString>> askText(QWidget *context, QString action, QString label, QString title,
                                            AskTextOptions options = {});

enum class AskKind { text, secret, number, money, day, choice, toggle };

struct Ask {
    QString key;
    QString label;
    AskKind kind = AskKind::text;
    QVariant initial; // QString, QDate or bool by kind; invalid when absent
    std::optional<QString> hint;
    std::optional<QString> help;
    int lines = 1;
    QList<QPair<QString, QString>> choices; // (value, label)
};

using AskSubmit = std::function<QCoro::Task<void>(QVariantMap values)>;

// The values of a form as they are submitted (exposed for tests).
QVariantMap askFormValues(const QList<Ask> &asks, const QHash<QString, QString> &texts,
                          const QHash<QString, QVariant> &held);

// Several fields submitted as one map; true when the submission succeeded,
// false on "Cancel" or dismissal. ApiErrors stay on the form, under the fields.
QCoro::Task<bool> askForm(QWidget *context, QString action, QList<Ask> asks, AskSubmit submit, QString title,
                          std::optional<QString> about = std::nullopt);

template <typename T> struct Choice {
    T value;
    QString label;
    std::optional<QString> subtitle;
    QWidget *leading = nullptr; // pickOne only
};

struct ChoiceRow {
    QString label;
    std::optional<QString> subtitle;
    QWidget *leading = nullptr;
};

// The index-based forms behind pickOne and pickMany.
QCoro::Task<std::optional<int>> pickOneIndex(QWidget *context, QList<ChoiceRow> rows, QString title, int selected);
QCoro::Task<std::optional<QList<int>>> pickManyIndex(QWidget *context, QString action, QList<ChoiceRow> rows,
                                                     QList<int> chosen, QString title);

template <typename T>
QCoro::Task<std::optional<T>> pickOne(QWidget *context, QList<Choice<T>> choices, QString title,
                                      std::optional<T> selected = std::nullopt) {
    QList<ChoiceRow> rows;
    int sel = -1;
    for (int i = 0; i < choices.size(); ++i) {
        rows.append({choices[i].label, choices[i].subtitle, choices[i].leading});
        if (sel < 0 && selected && choices[i].value == *selected) sel = i;
    }
    const std::optional<int> i = co_await pickOneIndex(context, rows, title, sel);
    if (!i || *i < 0 || *i >= choices.size()) co_return std::nullopt;
    co_return choices[*i].value;
}

// The chosen values in the order they were chosen (the given ones first).
template <typename T>
QCoro::Task<std::optional<QList<T>>> pickMany(QWidget *context, QString action, QList<Choice<T>> choices,
                                              QList<T> chosen, QString title) {
    QList<ChoiceRow> rows;
    for (const auto &c : choices) rows.append({c.label, c.subtitle, nullptr});
    // Values not among the choices stay in the set as they are.
    QList<int> start;
    QList<T> outside;
    for (const T &v : chosen) {
        int at = -1;
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].value == v) at = i;
        if (at >= 0) start.append(at);
        else outside.append(v);
    }
    const auto picked = co_await pickManyIndex(context, action, rows, start, title);
    if (!picked) co_return std::nullopt;
    QList<T> out = outside;
    for (int i : *picked) out.append(choices[i].value);
    co_return out;
}

// The range of pickDay when none is given: 1 January two years back to
// 1 January five years ahead.
QDate pickDayFirst(const QDate &today = QDate::currentDate());
QDate pickDayLast(const QDate &today = QDate::currentDate());

// A date from a calendar dialog; absent when cancelled. The picker starts on
// the initial day held inside the range.
QCoro::Task<std::optional<QDate>> pickDay(QWidget *context, std::optional<QDate> initial = std::nullopt,
                                          std::optional<QDate> first = std::nullopt,
                                          std::optional<QDate> last = std::nullopt);

struct ConfirmOptions {
    std::optional<QString> about;
    bool danger = false;
};

// True on the action button; false on "Cancel" or dismissal.
QCoro::Task<bool> confirm(QWidget *context, QString action, QString question, ConfirmOptions options = {});

// "Sign out?" and, when answered, signs out and waits for it.
QCoro::Task<void> confirmSignOut(QWidget *context, SessionController &session);
