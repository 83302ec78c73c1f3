/*
 * Shows the quotations of one view (open, approved or rejected) as cards on a phone and as a table
 * on wider windows, with the chosen one in a pane at full width. quotationFilter_ decides which
 * reader bindList takes, and the base class asks phoneView or wideView to draw what that reader
 * holds. Switching the view goes from the Seg through setFilter to bindList, which replaces both
 * the reader and the switch. The filter has to be set before bindList runs.
 */
#include "screens/quotations/quotations_screen.h"

#include "core/api.h"
#include "core/change_keys.h"
#include "core/container.h"
#include "core/format.h"
#include "screens/quotations/quotation_parts.h"
#include "screens/quotations/quotation_rules.h"
#include "screens/quotations/quotation_screen.h"
#include "ui/kit/run_later.h"
#include "ui/kit/holder.h"
#include "ui/frames/wide_frame.h"
#include "ui/kit/kit.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/window_size.h"

#include <QVBoxLayout>

namespace {

// Late quotations take the amber text colour, others the muted one. The colour is a function of
// the theme's colours, not a fixed value.
ZdText *nextText(const QuotationCard &q, const QDateTime &now) {
    ColorFn color = q.isLate ? ColorFn([](const ZdColors &z) { return z.tone(QStringLiteral("amber")).text; })
                             : role(&ZdColors::muted);
    return new ZdText(quotationNext(q, now), styles::bodySmall(color, 500));
}

const QString nothingPicked = QStringLiteral("Choose a quotation on the left to see it here.");

} // namespace

QuotationsScreen::QuotationsScreen(Container &container, QWidget *parent)
    : ListDetailScreen(
          [&container] {
              ScreenParams p;
              p.title = QStringLiteral("Quotations");
              p.gap = gap::block;
              Container *c = &container;
              // Captures the container and not the screen, which is still under construction here.
              // The refresh only announces that the quotations changed and ends at once, without
              // waiting for the new read.
              p.onRefresh = [c]() -> QCoro::Task<void> {
                  c->doing().changed({keys::quotations()});
                  co_return;
              };
              return p;
          }(),
          Pane{QStringLiteral("/quotation/"), nothingPicked, QStringLiteral("touch_app"), 440}, parent),
      c_(container) {
    // The holder must exist before bindList, which puts the switch into it.
    phoneSeg_ = contentHolder();
    setChildren({phoneSeg_, phoneSlot()});
    bindList();
    connect(&c_.isOwnerProvider(), &ObservableBase::changed, this, [this] { refreshNewButton(); });
    refreshNewButton();
    // Comes last, so the reader and the holders are in place when the layout for the window is set
    // up.
    enterForm();
}

QuotationsScreen::~QuotationsScreen() = default;

void QuotationsScreen::refreshNewButton() {
    // Only the owner gets the button, and it comes and goes with the owner flag while the screen
    // is open.
    if (!c_.isOwnerProvider().value()) {
        setNewButton(nullptr);
        return;
    }
    QPointer<QuotationsScreen> self(this);
    setNewButton(new NewButton(QStringLiteral("New quotation"), [self] {
        if (self) self->add();
    }));
}

// A different view is a different reader.
void QuotationsScreen::bindList() {
    list_ = quotationsProvider(c_, quotationListOf(quotationFilter_));
    putInHolder(phoneSeg_, seg());
    // The wide holder exists only after wideList has built it. Each holder gets a Seg of its own,
    // as one widget cannot sit in two places.
    if (wideSeg_) putInHolder(wideSeg_, seg());
    showList(list_);
}

void QuotationsScreen::setFilter(const QString &filter) {
    // Choosing the current view again keeps its reader and leaves the list as it is.
    if (filter == quotationFilter_) return;
    quotationFilter_ = filter;
    listChosen();
    bindList();
}

QWidget *QuotationsScreen::seg() {
    QPointer<QuotationsScreen> self(this);
    return new Seg({{"open", "Open"}, {"approved", "Approved"}, {"rejected", "Rejected"}}, quotationFilter_,
                   [self](const QString &v) {
                       // Picking rebuilds the Seg itself: later, not under its own click.
                       runLater(self, [v](QuotationsScreen &s) { s.setFilter(v); });
                   });
}

QWidget *QuotationsScreen::empty() const {
    return new EmptyNote(quotationFilter_ == QLatin1String("open") ? QStringLiteral("No open quotation.")
                                                                   : QStringLiteral("Nothing here."),
                         QStringLiteral("description"));
}

// Null in the wider layouts, and on a phone until there is a loaded list to take the content from.
QWidget *QuotationsScreen::phoneList() const {
    return form() == Form::phone && listLoaded() ? listLoaded()->content() : nullptr;
}

