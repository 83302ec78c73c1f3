/*
 * Turns two readers, one with the company's totals and one with a row per project, into tiles
 * above a list. The constructor makes the tile holders, gives the list reader to the base class
 * through showList and asks for a redraw when the summary changes. The overrides then serve the
 * current form: phoneView makes cards, wideView makes a table, and aroundList fills the tile
 * holder in use. A tap on a card or a table row ends in openProject, which pushes the project's
 * money tab.
 */
#include "screens/stats/all_money_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "screens/stats/stats_rules.h"
#include "ui/kit/holder.h"
#include "ui/kit/kit.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/router/router_table.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The colour goes in as a function of the theme's colours with the string copied into it, so the
// dot does not need the row it was made from to live on.
QWidget *projectDot(const QString &color) {
    return new Dot([color](const ZdColors &z) { return hexColor(color, z.primary); }, 10);
}

ZdChip *poChipOf(const stats::PoMark &mark) { return new ZdChip(mark.label, mark.tone, mark.icon); }

const QString &noProjectYet() {
    static const QString text = QStringLiteral("No project yet.");
    return text;
}

// Without `color` the function stays empty, so the style names no colour of its own.
CellTextStyle moneyCellStyle(int weight, ColorFn color = {}) {
    CellTextStyle s;
    s.color = std::move(color);
    s.weight = weight;
    return s;
}

} // namespace

// Both tile holders are made before showList, redrawOn and enterForm, because aroundList uses
// phoneTiles_ with no null check and has to find it ready.
MoneyScreen::MoneyScreen(Container &container, QWidget *parent)
    : ListDetailScreen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("Money, all projects");
              p.gap = 14;
              return p;
          }(),
          std::nullopt, parent),
      c_(container), summary_(financeSummaryProvider(container)), list_(financeListProvider(container)) {
    phoneTiles_ = contentHolder();
    setChildren({phoneTiles_, phoneSlot()});
    wideTiles_ = contentHolder();
    wideTiles_->setMaximumWidth(720); // the wide page's centred column
    showList(list_);
    // The totals have a reader of their own, so they can come in before or after the rows;
    // watching it here lets the tiles follow without the list's help.
    redrawOn({summary_.get()});
    enterForm();
}

// Reads the tiles back out of the current form's holder instead of keeping a pointer, so the
// answer follows each redraw in aroundList.
QWidget *MoneyScreen::tiles() const {
    QWidget *box = form() == Form::phone ? phoneTiles_ : wideTiles_.data();
    // wideTiles_ is a QPointer and turns null when its widget is destroyed; an empty holder
    // likewise gives null.
    if (!box || !box->layout() || box->layout()->count() == 0) return nullptr;
    return box->layout()->itemAt(0)->widget();
}

// The value is dereferenced unchecked here and in wideView, so both may be called only once the
// list is in.
QWidget *MoneyScreen::phoneView() { return cards(*list_->value()); }

QWidget *MoneyScreen::wideView() { return tableOf(*list_->value()); }

QWidget *MoneyScreen::wideList(bool) {
    // The page is made at the first call and handed out again after that; it is made anew only if
    // the old one was destroyed. The flag for full width is ignored.
    if (!widePage_) widePage_ = new PaneList({wideTiles_, wideSlot()}, gap::block);
    return widePage_;
}

// Only once the summary is in; "Received" on wide windows only.
void MoneyScreen::aroundList() {
    const std::optional<FinanceSummary> &s = summary_->value();
    auto make = [&s](bool wide) -> QWidget * {
        if (!s) return nullptr;
        QList<Tile> list{Tile{fmt::money(s->poValue), QStringLiteral("PO value"), std::nullopt}};
        if (wide) list << Tile{fmt::money(s->received), QStringLiteral("Received"), QStringLiteral("green")};
        list << Tile{fmt::money(s->outstanding), QStringLiteral("Still to come"), std::nullopt};
        return new Tiles(list);
    };
    // The holder of the form not in use gets null, so just one set of tiles exists at a time.
    // Until the summary is in, `make` returns null for both.
    const bool phone = form() == Form::phone;
    putInHolder(phoneTiles_, phone ? make(false) : nullptr, {}, WhenEmpty::hide);
    if (wideTiles_) putInHolder(wideTiles_, phone ? nullptr : make(true), {}, WhenEmpty::hide);
}

