/*
 * Shows a calendar in a sheet and hands the chosen day back to the awaiting caller. The range and
 * the opening day are settled before the sheet is built; then OK finishes the sheet with the
 * selected date, and Cancel dismisses it, which comes back as no value.
 */
#include "ui/prompts/pick_day.h"

#include "ui/kit/kit.h"
#include "ui/prompts/prompt_parts.h"
#include "ui/prompts/sheet.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPointer>

// For any day in 2025 the default range runs from 1 January 2023 to 1 January 2030.
QDate pickDayFirst(const QDate &today) { return QDate(today.year() - 2, 1, 1); }
QDate pickDayLast(const QDate &today) { return QDate(today.year() + 5, 1, 1); }

QCoro::Task<std::optional<QDate>> pickDay(QWidget *context, std::optional<QDate> initial, std::optional<QDate> first,
                                          std::optional<QDate> last) {
    const QDate today = appToday();
    const QDate from = first.value_or(pickDayFirst(today));
    // A last day before the first collapses the range to the first day alone, which keeps the
    // bounds in the order qBound needs.
    const QDate to = qMax(from, last.value_or(pickDayLast(today)));
    // The picker opens on a day it can show.
    const QDate start = qBound(from, initial.value_or(today), to);
    const auto r = co_await showSheetAs(context, true, [&](Sheet &sheet) -> QWidget * {
        QPointer<Sheet> s(&sheet);
        auto *cal = new QCalendarWidget;
        cal->setObjectName(QStringLiteral("pickDayCalendar"));
        cal->setDateRange(from, to);
        cal->setSelectedDate(start);
        cal->setGridVisible(false);
        cal->setMinimumHeight(280);
        // The guarded pointer makes a press do nothing once the sheet is gone.
        auto *ok = new ZdButton(QStringLiteral("OK"), [s, cal] {
            if (s) s->finish(cal->selectedDate());
        });
        auto *cancel = new ZdButton(
            QStringLiteral("Cancel"),
            [s] {
                if (s) s->dismiss();
            },
            Btn::text);
        auto *row = new QWidget;
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->addStretch(1);
        rl->addWidget(cancel);
        rl->addWidget(ok);
        return bodyBox({cal, row});
    });
    if (!r) co_return std::nullopt;
    // A calendar day, at local midnight when it becomes a time.
    co_return r->toDate();
}
