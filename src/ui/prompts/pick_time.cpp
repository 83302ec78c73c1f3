/*
 * Asks for a time of day in a sheet and returns it to the awaiting caller, or nothing after a
 * dismissal. The widget holds one 24-hour time; a pick in the pills or the AM/PM switch computes a
 * new time, stores it and rebuilds the controls around it. Set reads that time out of the widget
 * and finishes the sheet with it.
 */
#include "ui/prompts/pick_time.h"

#include "core/format.h"
#include "ui/kit/holder.h"
#include "ui/kit/kit.h"
#include "ui/prompts/prompt_parts.h"
#include "ui/prompts/sheet.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// The chosen time over the three choices; the pills hold no state, so they are
// made again with each pick.
class TimeChoice : public QWidget {
public:
    explicit TimeChoice(QTime time) : time_(time) {
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(16);
        shown_ = new ZdText(QString(), ts({}, 30, 24, 600));
        shown_->setObjectName(QStringLiteral("pickTimeShown"));
        holder_ = contentHolder(16);
        lay->addWidget(shown_);
        lay->addWidget(holder_);
        refresh();
    }
    QTime time() const { return time_; }

private:
    void set(int hour, int minute) {
        time_ = QTime(hour, minute);
        refresh();
    }
    // The callbacks made here capture the hour, the minute and the half of the day as they are
    // now; the rebuild after each pick keeps those copies current.
    void refresh() {
        shown_->setText(fmt::clock(time_));
        const int hour = time_.hour(), minute = time_.minute();
        const bool pm = hour >= 12;
        QPointer<TimeChoice> self(this);
        QList<PillItem> hours, minutes;
        for (int h = 1; h <= 12; ++h) hours << PillItem{QString::number(h), QString::number(h)};
        // A starting minute such as 17 equals none of these values, so it is passed to the pills
        // without a match.
        for (int m = 0; m < 60; m += 5)
            minutes << PillItem{QString::number(m), QStringLiteral(":%1").arg(m, 2, 10, QLatin1Char('0'))};
        // The 12-hour clock has no 0: hours 0 and 12 both show as 12, hour 15 as 3.
        const int shownHour = hour % 12 == 0 ? 12 : hour % 12;
        auto *hourPills = new Pills(QStringLiteral("Hour"), hours, {QString::number(shownHour)},
                                    [self, minute, pm](const QString &v) {
                                        // The remainder turns 12 into 0 before the half is added:
                                        // 12 AM gives 0, 12 PM gives 12, 3 PM gives 15.
                                        if (self) self->set(v.toInt() % 12 + (pm ? 12 : 0), minute);
                                    });
        auto *minutePills =
            new Pills(QStringLiteral("Minutes"), minutes, {QString::number(minute)}, [self, hour](const QString &v) {
                if (self) self->set(hour, v.toInt());
            });
        auto *half =
            new Seg({{QStringLiteral("am"), QStringLiteral("AM")}, {QStringLiteral("pm"), QStringLiteral("PM")}},
                    pm ? QStringLiteral("pm") : QStringLiteral("am"), [self, hour, minute](const QString &v) {
                        // Only the half changes: 15 becomes 3 for AM, 0 becomes 12 for PM.
                        if (self) self->set(hour % 12 + (v == QLatin1String("pm") ? 12 : 0), minute);
                    });
        auto *box = new QWidget;
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(16);
        col->addWidget(hourPills);
        col->addWidget(minutePills);
        col->addWidget(half);
        putInHolder(holder_, box);
    }

    QTime time_;
    ZdText *shown_;
    QWidget *holder_;
};

} // namespace

QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial, QString title) {
    // Seconds are dropped, and an invalid initial time starts the picker at 17:30.
    const QTime start = initial.isValid() ? QTime(initial.hour(), initial.minute()) : QTime(17, 30);
    auto shown = showSheet(context, [start, title](Sheet &sheet) -> QWidget * {
        auto *choice = new TimeChoice(start);
        QPointer<Sheet> s(&sheet);
        QPointer<TimeChoice> c(choice);
        const ButtonPair pair = buttonPair(
            QStringLiteral("Set"),
            [s, c] {
                if (s && c) s->finish(c->time());
            },
            [s] {
                if (s) s->dismiss();
            });
        return bodyBox({headingGroup(title, std::nullopt), choice, pair.box});
    });
    const std::optional<QVariant> result = co_await std::move(shown);
    if (!result) co_return std::nullopt;
    co_return result->toTime();
}
