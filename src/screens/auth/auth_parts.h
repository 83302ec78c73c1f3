#pragma once
// The parts the gate screens share: the server line, the grouped columns, the
// brand mark, the field-error guard and the messages it keeps.
#include "core/api_error.h"
#include "screens/auth/gate_services.h"
#include "ui/kit/attempt.h"
#include "ui/kit/tappable.h"
#include "ui/scaffold/screen.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ZdField;
class ZdText;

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

// A gate screen's scaffold: its children 24 apart under the title (none when
// empty); a body of its own fills the page instead.
ScreenParams gateParams(const QString &title = {}, QWidget *body = nullptr);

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

// A gate form's field messages. The form names its fields by the keys the
// server uses; a refusal's messages go under those fields and the refusal is
// kept, so that the form rebuilt (another step, another window size) shows
// them again. A member of the screen that `alive` is.
class FormErrors {
public:
    // The fields on the form now, by key; a null field is left alone.
    using Fields = std::function<QList<QPair<QString, ZdField *>>()>;
    explicit FormErrors(Fields fields) : fields_(std::move(fields)) {}

    // Puts the kept refusal's messages under the fields (none clears them).
    void show() const;
    // guardFields over the keys of the fields on the form now.
    QCoro::Task<bool> guard(QPointer<QObject> alive, Action action);

private:
    Fields fields_;
    std::shared_ptr<ApiError> error_;
};
