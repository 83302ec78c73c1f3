/*
 * Draws the Buying branch from one list reader, as grouped rows on a phone or a filtered table on
 * wide windows. bindList picks the reader from whose() and hands it to the base class along with
 * the other values the views read; the overrides then build each view from the reader's current
 * value. The kind and where choices narrow the list in memory through filtered(), which feeds the
 * table and the listed ids, while the phone groups take the whole list. list_ and ceo_ must be set
 * before a view is built, because the views use both without a null check.
 */
#include "screens/buying/purchases_screen.h"

#include "core/change_keys.h"
#include "core/container.h"
#include "core/format.h"
#include "screens/buying/buying_parts.h"
#include "screens/buying/buying_rules.h"
#include "screens/buying/purchase_screen.h"
#include "ui/kit/holder.h"
#include "ui/kit/kit.h"
#include "ui/kit/metrics.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/router/router_table.h"
#include "ui/rows/purchase_widgets.h"
#include "ui/rows/task_widgets.h"
#include "ui/scaffold/window_size.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Replaces the one widget a holder shows.
QWidget *holder(QWidget *parent = nullptr) {
    // Starts empty. Code below casts the layout to QVBoxLayout without a check, so the layout type
    // has to stay as it is.
    auto *w = new QWidget(parent);
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    return w;
}

} // namespace

PurchasesScreen::PurchasesScreen(Container &container, QWidget *parent)
    : ListDetailScreen(
          [&container] {
              // The parameters come from a lambda called on the spot, because the base class needs
              // them before this class has members. For the same reason the refresh handler
              // captures the container and not the screen.
              ScreenParams p;
              p.title = QStringLiteral("Buying");
              p.search = true;
              p.gap = gap::section;
              Container *c = &container;
              p.onRefresh = [c]() -> QCoro::Task<void> {
                  // The task ends as soon as the change is announced; it does not wait for the
                  // list to be read again.
                  c->doing().changed({keys::purchases()});
                  co_return;
              };
              return p;
          }(),
          Pane{QStringLiteral("/purchase/"), QStringLiteral("Choose a request to see it here."),
               QStringLiteral("shopping_cart"), 460},
          parent),
      c_(container) {
    // Has to come before bindList, which dereferences ceo_ when it lists the sources.
    ceo_ = ceoNameProvider(c_);

    // Phone: the switcher over the grouped list.
    phoneSwitcher_ = holder();
    setChildren({phoneSwitcher_, phoneSlot()});
    bindList();

    connect(ceo_.get(), &ObservableBase::changed, this, [this] { redraw(); });
    connect(&c_.isOwnerProvider(), &ObservableBase::changed, this, [this] {
        // Until somebody uses the switcher, whose() follows ownership, so a change of ownership
        // can call for the other reader. After a choice the reader stays.
        if (!whose_) bindList();
        redraw();
    });
    putInHolder(phoneSwitcher_, switcher());
    enterForm();
}

PurchasesScreen::~PurchasesScreen() = default;

// An explicit choice wins for good. Without one, an owner gets everyone's requests and anybody
// else gets their own.
QString PurchasesScreen::whose() const {
    if (whose_) return *whose_;
    return c_.isOwnerProvider().value() ? QStringLiteral("all") : QStringLiteral("mine");
}

void PurchasesScreen::setWhose(const QString &whose) {
    whose_ = whose;
    listChosen();
    // Does nothing when the choice leads to the reader already bound, so choosing the same side
    // twice keeps the loaded list.
    bindList();
    // A switcher shows the choice it was built with, so the phone one is made anew here;
    // aroundList does the same for the wide one.
    putInHolder(phoneSwitcher_, switcher());
    redraw();
}

void PurchasesScreen::setKind(const QString &kind) {
    // No redraw is asked for here: kind_ and where_ are among the sources given to showList, and
    // the change travels that way.
    kind_.set(kind);
    listChosen();
}