// An empty list gives the note of the current view in place of an empty column.
QWidget *QuotationsScreen::cards(const QList<QuotationCard> &list) {
    if (list.isEmpty()) return empty();
    QPointer<QuotationsScreen> self(this);
    auto *col = new Col(gap::group);
    for (const QuotationCard &q : list) {
        QList<QWidget *> chips{quotationChip(q.status), new Mono(quotationNumber(q.number))};
        if (q.revision > 1) chips << new ZdText("revision " + QString::number(q.revision), styles::caption());
        // The card's title at 17 px: larger than a row, smaller than a card headline.
        auto *inner = new Col(gap::small, {new ChipRow(chips), new ZdText(q.title, ts({}, 24, 17, 500)),
                                           new Muted(q.client), nextText(q, c_.now())});
        const QString path = routes::pathWith(QStringLiteral("/quotation/"), q.id);
        // 14 at the top: the chips sit a little higher in the card
        col->add(new ZdCard(inner, QMargins(16, 14, 16, 16), [self, path] {
            if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(path);
        }));
    }
    return col;
}

QWidget *QuotationsScreen::table(const QList<QuotationCard> &list) {
    if (list.isEmpty()) {
        // Cleared so that nothing keeps pointing at a table that is no longer shown.
        table_ = nullptr;
        return empty();
    }
    QPointer<QuotationsScreen> self(this);
    // Read once for the whole table, so that the rows agree on which quotation is open.
    const std::optional<QString> open = openId();
    QList<TRow> rows;
    for (const QuotationCard &q : list) {
        const bool picked = open && *open == q.id;
        QString sub = quotationNumber(q.number) + " · " + q.client;
        if (q.revision >= 2) sub += " · revision " + QString::number(q.revision);
        // The holder lets the chip keep its natural width at the left of the cell.
        QWidget *chipBox = contentHolder();
        static_cast<QVBoxLayout *>(chipBox->layout())->addWidget(quotationChip(q.status), 0, Qt::AlignLeft);
        QWidget *next = nullptr;
        // Where the project can be started, the button takes the place of the text about what is
        // next.
        if (q.allowedActions.contains(QStringLiteral("start_project"))) {
            const QString start = routes::pathWith(QStringLiteral("/project/start?quotation="), q.id);
            auto *button = new ZdButton(
                QStringLiteral("Start the project"),
                [self, start] {
                    if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(start);
                },
                Btn::outline);
            button->setFixedButtonHeight(36);
            next = contentHolder();
            static_cast<QVBoxLayout *>(next->layout())->addWidget(button, 0, Qt::AlignLeft);
        } else {
            ColorFn color = q.isLate ? ColorFn([](const ZdColors &z) { return z.tone(QStringLiteral("amber")).text; })
                                     : role(&ZdColors::muted);
            next = cellText(quotationNext(q, c_.now()), CellTextStyle{.color = color, .size = 14, .weight = 500});
        }
        const QString path = routes::pathWith(QStringLiteral("/quotation/"), q.id);
        TRow row;
        row.record = QStringLiteral("quotation:") + q.id;
        row.cells = {cellTwo(q.title, sub,
                             CellTwoStyle{.left = nullptr, .size = 15, .subColor = {}, .weight = picked ? 600 : 500}),
                     chipBox, next};
        // Opens from the table and not from the screen, and does nothing once the table has been
        // replaced by the empty note.
        row.onTap = [self, path] {
            if (self && self->table_) openPath(self->table_, path);
        };
        row.selected = picked;
        row.height = 60;
        rows << row;
    }
    auto *t = new ZdTable({TCol{"Quotation", std::nullopt}, TCol{"State", 180}, TCol{"What is next", 230}}, rows, 220);
    // Kept for the row taps, which look the table up when they run and not when they are built.
    table_ = t;
    return t;
}

// Dereferences the value without a check, so it may only be called once the list is loaded. The
// same holds for wideView.
QWidget *QuotationsScreen::phoneView() { return cards(*list_->value()); }

QWidget *QuotationsScreen::wideView() { return table(*list_->value()); }

// ---- wide and full -------------------------------------------------------

// The view's switch over the table: a pane list at full width, a wide page narrower.
QWidget *QuotationsScreen::wideList(bool full) {
    // Stored in the member so that a later bindList can renew the switch without building the
    // layout again.
    wideSeg_ = contentHolder();
    putInHolder(wideSeg_, seg());
    if (full) {
        // The pane list's own padding, a little deeper at the foot.
        return new PaneList({wideSeg_, wideSlot()}, gap::block, QMargins(24, 24, 24, 32));
    }
    return new WidePage({wideSeg_, wideSlot()}, gap::section);
}

std::optional<QStringList> QuotationsScreen::listedIds() const {
    // No value means the list is not known yet, which differs from a loaded list without
    // quotations: that gives an empty list of ids.
    if (!list_->value()) return std::nullopt;
    QStringList ids;
    for (const QuotationCard &q : *list_->value()) ids << q.id;
    return ids;
}

// Looks only in the current view, so a quotation with another status has no name here, nor does
// any before loading.
std::optional<QString> QuotationsScreen::nameOf(const QString &id) const {
    if (list_->value())
        for (const QuotationCard &q : *list_->value())
            if (q.id == id) return q.title;
    return std::nullopt;
}

// The pane holds the same screen that the route opens on its own, built for the given id.
QWidget *QuotationsScreen::recordScreen(const QString &id) { return new QuotationScreen(c_, id); }

// Invalidates the reader of that one quotation; the list's reader is not touched here.
void QuotationsScreen::readAgain(const QString &id) { quotationProvider(c_, id)->invalidate(); }
