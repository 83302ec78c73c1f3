/*
 * Asks for one text on a sheet and returns it trimmed, or nothing if the user backs out. The view
 * calls refresh() on each edit and once at the start; it rebuilds any quick-answer pills to match
 * the text and decides whether the action button has an action. Pressing the button then finishes
 * the sheet with the text, which askText() unpacks.
 */
#include "ui/prompts/ask_text.h"

#include "ui/kit/kit.h"
#include "ui/prompts/prompt_parts.h"
#include "ui/prompts/sheet.h"

#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

namespace {

class AskTextView : public QWidget {
public:
    AskTextView(Sheet &sheet, const QString &action, const QString &label, const QString &title,
                const AskTextOptions &o)
        : sheet_(&sheet), options_(o) {
        FieldOptions fo;
        fo.hint = o.hint;
        fo.lines = 3;
        fo.keyboard = KeyboardKind::multiline;
        fo.autofocus = true;
        fo.onChanged = [this](const QString &) { refresh(); };
        field_ = new ZdField(label, o.initial, fo);
        if (!o.quick.isEmpty()) quickSlot_ = newSlot();
        // The action starts empty; refresh() at the end of the constructor sets the real one, so
        // field_ and action_ must exist before it runs.
        auto pair = buttonPair(action, {}, [this] {
            if (sheet_) sheet_->dismiss();
        });
        action_ = pair.action;
        auto *body = bodyBox({headingGroup(title, o.about), field_, quickSlot_, pair.box});
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(body);
        refresh();
    }
    ZdField *field() const { return field_; }

private:
    void refresh() {
        const QString text = field_->text();
        if (quickSlot_) {
            QList<PillItem> items;
            for (const QString &q : options_.quick) items.append({q, q});
            // A pill shows as chosen only while the text equals it exactly.
            QSet<QString> chosen;
            if (options_.quick.contains(text)) chosen.insert(text);
            fillSlot(quickSlot_,
                     new Pills(QStringLiteral("Or pick a common reason"), items, chosen, [this](const QString &v) {
                         field_->setText(v);
                         refresh();
                     }));
        }
        // With mustFill, a text of spaces only trims to nothing and blocks the action. Without it,
        // an empty text may be submitted.
        const bool can = !options_.mustFill || !text.trimmed().isEmpty();
        if (can) {
            // Reads the field when pressed, not when this was set.
            action_->setAction([this] {
                if (sheet_) sheet_->finish(field_->text().trimmed());
            });
        } else {
            action_->setAction({});
        }
    }

    QPointer<Sheet> sheet_;
    AskTextOptions options_;
    ZdField *field_;
    QWidget *quickSlot_ = nullptr;
    ZdButton *action_;
};

} // namespace

QCoro::Task<std::optional<QString>> askText(QWidget *context, QString action, QString label, QString title,
                                            AskTextOptions options) {
    const auto r = co_await showSheet(
        context, [&](Sheet &sheet) -> QWidget * { return new AskTextView(sheet, action, label, title, options); });
    // An empty string is a real answer when mustFill is off, so only a missing result becomes
    // nullopt.
    if (!r) co_return std::nullopt;
    co_return r->toString();
}