void PurchasesScreen::setWhere(const QString &where) {
    where_.set(where);
    listChosen();
}

// A different query is a different reader.
void PurchasesScreen::bindList() {
    const PurchaseList listed = whose() == QLatin1String("mine") ? PurchaseList::mine : PurchaseList::everyone;
    // The test of list_ matters on the first call: listed_ already starts as everyone, so
    // comparing the query alone would leave an owner without a reader.
    if (list_ && listed == listed_) return;
    listed_ = listed;
    list_ = purchasesProvider(c_, listed);
    // Each source is something the views read besides the list itself. A view that starts to
    // depend on another value needs that value added here.
    showList(list_, {LoadedSource::value(QStringLiteral("ceo"), *ceo_),
                     LoadedSource::value(QStringLiteral("owner"), c_.isOwnerProvider()),
                     LoadedSource::value(QStringLiteral("me"), c_.myIdProvider()),
                     LoadedSource::value(QStringLiteral("kind"), kind_),
                     LoadedSource::value(QStringLiteral("where"), where_)});
}

QWidget *PurchasesScreen::wideView() { return tableOf(filtered()); }

QWidget *PurchasesScreen::tableOf(const QList<PurchaseCard> &rows) {
    // No table is made in this case. table_ is a QPointer, so it turns null by itself once the
    // previous table is deleted.
    if (rows.isEmpty()) return new EmptyNote(QStringLiteral("Nothing here."), QStringLiteral("shopping_cart"));
    QPointer<PurchasesScreen> self(this);
    const std::optional<QString> open = openId();
    QList<TRow> out;
    for (const PurchaseCard &p : rows) {
        auto *request = new Col(gap::small);
        request->add(new ZdText(p.title, styles::body({}, 600)));
        // A company request says so even if it carries a project. One that is neither has no
        // place, and wrapLine gets a null pointer for it.
        const QString place = p.kind == QLatin1String("company") ? QStringLiteral("Company")
                              : p.project                        ? p.project->name
                                                                 : QString();
        auto *who = new Fact({}, fmt::firstName(p.requestedBy.fullName), {}, Avatar::of(p.requestedBy, 20));
        who->textWidget()->setWrap(false);
        // 13 px on a 20 px line: the place sits on the avatar's line.
        request->add(wrapLine({who, place.isEmpty() ? nullptr : new ZdText(place, ts(role(&ZdColors::muted), 20, 13))},
                              gap::group, gap::tight));
        // The box fills the cell while the chip inside is aligned left, so the chip keeps its own
        // width and is not stretched. The status chip below is boxed for the same reason.
        auto *kindBox = holder();
        static_cast<QVBoxLayout *>(kindBox->layout())->addWidget(buying::kindChip(p.kind), 0, Qt::AlignLeft);
        auto *where = new Col(gap::item, {new StopsBar(p.status)});
        auto *chipBox = holder();
        static_cast<QVBoxLayout *>(chipBox->layout())
            ->addWidget(new StatusChip(purchaseLampOf(p.status)), 0, Qt::AlignLeft);
        where->add(chipBox);
        const QString path = routes::pathWith(QStringLiteral("/purchase/"), p.id);
        TRow row;
        row.record = QStringLiteral("purchase:") + p.id;
        row.cells = {request, kindBox, cellText(fmt::money(p.cost), CellTextStyle{.weight = 600}), where};
        // table_ is looked up when the tap comes, not when the row is made, and the tap is dropped
        // if the screen or the table has gone.
        row.onTap = [self, path] {
            if (self && self->table_) openPath(self->table_, path);
        };
        row.selected = open && *open == p.id;
        row.height = 92;
        out << row;
    }
    auto *table = new ZdTable(
        {TCol{"Request", std::nullopt}, TCol{"Kind", 110}, TCol{"Total", 100, true}, TCol{"Where it is", 180}}, out,
        220);
    table_ = table;
    return table;
}

