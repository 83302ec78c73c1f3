/*
 * Builds a form from a list of Ask entries, collects what the user enters and hands it to a submit
 * callback as one map. Typed entries live in their field widgets, while days, choices and toggles
 * live in held_, and redraw() rebuilds those controls from it. Pressing the action runs
 * submitTask(), which reads both sources, checks amounts, locks the form and awaits the callback.
 * An ApiError comes back through error_ and redraw(), and a success finishes the sheet, which lets
 * askForm() return true.
 */
#include "ui/prompts/ask_form.h"

#include "core/api_error.h"
#include "core/format.h"
#include "ui/kit/action_area.h"
#include "ui/kit/kit.h"
#include "ui/prompts/prompt_parts.h"
#include "ui/prompts/sheet.h"
#include "ui/prompts/pick_day.h"

#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

// Blank input is treated by kind: an empty text or secret is still sent as an empty string, an
// empty number or amount leaves its key out, and a missing day is sent as null. A number typed as
// " 12 " goes out as the string "12", not converted.
QVariantMap askFormValues(const QList<Ask> &asks, const QHash<QString, QString> &texts,
                          const QHash<QString, QVariant> &held) {
    QVariantMap out;
    for (const Ask &a : asks) {
        switch (a.kind) {
        case AskKind::text: out.insert(a.key, texts.value(a.key).trimmed()); break;
        case AskKind::secret: out.insert(a.key, texts.value(a.key)); break; // a password goes as typed
        case AskKind::number:
        case AskKind::money: {
            const QString t = texts.value(a.key).trimmed();
            if (!t.isEmpty()) out.insert(a.key, t);
            break;
        }
        case AskKind::day: {
            const QVariant v = held.value(a.key);
            if (v.isValid() && v.toDate().isValid())
                out.insert(a.key, fmt::isoDay(v.toDate()));
            else
                out.insert(a.key, QVariant::fromValue(nullptr));
            break;
        }
        case AskKind::choice:
        case AskKind::toggle: {
            // A choice with nothing selected has no entry in held, so its key is left out instead
            // of being sent empty.
            const QVariant v = held.value(a.key);
            if (v.isValid()) out.insert(a.key, v);
            break;
        }
        }
    }
    return out;
}

namespace {

class AskFormView : public QWidget {
public:
    AskFormView(Sheet &sheet, const QString &action, QList<Ask> asks, AskSubmit submit, const QString &title,
                const std::optional<QString> &about)
        : sheet_(&sheet), asks_(std::move(asks)), submit_(std::move(submit)) {
        // Starting values are seeded before the first redraw. A day or choice without one stays
        // out of held_ and shows as unset, but a toggle is stored as false, so it is submitted
        // even if never touched.
        for (const Ask &a : asks_) {
            switch (a.kind) {
            case AskKind::day:
                if (a.initial.isValid() && a.initial.toDate().isValid()) held_.insert(a.key, a.initial.toDate());
                break;
            case AskKind::choice:
                if (a.initial.isValid()) held_.insert(a.key, a.initial.toString());
                break;
            case AskKind::toggle: held_.insert(a.key, a.initial.isValid() ? a.initial.toBool() : false); break;
            default: break;
            }
        }
        errorSlot_ = newSlot();
        QList<QWidget *> parts{headingGroup(title, about), errorSlot_};
        for (const Ask &a : asks_) {
            QWidget *slot = newSlot();
            slots_.insert(a.key, slot);
            parts.append(slot);
            if (isTyped(a.kind)) {
                FieldOptions fo;
                fo.hint = a.hint;
                fo.help = a.help;
                fo.lines = a.kind == AskKind::text ? qMax(1, a.lines) : 1;
                fo.secret = a.kind == AskKind::secret;
                if (a.kind == AskKind::number || a.kind == AskKind::money) fo.keyboard = KeyboardKind::number;
                if (a.kind == AskKind::money) fo.prefix = QStringLiteral("₹ ");
                auto *f = new ZdField(a.label, a.initial.isValid() ? a.initial.toString() : QString(), fo);
                fields_.insert(a.key, f);
                slot->layout()->addWidget(f);
            }
        }
        auto pair = buttonPair(
            action, [this] { go(); },
            [this] {
                if (sheet_) sheet_->finish(false);
            });
        action_ = pair.action;
        parts.append(pair.box);
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(bodyBox(parts));
        // Comes last because redraw() uses the slots, the fields and action_, which must all be
        // set by now.
        redraw();
    }

