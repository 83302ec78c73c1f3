#pragma once
// The window of one prompt: a centred 480 px dialog on wide windows, a bottom
// sheet (drag it down to dismiss) on phone-sized ones, and showSheet, which
// awaits it without a nested event loop.
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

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
    QPointer<QWidget> area_; // what a phone sheet covers
    QWidget *face_;
    QPointer<QWidget> content_;
    QPointer<QWidget> opener_; // had the keys before the sheet: gets them back
    int drag_ = 0; // how far the phone sheet is dragged down
    std::optional<int> dragFrom_;
};

// Shows `build`'s content in a sheet; the result is what the content passed
// to Sheet::finish, absent when the sheet was dismissed.
QCoro::Task<std::optional<QVariant>> showSheet(QWidget *context, std::function<QWidget *(Sheet &sheet)> build);

// showSheet with the form chosen by the caller (the day picker is always a dialog).
QCoro::Task<std::optional<QVariant>> showSheetAs(QWidget *context, bool wide, std::function<QWidget *(Sheet &)> build);
