#pragma once
// The frame of the sign-in, account, password and waiting screens: a card on
// wide windows, a plain page (with an app bar when titled) on phone-sized
// ones. The same content widgets move between the two, so typed text
// survives a resize. Also the server line and the field-error guard.
#include "core/api_error.h"
#include "screens/auth/gate_services.h"
#include "ui/kit/attempt.h"
#include "ui/kit/tappable.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QVBoxLayout;
class WindowSize;
class ZdText;

class AuthFrame : public QWidget {
    Q_OBJECT
public:
    explicit AuthFrame(std::optional<QString> title = std::nullopt, QWidget *parent = nullptr);

    // The children, 24 apart; null entries are skipped. Widgets given before
    // and not given again are deleted.
    void setChildren(const QList<QWidget *> &children);
    bool wide() const { return wide_; }
    QWidget *body() const { return body_; }
    QAbstractButton *backButton() const { return back_; }
    QWidget *appBar() const { return appBar_; }

protected:
    bool event(QEvent *event) override;

private:
    void follow();
    void rebuild();
    bool canGoBack() const;
    void goBack();

    std::optional<QString> title_;
    QWidget *body_;
    QVBoxLayout *bodyLayout_;
    QList<QPointer<QWidget>> children_;
    QPointer<QWidget> chrome_;
    QPointer<QWidget> appBar_;
    QPointer<QAbstractButton> back_;
    QPointer<WindowSize> window_;
    QMetaObject::Connection windowLink_;
    bool wide_ = false;
    bool built_ = false;
    bool backShown_ = false;
};

// "Server: <address>  ·  Change"; a tap asks for a new address.
class ServerLine : public ZdTappable {
    Q_OBJECT
public:
    explicit ServerLine(GateServices services, QWidget *parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QCoro::Task<void> change();
    GateServices services_;
    ZdText *label_;
};

// A column with a gap, whose children can be swapped (absent ones skipped).
QWidget *gateGroup(qreal gap, const QList<QWidget *> &children);

// The brand line above the sign-in heading.
QWidget *brandMark();

// The field-error guard: clears the screen's error, runs the action, and on an
// ApiError hands it to `show` (each field takes its own message). An error
// with no message for any of `keys` is thrown on, so the button's attempt
// shows it as a snack bar. Gives true only when the action succeeded.
QCoro::Task<bool> guardFields(QPointer<QObject> alive, std::function<void(const std::optional<ApiError> &)> show,
                              QStringList keys, Action action);