    ZdField *field(const QString &key) const { return fields_.value(key); }

private:
    static bool isTyped(AskKind k) {
        return k == AskKind::text || k == AskKind::secret || k == AskKind::number || k == AskKind::money;
    }

    std::optional<QString> errorFor(const QString &key) const { return error_ ? error_->field(key) : std::nullopt; }

    void redraw() {
        // The red box only when no field of this form is named by the error.
        bool named = false;
        // An error for "amount" on a form with that key goes under the field and the box stays
        // hidden. If the error names no key, or only keys the form lacks, named stays false and
        // the message goes in the box.
        if (error_)
            for (const Ask &a : asks_)
                if (error_->fields.contains(a.key)) named = true;
        fillSlot(errorSlot_, error_ && !named ? new InfoBox(QStringLiteral("error_outline"), error_->message, {},
                                                            QStringLiteral("red"))
                                              : nullptr);
        errorSlot_->setVisible(error_ && !named);
        for (const Ask &a : asks_) {
            const auto err = errorFor(a.key);
            // Typed fields are kept and only get their error changed, since rebuilding them would
            // lose the text being entered.
            if (isTyped(a.kind)) {
                fields_.value(a.key)->setError(err);
                continue;
            }
            QWidget *slot = slots_.value(a.key);
            if (a.kind == AskKind::day) {
                const QVariant v = held_.value(a.key);
                const bool has = v.isValid() && v.toDate().isValid();
                PickerField::Options po;
                po.note = err ? err : a.help;
                po.trailingIcon = QStringLiteral("calendar_today");
                po.hint = !has;
                const QString text = has ? fmt::day(v.toDate()) : a.hint.value_or(QStringLiteral("No date"));
                // The callback outlives this loop, so it takes its own copy of the key.
                const QString key = a.key;
                fillSlot(slot, new PickerField(
                                   a.label, text, [this, key] { pick(key); }, po));
            } else if (a.kind == AskKind::choice) {
                QList<PillItem> items;
                for (const auto &c : a.choices) items.append({c.first, c.second});
                // Pills takes a set, but this holds at most one value because held_ keeps one per
                // key.
                QSet<QString> chosen;
                if (held_.contains(a.key)) chosen.insert(held_.value(a.key).toString());
                const QString key = a.key;
                auto *box = new QWidget;
                auto *lay = new QVBoxLayout(box);
                lay->setContentsMargins(0, 0, 0, 0);
                lay->setSpacing(6);
                lay->addWidget(new Pills(a.label, items, chosen, [this, key](const QString &v) {
                    held_.insert(key, v);
                    // Redrawn on the next turn: the pill that was tapped is still on the stack.
                    QMetaObject::invokeMethod(
                        this, [this] { redraw(); }, Qt::QueuedConnection);
                }));
                if (err || a.help) {
                    lay->addWidget(
                        new ZdText(err ? *err : *a.help, ts(role(err ? &ZdColors::danger : &ZdColors::muted), 18, 13)));
                }
                fillSlot(slot, box);
            } else if (a.kind == AskKind::toggle) {
                const QString key = a.key;
                auto *row = new SwitchRow(a.label, a.help, held_.value(a.key).toBool(), [this, key](bool on) {
                    held_.insert(key, on);
                    // Deferred for the same reason as the pills: the redraw replaces the row whose
                    // callback is running.
                    QMetaObject::invokeMethod(
                        this, [this] { redraw(); }, Qt::QueuedConnection);
                });
                fillSlot(slot, new ListCard({row}));
            }
        }
        action_->setBusy(busy_);
    }

