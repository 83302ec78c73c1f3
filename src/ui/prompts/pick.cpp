/*
 * Shows a list of rows on a sheet and returns the chosen positions in that list. pickOneIndex
 * finishes as soon as a row is chosen, while pickManyIndex collects ticks in PickManyView until
 * its button is pressed. Both cap their height by the window they were called from, and both
 * return nullopt when the sheet closes without a result.
 */
#include "ui/prompts/pick.h"

#include "ui/kit/choice_list.h"
#include "ui/kit/kit.h"
#include "ui/prompts/prompt_parts.h"
#include "ui/prompts/sheet.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

QWidget *pickTitle(const QString &title) {
    auto *t = new ZdText(title, ts({}, 26, 20, 600));
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(16, 0, 16, 8);
    lay->addWidget(t);
    return box;
}

// Three quarters of the window, less 22: a window 800 high gives 600 - 22 = 578. With no context
// there is no window to measure and the limit is Qt's own maximum.
int maxPickHeight(const QWidget *context) {
    const QWidget *w = context ? context->window() : nullptr;
    return w ? int(w->height() * 0.75) - 22 : QWIDGETSIZE_MAX;
}

} // namespace

QCoro::Task<std::optional<int>> pickOneIndex(QWidget *context, QList<ChoiceRow> rows, QString title, int selected) {
    const int maxH = maxPickHeight(context);
    const auto r = co_await showSheet(context, [&](Sheet &sheet) -> QWidget * {
        QPointer<Sheet> s(&sheet);
        auto *box = new QWidget;
        box->setMaximumHeight(maxH);
        auto *lay = new QVBoxLayout(box);
        lay->setContentsMargins(0, 0, 0, 16);
        lay->setSpacing(0);
        QWidget *heading = pickTitle(title);
        lay->addWidget(heading);
        QList<ChoiceList::Item> items;
        items.reserve(rows.size());
        for (const ChoiceRow &row : rows) items.append({row.label, row.subtitle, row.leading});
        // A long list scrolls under the title instead of squeezing its rows.
        auto *list = new ChoiceList(std::move(items), selected, [s](int i) {
            if (s) s->finish(i);
        });
        // What is left after the heading and the 16 bottom margin: with 578 and a heading 34 high,
        // 528. In a very small window the difference can be negative, so it stops at 0.
        list->setMaximumHeight(qMax(0, maxH - heading->sizeHint().height() - 16));
        lay->addWidget(list);
        return box;
    });
    if (!r) co_return std::nullopt;
    co_return r->toInt();
}

namespace {

class PickManyView : public QWidget {
public:
    PickManyView(Sheet &sheet, const QString &action, QList<ChoiceRow> rows, QList<int> chosen, const QString &title,
                 int maxH)
        : sheet_(&sheet), rows_(std::move(rows)), chosen_(std::move(chosen)) {
        setMaximumHeight(maxH);
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        lay->addWidget(pickTitle(title));
        list_ = newSlot();
        lay->addWidget(list_);
        auto *button = new ZdButton(action, [this] {
            // Positions go out in the order chosen_ holds them, with later ticks at the end, not
            // in row order. An empty selection sends an empty list, which is a result and not a
            // dismissal.
            QVariantList out;
            for (int i : chosen_) out.append(i);
            if (sheet_) sheet_->finish(out);
        });
        auto *foot = new QWidget;
        auto *fl = new QVBoxLayout(foot);
        fl->setContentsMargins(16, 8, 16, 16);
        fl->addWidget(button);
        lay->addWidget(foot);
        redraw();
    }

private:
    void redraw() {
        auto *box = new QWidget;
        auto *lay = new QVBoxLayout(box);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        for (int i = 0; i < rows_.size(); ++i) {
            // A tap flips the row's membership in chosen_: from [2], tapping row 0 gives [2, 0],
            // and tapping row 2 then gives [0].
            lay->addWidget(new TickRow(rows_[i].label, rows_[i].subtitle, chosen_.contains(i), [this, i] {
                if (chosen_.contains(i))
                    chosen_.removeAll(i);
                else
                    chosen_.append(i);
                // Waits for the next turn because redraw() replaces the row whose callback is
                // running.
                QMetaObject::invokeMethod(
                    this, [this] { redraw(); }, Qt::QueuedConnection);
            }));
        }
        fillSlot(list_, box);
    }

    QPointer<Sheet> sheet_;
    QList<ChoiceRow> rows_;
    QList<int> chosen_;
    QWidget *list_;
};

} // namespace

QCoro::Task<std::optional<QList<int>>> pickManyIndex(QWidget *context, QString action, QList<ChoiceRow> rows,
                                                     QList<int> chosen, QString title) {
    const int maxH = maxPickHeight(context);
    const auto r = co_await showSheet(
        context, [&](Sheet &sheet) -> QWidget * { return new PickManyView(sheet, action, rows, chosen, title, maxH); });
    if (!r) co_return std::nullopt;
    QList<int> out;
    for (const QVariant &v : r->toList()) out.append(v.toInt());
    co_return out;
}