void PurchasesScreen::renderSubtitle() {
    int waiting = 0;
    // Counts the whole bound list, not the filtered rows, so the pills do not change the number.
    // For anyone but the owner, or before the list is read, the count stays 0 and the subtitle is
    // empty.
    if (c_.isOwnerProvider().value() && list_->value())
        for (const PurchaseCard &p : *list_->value())
            if (p.status == purchase_status::requested) ++waiting;
    const QString text = waiting == 0   ? QString()
                         : waiting == 1 ? QStringLiteral("1 request waits for you")
                                        : QString::number(waiting) + QStringLiteral(" requests wait for you");
    // A new subtitle rebuilds the wide page's chrome; only when it reads differently.
    if (text != params().subtitle) setSubtitle(text);
}

QWidget *PurchasesScreen::switcher() {
    QPointer<PurchasesScreen> self(this);
    auto *s = makeSwitcher<QString>({{"mine", "My requests"}, {"all", "Everyone"}}, whose(), [self](const QString &v) {
        if (self) self->setWhose(v);
    });
    return s;
}

QWidget *PurchasesScreen::phoneList() const {
    // Null on wide forms, and on a phone while there is no loaded list.
    return form() == Form::phone && listLoaded() ? listLoaded()->content() : nullptr;
}

QWidget *PurchasesScreen::phoneView() {
    // Expects a list that has been read: the value is dereferenced without a check.
    const QList<PurchaseListGroup> groups =
        purchaseGroups(*list_->value(), ceo_->value(), c_.isOwnerProvider().value());
    if (groups.isEmpty())
        return new EmptyNote(QStringLiteral("Nothing asked to buy yet."), QStringLiteral("shopping_cart"));
    QPointer<PurchasesScreen> self(this);
    RowEnv env{c_.myIdProvider().value(),
               c_.isOwnerProvider().value(),
               [self](const QString &path) {
                   if (self) openPath(self, path);
               },
               {}};
    auto *col = new Col(gap::wide);
    for (const auto &[title, list] : groups) {
        QList<QWidget *> rows;
        for (const PurchaseCard &p : list) rows << new PurchaseRow(p, ceo_->value(), env);
        col->add(new Col(gap::row, {new GroupTitle(title, list.size()), new ListCard(rows)}));
    }
    return col;
}

// ---- wide and full -------------------------------------------------------

void PurchasesScreen::formEntered(Form form) {
    QPointer<PurchasesScreen> self(this);
    auto *ask = new ZdButton(
        QStringLiteral("Ask to buy"),
        [self] {
            // The navigation is looked up at the click, since the button is made before it is
            // known where the screen will stand.
            if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(QStringLiteral("/buy"));
        },
        Btn::primary, QStringLiteral("add"));
    if (form == Form::phone) {
        // The wide-only choices start again when the phone form comes back.
        kind_.set(QString());
        where_.set(QStringLiteral("wait"));
        setFooter(new FootBar({ask}));
        setActions({});
    } else {
        // Each form clears the place the other one uses, so the button never stands in the foot
        // bar and among the actions at once.
        setFooter(nullptr);
        ask->setFixedButtonHeight(40);
        setActions({ask});
    }
}

// The filters over the table, the same widget at full width and narrower.
QWidget *PurchasesScreen::wideList(bool) {
    // Built once and then reused, which keeps the scroll position and the holders. If the widget
    // has been deleted, the QPointer is null and a new one is built.
    if (wideScroll_) return wideScroll_;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *box = new QWidget;
    box->setAutoFillBackground(false);
    auto *lay = new QVBoxLayout(box);
    // The wide page's own margins, deeper at the foot
    lay->setContentsMargins(32, 28, 32, 40);
    // 18: the filters and the table breathe a little more than rows
    lay->setSpacing(18);
    wideSwitcher_ = holder();
    wideSwitcher_->setFixedWidth(metric::listSwitcher);
    kindPills_ = holder();
    wherePills_ = holder();
    lay->addWidget(wideSwitcher_, 0, Qt::AlignLeft);
    lay->addWidget(kindPills_);
    lay->addWidget(wherePills_);
    // The table's slot sits inside the same scroll area, so the filters scroll away with the rows.
    lay->addWidget(wideSlot());
    lay->addStretch(1);
    scroll->setWidget(box);
    wideScroll_ = scroll;
    return scroll;
}