    // key is taken by value because the coroutine continues after pick() has returned, when a
    // reference might no longer be valid.
    QCoro::Task<void> pickTask(QString key) {
        QPointer<AskFormView> self(this);
        const QVariant v = held_.value(key);
        const std::optional<QDate> initial = v.isValid() ? std::optional<QDate>(v.toDate()) : std::nullopt;
        const auto picked = co_await pickDay(this, initial);
        // The view may have been deleted while the day prompt was open, so self is tested before
        // any member is touched. Without a pick the earlier day stays.
        if (!self || !picked) co_return;
        held_.insert(key, *picked);
        redraw();
    }
    void pick(const QString &key) { pickTask(key); }

    QCoro::Task<void> submitTask() {
        QHash<QString, QString> texts;
        for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) texts.insert(it.key(), it.value()->text());
        const QVariantMap values = askFormValues(asks_, texts, held_);
        error_.reset();
        // An amount the server could not keep exactly is refused here, under its field.
        QVariantMap refused;
        for (const Ask &a : asks_)
            if (a.kind == AskKind::money)
                if (const auto message = fmt::amountEntryError(texts.value(a.key))) refused.insert(a.key, *message);
        if (!refused.isEmpty()) {
            // The refusal is built as an ApiError so that it shows through the same path as one
            // thrown by the submission. Its keys are all fields of this form, so the messages
            // appear under them and the box stays hidden.
            error_ = ApiError(400, refused.first().toString(), refused);
            redraw();
            co_return;
        }
        // Set before the first suspension, so a second press finds it in go() and returns.
        busy_ = true;
        redraw();
        QPointer<AskFormView> self(this);
        QPointer<Sheet> sheet = sheet_;
        // The action is copied into this frame: a dismissed sheet deletes the
        // view, and the action's captures with it, while the submission runs.
        const AskSubmit submit = submit_;
        bool ok = false;
        try {
            // The call is inside the try as well, so an exception thrown before a task is returned
            // is handled like one from the await.
            auto sent = submit(values);
            co_await std::move(sent);
            ok = true;
        } catch (const ApiError &e) {
            // After a dismissal nothing is shown.
            if (self && sheet && !sheet->finished()) {
                error_ = e;
                busy_ = false;
                redraw();
            }
        } catch (const std::exception &e) {
            // The text goes to the log, not the form, which only unlocks with its entries kept.
            qWarning("form submission failed: %s", e.what());
            if (self && sheet && !sheet->finished()) {
                busy_ = false;
                redraw();
            }
        } catch (...) {
            qWarning("form submission failed");
            if (self && sheet && !sheet->finished()) {
                busy_ = false;
                redraw();
            }
        }
        // The local sheet pointer is used because the view, and sheet_ with it, may be gone. A
        // sheet that has already finished is not finished a second time.
        if (ok && sheet && !sheet->finished()) sheet->finish(true);
    }
    void go() {
        if (busy_) return; // one submission at a time
        submitTask();
    }

    QPointer<Sheet> sheet_;
    QList<Ask> asks_;
    AskSubmit submit_;
    QHash<QString, ZdField *> fields_;
    QHash<QString, QWidget *> slots_;
    QHash<QString, QVariant> held_;
    std::optional<ApiError> error_;
    bool busy_ = false;
    QWidget *errorSlot_;
    ZdButton *action_;
};

} // namespace

QCoro::Task<bool> askForm(QWidget *context, QString action, QList<Ask> asks, AskSubmit submit, QString title,
                          std::optional<QString> about) {
    // A submission that went through is the user's own success where the form was asked for.
    QPointer<ActionArea> area(ActionArea::of(context));
    // Capturing by reference works here because the parameters live in this coroutine's frame,
    // which lasts across the wait.
    const auto r = co_await showSheet(
        context, [&](Sheet &sheet) -> QWidget * { return new AskFormView(sheet, action, asks, submit, title, about); });
    const bool sent = r && r->toBool();
    if (sent && area) area->tellSucceeded();
    co_return sent;
}
