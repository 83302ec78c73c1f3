/*
 * Shows and edits the server address, and carries a refused request to the form fields it
 * concerns. An action goes from FormErrors::guard into guardFields, which clears the old messages,
 * awaits the action and hands an ApiError back through a callback; that callback keeps the refusal
 * and puts its messages under the fields. The address line takes its text from the server
 * controller and renews it on the changed signal, not after its own edit.
 */
#include "screens/auth/auth_parts.h"

#include "core/server_address.h"
#include "screens/auth/gate_services.h"
#include "ui/kit/field.h"
#include "ui/kit/layout.h"
#include "ui/kit/text.h"
#include "ui/prompts/sheets.h"
#include "ui/scaffold/theme_apply.h"

// ---------------------------------------------------------------- server line

ServerLine::ServerLine(GateServices services, QWidget *parent) : ZdTappable(parent), services_(std::move(services)) {
    setShapeRadius(8);
    label_ = new ZdText(text(), styles::caption(), this);
    label_->setAlignment(Qt::AlignHCenter);
    // Mouse events pass through the caption to the line itself, so a tap on the words counts as a
    // tap on the line.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text());
    if (services_.server)
        connect(services_.server, &ServerController::changed, this, [this] {
            label_->setText(text());
            setAccessibleName(text());
            // A new address may be wider or wrap onto more lines, so the layout has to ask for the
            // sizes again.
            updateGeometry();
        });
    // The returned task is dropped and nobody awaits it, which is why change() catches its own
    // exceptions.
    setOnTap([this] { change(); });
}

QString ServerLine::text() const {
    const QString address = services_.server ? services_.server->address() : ServerController::defaultAddress();
    return QStringLiteral("Server: ") + address + QStringLiteral("  \u00B7  Change");
}

// The caption stands gap::item from the sides and gap::row from the top and bottom.
QSize ServerLine::sizeHint() const {
    const QSize s = label_->sizeHint();
    return {s.width() + 2 * gap::item, s.height() + 2 * gap::row};
}

// The width asks for no more than the side padding, so a long address never forces the window
// wider; it wraps through heightForWidth instead.
QSize ServerLine::minimumSizeHint() const { return {2 * gap::item, int(styles::caption().height) + 2 * gap::row}; }

int ServerLine::heightForWidth(int width) const {
    // The caption gets the width left after the padding, the same space resizeEvent gives it. qMax
    // keeps that width at 1 or more when the line is narrower than its own padding.
    return label_->heightForWidth(qMax(1, width - 2 * gap::item)) + 2 * gap::row;
}

void ServerLine::resizeEvent(QResizeEvent *e) {
    ZdTappable::resizeEvent(e);
    label_->setGeometry(rect().adjusted(gap::item, gap::row, -gap::item, -gap::row));
}

QCoro::Task<void> ServerLine::change() {
    QPointer<ServerLine> self(this);
    try {
        AskTextOptions options;
        options.about = QStringLiteral("Where the Zandrel server runs. On the office network this is the PC\u2019s "
                                       "address, for example http://192.168.1.20:8000");
        options.initial = services_.server ? services_.server->address() : ServerController::defaultAddress();
        auto asked = askText(this, QStringLiteral("Use this server"), QStringLiteral("Address"),
                             QStringLiteral("Server address"), options);
        const std::optional<QString> typed = co_await std::move(asked);
        // The line may be gone by the time the question is answered, so self is tested before any
        // member is used. An empty answer leaves the address alone.
        if (!self || !typed) co_return;
        if (services_.server) services_.server->set(*typed);
    } catch (const std::exception &e) {
        qWarning("Changing the server address failed: %s", e.what());
    }
}

// ---------------------------------------------------------------- helpers

ScreenParams gateParams(const QString &title, QWidget *body) {
    ScreenParams p;
    p.title = title;
    p.body = body;
    p.gap = gap::wide;
    p.gate = true;
    return p;
}

QWidget *gateGroup(qreal gap, const QList<QWidget *> &children) { return new Col(gap, children); }

QWidget *brandMark() {
    // The brand word: body size on 20 px lines, so the mark stays one short line.
    auto *mark = new ZdText(QStringLiteral("ZANDREL"), ts(role(&ZdColors::accent), 20, 15, 600));
    return mark;
}

QCoro::Task<bool> guardFields(QPointer<QObject> alive, std::function<void(const std::optional<ApiError> &)> show,
                              QStringList keys, Action action) {
    show(std::nullopt);
    // The refusal is copied out of the handler because it is used twice below: shown first, then
    // perhaps thrown. Exceptions of other types are not caught and go straight to the caller.
    std::optional<ApiError> refused;
    try {
        auto task = action();
        co_await std::move(task);
    } catch (const ApiError &e) {
        refused = e;
    }
    if (!refused) co_return true;
    if (alive) show(refused);
    // With keys {"email"} and a refusal that has a message for "code" alone, placed stays false
    // and the error is thrown on.
    bool placed = false;
    for (const QString &k : keys)
        if (refused->field(k)) placed = true;
    // Messages for fields this screen lacks would vanish: show the sentence instead.
    if (!placed) throw *refused;
    co_return false;
}

// ---------------------------------------------------------------- form errors

void FormErrors::show() const {
    // A field without a message of its own gets nullopt, which wipes what stood there before. The
    // list is asked for anew, so replaced fields are found.
    for (const auto &[key, field] : fields_())
        if (field) field->setError(error_ ? error_->field(key) : std::nullopt);
}

QCoro::Task<bool> FormErrors::guard(QPointer<QObject> alive, Action action) {
    // The keys are fixed before the action starts, so a form that changes while waiting is still
    // judged by the fields it had then.
    QStringList keys;
    for (const auto &[key, field] : fields_()) keys << key;
    return guardFields(
        alive,
        [this, alive](const std::optional<ApiError> &e) {
            // The form errors live inside the screen, so once alive is null, error_ must not be
            // touched.
            if (!alive) return;
            error_ = e ? std::make_shared<ApiError>(*e) : nullptr;
            show();
        },
        keys, std::move(action));
}