QList<PurchaseCard> PurchasesScreen::filtered() const {
    QList<PurchaseCard> out;
    if (!list_->value()) return out;
    for (const PurchaseCard &p : *list_->value())
        if (purchaseKindPasses(p, kind_.value()) && purchaseWherePasses(p, where_.value())) out << p;
    return out;
}

std::optional<QStringList> PurchasesScreen::listedIds() const {
    // Null means the list is not read yet; an empty list means it is read but no request passes
    // the filters.
    if (!list_->value()) return std::nullopt;
    QStringList ids;
    for (const PurchaseCard &p : filtered()) ids << p.id;
    return ids;
}

std::optional<QString> PurchasesScreen::nameOf(const QString &id) const {
    // Searches the whole list, so a request hidden by the pills still has its name.
    if (list_->value())
        for (const PurchaseCard &p : *list_->value())
            if (p.id == id) return p.title;
    return std::nullopt;
}

QWidget *PurchasesScreen::recordScreen(const QString &id) { return new PurchaseScreen(c_, id); }

void PurchasesScreen::readAgain(const QString &id) { purchaseProvider(c_, id)->invalidate(); }

// The subtitle, and on wide forms the switcher and the filters with their counts.
void PurchasesScreen::aroundList() {
    renderSubtitle();
    // The holders filled below exist only after wideList has run, and wideScroll_ tells whether it
    // has.
    if (!wideScroll_ || form() == Form::phone) return;
    QPointer<PurchasesScreen> self(this);
    putInHolder(wideSwitcher_, switcher());

    const QList<PurchaseCard> all = list_->value() ? *list_->value() : QList<PurchaseCard>{};
    // Kind counts ignore the where choice, so they add up over requests of every status.
    auto countKind = [&](const QString &k) {
        int n = 0;
        for (const PurchaseCard &p : all) n += p.kind == k;
        return n;
    };
    const QList<PillItem> kinds{{"", "All kinds"},
                                {"project", "Project · " + QString::number(countKind("project"))},
                                {"general", "General · " + QString::number(countKind("general"))},
                                {"company", "Company · " + QString::number(countKind("company"))}};
    putInHolder(kindPills_, new Pills(QStringLiteral("Kind"), kinds, {kind_.value()}, [self](const QString &v) {
                    if (self) self->setKind(v);
                }));
    // Where counts stay within the chosen kind. If five requests have this status and two of them
    // pass the kind, the pill shows 2.
    auto countWhere = [&](const QString &status) {
        int n = 0;
        for (const PurchaseCard &p : all) n += purchaseKindPasses(p, kind_.value()) && p.status == status;
        return n;
    };
    const QString waitLabel =
        c_.isOwnerProvider().value() ? QStringLiteral("Wait for you") : "Wait for " + ceo_->value();
    // The first string is what where_ will hold, and the status counted beside it is a different
    // word: "wait" counts requested, "way" counts ordered. purchaseWherePasses has to pair them
    // the same way, or the number will not match the rows.
    const QList<PillItem> wheres{{"wait", waitLabel + " · " + QString::number(countWhere("requested"))},
                                 {"back", "Sent back · " + QString::number(countWhere("returned"))},
                                 {"order", "To order · " + QString::number(countWhere("approved"))},
                                 {"way", "On the way · " + QString::number(countWhere("ordered"))},
                                 {"received", "Received"},
                                 {"rejected", "Rejected"},
                                 {"all", "All"}};
    putInHolder(wherePills_, new Pills(QStringLiteral("Where"), wheres, {where_.value()}, [self](const QString &v) {
                    if (self) self->setWhere(v);
                }));
}