void MoneyScreen::openProject(const QString &id) {
    // With no Navigation around the screen a tap does nothing.
    if (auto *nav = Navigation::of(this))
        nav->push(routes::pathWith(QStringLiteral("/project/"), id, QStringLiteral("?tab=money")));
}

QWidget *MoneyScreen::cards(const QList<FinanceRow> &rows) {
    if (rows.isEmpty()) return new EmptyNote(noProjectYet());
    // The tap handlers can outlive the screen; the QPointer is null by then and they do nothing.
    QPointer<MoneyScreen> self(this);
    auto *col = new Col(14); // the money cards: as far apart as the screen's own gap (14)
    for (const FinanceRow &r : rows) {
        auto *head = new QWidget;
        auto *headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 0, 0, 0);
        headRow->setSpacing(gap::item);
        headRow->addWidget(projectDot(r.project.color), 0, Qt::AlignVCenter);
        auto *name = new ZdText(r.project.name, styles::rowTitle({}, 600));
        name->setMaxLines(2);
        // The stretch of 1 gives the name the spare width and keeps the chips at the right edge.
        headRow->addWidget(name, 1);
        if (const auto chip = stats::poCardChip(r.poState)) headRow->addWidget(poChipOf(*chip), 0, Qt::AlignVCenter);
        if (r.project.status == QLatin1String("closed"))
            headRow->addWidget(new ZdChip(QStringLiteral("Closed"), QStringLiteral("grey")), 0, Qt::AlignVCenter);
        // Copied for the handler, since `r` points into the reader's list and is gone when the tap
        // comes.
        const QString id = r.project.id;
        auto *card = new ZdCard(
            new Col(gap::row, {head, new Kv(QStringLiteral("PO value"), stats::poValueText(r)),
                               new Kv(QStringLiteral("Received"), fmt::money(r.received), role(&ZdColors::ok)),
                               new Kv(QStringLiteral("Still to come"), fmt::money(r.outstanding), {}, true),
                               new Kv(QStringLiteral("Spent"), stats::spent(r))}),
            ZdCard::defaultPadding(), [self, id] {
                if (self) self->openProject(id);
            });
        card->setObjectName(QStringLiteral("moneyCard"));
        col->add(card);
    }
    return col;
}

QWidget *MoneyScreen::tableOf(const QList<FinanceRow> &rows) {
    if (rows.isEmpty()) return new EmptyNote(noProjectYet());
    QPointer<MoneyScreen> self(this);
    QList<TRow> out;
    for (const FinanceRow &r : rows) {
        CellTwoStyle project;
        project.left = projectDot(r.project.color);
        project.size = 16;
        project.weight = 600;
        auto *chipBox = contentHolder();
        // The cast relies on contentHolder giving its widget a QVBoxLayout. Left alignment keeps
        // the chip at its own width instead of filling the cell.
        static_cast<QVBoxLayout *>(chipBox->layout())
            ->addWidget(poChipOf(stats::poTableChip(r.poState)), 0, Qt::AlignLeft);
        // For a zero value poValueText answers with words instead of an amount, and those words
        // are muted.
        const bool zeroValue = fmt::isZero(r.poValue);
        TRow row;
        row.cells = {
            cellTwo(r.project.name, r.project.status == QLatin1String("closed") ? QStringLiteral("Closed") : QString(),
                    project),
            chipBox,
            cellText(stats::poValueText(r), moneyCellStyle(500, zeroValue ? role(&ZdColors::muted) : ColorFn{})),
            cellText(fmt::money(r.received), moneyCellStyle(400, role(&ZdColors::ok))),
            cellText(fmt::money(r.outstanding), moneyCellStyle(600)),
            cellText(stats::spent(r)),
            new ZdIcon(QStringLiteral("chevron_right"), 20, role(&ZdColors::muted))};
        const QString id = r.project.id;
        row.onTap = [self, id] {
            if (self) self->openProject(id);
        };
        row.height = 56;
        out << row;
    }
    // The seven columns stand in the order of row.cells above, the last one for the chevron; a
    // column added or moved here needs the same change there.
    auto *table = new ZdTable({TCol{QStringLiteral("Project"), std::nullopt}, TCol{QStringLiteral("Client’s PO"), 190},
                               TCol{QStringLiteral("PO value"), 140, true}, TCol{QStringLiteral("Received"), 130, true},
                               TCol{QStringLiteral("Still to come"), 130, true},
                               TCol{QStringLiteral("Spent"), 120, true}, TCol{QString(), 20, true}},
                              out, 200);
    table_ = table;
    return table;
}
