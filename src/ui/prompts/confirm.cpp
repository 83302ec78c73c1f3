/*
 * Asks one question on a sheet with an action and a cancel button, and reduces the sheet's result
 * to a single bool.
 */
#include "ui/prompts/confirm.h"

#include "ui/kit/kit.h"
#include "ui/prompts/prompt_parts.h"
#include "ui/prompts/sheet.h"

#include <QPointer>

QCoro::Task<bool> confirm(QWidget *context, QString action, QString question, ConfirmOptions options) {
    const auto r = co_await showSheet(context, [&](Sheet &sheet) -> QWidget * {
        QPointer<Sheet> s(&sheet);
        auto pair = buttonPair(
            action,
            [s] {
                if (s) s->finish(true);
            },
            [s] {
                if (s) s->finish(false);
            },
            options.danger ? Btn::danger : Btn::primary);
        return bodyBox({headingGroup(question, options.about), pair.box});
    });
    // A sheet that closes without a result counts the same as a cancel.
    co_return r && r->toBool();
}
