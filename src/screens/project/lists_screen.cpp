/*
 * Shows a project's material and component lines, lets the user tick those to buy, and adds, edits
 * or removes lines through the project writes. Two nested loaded views drive it: the outer waits
 * for the project, the inner for the lines, and the inner is built again when the project, the
 * ticks, the chosen kind or the column layout changes. The layout value picks between the phone's
 * list with a switcher and the wide page's two tables. Ticks live in shared state, from which the
 * footer, the wide button and the purchase path are worked out.
 */
#include "screens/project/lists_screen.h"

#include "api/json_reader.h"
#include "core/create_key.h"
#include "core/container.h"
#include "core/format.h"
#include "data/project_writes.h"
#include "data/readers.h"
#include "screens/project/project_rules.h"
#include "ui/kit/attempt.h"
#include "ui/kit/button.h"
#include "ui/kit/card.h"
#include "ui/kit/chip.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/marks.h"
#include "ui/kit/notes.h"
#include "ui/kit/row.h"
#include "ui/kit/text.h"
#include "ui/kit/tick.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router_table.h"
#include "ui/rows/status.h"
#include "ui/scaffold/screen.h"
#include "ui/scaffold/theme_apply.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonObject>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The line tables' columns, by the room the page gives them: every column;
// or, where they do not fit, the make / part no. under the item as its second
// line; or, narrower still, also the fixed columns narrowed. The tables fit
// the page without scrolling sideways.
struct LineColumns {
    // When this is false the part number moves into the item cell, so the header list and the row
    // cells must both branch on it.
    bool specification; // the make / part no. in a column of its own
    // itemMin is a floor, not a fixed width: the item column has no width of its own, so this
    // figure stands in for it when the table's least width is added up.
    qreal quantity, estimate, state, purchase, itemMin;
};
// The whole set fits from a 1400 px window with the full side bar: the item's
// own least is what the make / part no. column leaves it there.
const LineColumns kColumnSets[] = {
    {true, 100, 120, 140, 180, 150},
    {false, 100, 120, 140, 200, 160},
    {false, 90, 110, 124, 150, 140},
};
// The order here is the order in which wideLists fills a row's cells, so a column added or moved
// here needs the same change there. The first column has no heading and holds the tick; Item has
// no width.
QList<TCol> lineColumns(const LineColumns &set) {
    QList<TCol> out{TCol{{}, 28}, TCol{QStringLiteral("Item"), std::nullopt, false}};
    if (set.specification) out << TCol{QStringLiteral("Make / part no."), 230};
    out << TCol{QStringLiteral("Quantity"), set.quantity} << TCol{QStringLiteral("Estimated cost"), set.estimate, true}
        << TCol{QStringLiteral("State"), set.state} << TCol{QStringLiteral("Purchase request"), set.purchase};
    return out;
}
// Adds the fixed widths, the item's floor, the gaps between columns and the padding at both sides,
// rounded up so a fraction never counts as fitting. The first set gives 28 + 150 + 230 + 100 + 120
// + 140 + 180 = 948 before six gaps and two paddings; the second gives 748 before five gaps.
int leastTableWidth(const LineColumns &set) {
    qreal sum = 0;
    const QList<TCol> columns = lineColumns(set);
    for (const TCol &c : columns) sum += c.width ? *c.width : set.itemMin;
    return int(std::ceil(sum + ZdTable::columnGap * (columns.size() - 1) + 2 * ZdTable::sidePadding));
}

} // namespace

const StateKey<QStringList> kPickedLines{"project.pickedLines"};
const StateKey<QString> kListKind{"project.listKind", QStringLiteral("material")};

// ---------------------------------------------------------------- screen

ScreenParams ProjectListsScreen::paramsOf(QScrollArea *page) {
    // The same scroll area serves as body and wide body, so a change of form keeps one page and
    // only its content is laid out anew.
    ScreenParams params;
    params.title = QStringLiteral("Lists");
    params.wideTitle = QStringLiteral("Lists");
    params.body = page;
    params.wideBody = page;
    return params;
}

// Makes the page as an argument to the other constructor, because the base class needs it in its
// parameters before page_ can be set.
ProjectListsScreen::ProjectListsScreen(Container &container, const QString &projectId, QWidget *parent)
    : ProjectListsScreen(container, projectId, new QScrollArea, parent) {}

ProjectListsScreen::ProjectListsScreen(Container &container, const QString &projectId, QScrollArea *page,
                                       QWidget *parent)
    : Screen(paramsOf(page), parent), container_(container), projectId_(projectId), page_(page) {
    project_ = projectProvider(container_, projectId_);
    lines_ = materialsProvider(container_, projectId_);
    // The ticks are keyed by project, so two projects do not mix their picks, while the chosen
    // kind below has no such key and is common to the lists of all projects.
    picked_ = sharedState(container_, kPickedLines, projectId_);
    kind_ = sharedState(container_, kListKind);

    page_->setFrameShape(QFrame::NoFrame);
    // The holder takes the viewport's width. With the sideways bar off below, content wider than
    // the page would be cut, which is why columnSetFor has to choose a set that fits.
    page_->setWidgetResizable(true);
    page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page_->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    pageLayout_ = new QVBoxLayout(holder);
    pageLayout_->setSpacing(0);
    // The stretch stays last and takes the spare height, so a short list sits at the top; the view
    // is later inserted at index 0, ahead of it.
    pageLayout_->addStretch(1);
    page_->setWidget(holder);
    // This has to come after setWidget, which turns the widget's background filling on.
    holder->setAutoFillBackground(false);
    // Sets the margins and layout_ before the views exist, so that their first build already finds
    // a layout to read.
    relayout();

    // The project first (a spinner, or its error without "Try again"), then
    // the lines under it (with "Try again"); the lines' view follows the
    // project itself, so the project's news leaves the outer view in place.
    QPointer<ProjectListsScreen> self(this);
    // The builders can run long after this constructor, so they hold a guarded pointer and answer
    // with an empty widget if the screen is gone or the project has no value.
    projectView_ = loadedOver<Project>(project_, [self](const Project &) -> QWidget * {
        if (!self) return new QWidget;
        self->linesView_ = loadedOver<QList<MaterialLine>>(
            self->lines_,
            [self](const QList<MaterialLine> &lines) -> QWidget * {
                return self && self->project_->value() ? self->build(*self->project_->value(), lines) : new QWidget;
            },
            retryOf(self->lines_),
            {LoadedSource::reader(QStringLiteral("project"), self->project_),
             LoadedSource::value(QStringLiteral("picked"), *self->picked_),
             LoadedSource::value(QStringLiteral("kind"), *self->kind_),
             LoadedSource::value(QStringLiteral("layout"), self->layout_)});
        return self->linesView_;
    });
    // Leaves the inner view alone when the project changes. The new name or closed state reaches
    // the lists through the "project" source given to linesView_ above; without that source they
    // would keep showing the old project.
    projectView_->setUpdater([](QWidget *) { return true; });
    pageLayout_->insertWidget(0, projectView_);

    // The title and the closed state come from the project and the footer's count from the lines,
    // so both readers must refresh the chrome. The chosen kind is not connected, as neither title
    // nor count depends on it.
    for (ReaderBase *r : {static_cast<ReaderBase *>(project_.get()), static_cast<ReaderBase *>(lines_.get())})
        connect(r, &ReaderBase::changed, this, &ProjectListsScreen::updateChrome);
    connect(picked_.get(), &ObservableBase::changed, this, &ProjectListsScreen::updateChrome);
    connect(this, &Screen::formChanged, this, [this] {
        relayout();
        updateChrome();
    });
    // Watches the page itself, since its width can change while the form stays the same, for which
    // formChanged is no help.
    page_->installEventFilter(this);
    // Run once by hand: readers that already hold their values may have no change to report.
    updateChrome();
}

// Gives the innermost view that has something to show: the built lists once the lines are in,
// otherwise the outer view with its spinner, its error or the inner view's own state.
QWidget *ProjectListsScreen::content() const {
    if (linesView_ && linesView_->showing() == Loaded::Showing::data) return linesView_->content();
    return projectView_;
}

// Works on a copy and sets the whole list back, which is what announces the change to the view and
// the chrome. Ticking A, then B, then A again leaves just B.
void ProjectListsScreen::toggle(const QString &id) {
    QStringList ids = picked_->value();
    if (ids.contains(id))
        ids.removeAll(id);
    else
        ids.append(id);
    picked_->set(ids);
}

// Called at construction, on a change of form and on each resize of the page. layout_ holds -1 for
// the phone form and otherwise an index into kColumnSets, and the lines' view has it as a source,
// so setting it is what switches the lists.
void ProjectListsScreen::relayout() {
    const bool isWide = wide();
    // The page's own padding, as the project's tab pages have it: 32 / 28 / 40 wide, 28 under the phone's list.
    if (isWide)
        pageLayout_->setContentsMargins(32, 28, 32, 40);
    else
        pageLayout_->setContentsMargins(gap::block, gap::section, gap::block, 28);
    layout_.set(isWide ? columnSetFor() : -1);
}

bool ProjectListsScreen::eventFilter(QObject *watched, QEvent *event) {
    // The tables' columns follow the page's width; built again only when the
    // set of columns changes.
    if (watched == page_ && event->type() == QEvent::Resize) relayout();
    // The resize is only observed, not consumed; the scroll area still has to receive it to lay
    // out its viewport.
    return Screen::eventFilter(watched, event);
}

// Tries the sets from widest to narrowest and takes the first that fits. The last is returned
// without a test, so a page narrower than all of them still gets a valid index.
int ProjectListsScreen::columnSetFor() const {
    // The room beside the page's margins, with a vertical scroll bar counted
    // always, so that the bar coming and going does not switch the columns.
    const int room = page_->width() - 64 - page_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, page_);
    const int last = int(std::size(kColumnSets)) - 1;
    for (int i = 0; i < last; ++i)
        if (room >= leastTableWidth(kColumnSets[i])) return i;
    return last;
}

bool ProjectListsScreen::wide() const { return form() == Screen::Form::widePage; }

// The ticked ids as matched against the lines now loaded, and empty until they are. The buttons,
// their counts and askToBuy all go through here rather than through picked_ itself, so they agree
// on what is asked for.
QStringList ProjectListsScreen::toAsk() const {
    return lines_->value() ? linesToAsk(picked_->value(), *lines_->value()) : QStringList{};
}

QWidget *ProjectListsScreen::build(const Project &project, const QList<MaterialLine> &lines) {
    // Fixes the column set for this build. The table makes its rows later, and they must match the
    // headings it was given even if layout_ has moved on meanwhile. The phone's -1 becomes 0 to
    // stay a valid index.
    columnSet_ = qMax(0, layout_.value());
    return layout_.value() >= 0 ? wideLists(project, lines) : phoneList(project, lines);
}

QWidget *ProjectListsScreen::phoneList(const Project &project, const QList<MaterialLine> &all) {
    QPointer<ProjectListsScreen> self(this);
    const bool closed = project.status == Project::closed;
    const QString kind = kind_->value();
    // The switcher's callback holds the shared state weakly, so a widget does not keep it alive,
    // and a tap after it is gone does nothing.
    std::weak_ptr<Observable<QString>> weakKind = kind_;
    auto *switcher = makeSwitcher<QString>({{QStringLiteral("material"), QStringLiteral("Material")},
                                            {QStringLiteral("component"), QStringLiteral("Components")}},
                                           kind, [weakKind](const QString &v) {
                                               if (auto k = weakKind.lock()) k->set(v);
                                           });
    QList<MaterialLine> lines;
    for (const MaterialLine &l : all)
        if (l.kind == kind) lines.append(l);
    QList<QWidget *> parts;
    if (lines.isEmpty()) {
        parts << new EmptyNote(
            kind == QLatin1String("component")
                ? QStringLiteral("The component list is empty.")
                : QStringLiteral("The material list is empty. It is filled while the design is checked."),
            QStringLiteral("format_list_bulleted"));
    } else {
        parts << new ZdText(linesSummary(lines), styles::bodySmall(role(&ZdColors::muted)));
        // Copied for the row maker, which runs later. The copy cannot go stale for long, as a
        // change of the ticks builds the view again.
        const QStringList ticked = picked_->value();
        // Rows are made as the card wants them: a long list makes what is near the view.
        auto row = [self, closed, ticked](const MaterialLine &l) -> QWidget * {
            QStringList sub{lineQuantity(l)};
            if (const auto e = lineEstimate(l)) sub << *e;
            if (l.purchase) sub << coveringNumber(l);
            // Drops empty parts before joining, so "4 pcs" with an empty number reads "4 pcs" and
            // not "4 pcs · ".
            sub.removeAll(QString());
            RowOptions o;
            o.subtitle = sub.join(QStringLiteral(" · "));
            const LineState st = lineState(l.state);
            o.trailing = new ZdChip(st.label, st.tone);
            o.chevron = false;
            // Lines that cannot be ticked get no tick button at all, and in a closed project a row
            // also has no tap, so its menu cannot be opened.
            if (isTickable(l, closed)) {
                const QString id = l.id;
                o.leading = new TickButton(QStringLiteral("Select ") + l.item, ticked.contains(id), [self, id] {
                    if (self) self->toggle(id);
                });
            }
            if (!closed)
                o.onTap = [self, l] {
                    if (self) self->openLine(l);
                };
            return new ZdRow(l.item, o);
        };
        // The filtered lines are captured by value because the maker is called after this method
        // has returned.
        parts << new ListCard(RowMaker{int(lines.size()), [row, lines](int i) { return row(lines[i]); }});
    }
    if (!closed)
        parts << new ZdButton(
            QStringLiteral("Add a line"),
            [self, kind] {
                if (self) self->add(kind);
            },
            Btn::grey, QStringLiteral("add"));
    auto *list = new Col(gap::group, parts);
    return new Col(gap::block, {switcher, list});
}

QWidget *ProjectListsScreen::wideLists(const Project &project, const QList<MaterialLine> &all) {
    QPointer<ProjectListsScreen> self(this);
    const bool closed = project.status == Project::closed;
    QList<QWidget *> parts;
    if (!closed) {
        // Worked out from both kinds together, so one press asks for ticked material and
        // components at once.
        const QStringList ids = toAsk();
        auto *bar = new QWidget;
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(gap::block);
        if (!ids.isEmpty()) {
            QStringList costs;
            // Lines without an estimate are counted but add nothing to the sum: three ticked lines
            // with 100, 250 and no estimate show three lines and 350.
            for (const MaterialLine &l : all)
                if (ids.contains(l.id) && l.estimatedCost) costs << *l.estimatedCost;
            row->addWidget(new ZdText(fmt::count(ids.size(), QStringLiteral("line")) +
                                          QStringLiteral(" ticked · estimated ") + fmt::money(fmt::sumAmounts(costs)),
                                      styles::body({}, 500)),
                           1, Qt::AlignVCenter);
            auto *ask = new ZdButton(
                QStringLiteral("Ask to buy ") + fmt::count(ids.size(), QStringLiteral("selected line")),
                [self] {
                    if (self) self->askToBuy();
                },
                Btn::primary, QStringLiteral("shopping_cart"));
            // The button may not shrink below its full label; the text beside it has the stretch
            // and gives way instead.
            ask->setMinimumWidth(ask->sizeHint().width());
            row->addWidget(ask);
        } else {
            row->addStretch(1);
            // With nothing ticked the same place holds a button with no action, so the bar is
            // there before and after the first tick.
            auto *idle = new ZdButton(QStringLiteral("Ask to buy the ticked lines"), {}, Btn::primary,
                                      QStringLiteral("shopping_cart"));
            idle->setMinimumWidth(idle->sizeHint().width());
            row->addWidget(idle);
        }
        parts << bar;
    }
    // Each line goes to the table whose kind it carries; a line with a kind other than these two
    // would appear in neither.
    for (const QString &kind : {QStringLiteral("material"), QStringLiteral("component")}) {
        QList<MaterialLine> lines;
        for (const MaterialLine &l : all)
            if (l.kind == kind) lines.append(l);
        auto *head = new QWidget;
        auto *headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 0, 0, 0);
        auto *titles = new Col(
            gap::hair,
            {new ZdText((kind == QLatin1String("material") ? QStringLiteral("Material list · ")
                                                           : QStringLiteral("Component list · ")) +
                            QString::number(lines.size()),
                        styles::sectionTitle()),
             lines.isEmpty() ? nullptr : new ZdText(linesSummary(lines), styles::bodySmall(role(&ZdColors::muted)))});
        headRow->addWidget(titles, 1);
        if (!closed) {
            auto *add = new ZdButton(
                QStringLiteral("Add a line"),
                [self, kind] {
                    if (self) self->add(kind);
                },
                Btn::grey, QStringLiteral("add"));
            add->setFixedButtonHeight(36);
            add->setMinimumWidth(add->sizeHint().width());
            headRow->addWidget(add, 0, Qt::AlignVCenter);
        }
        parts << head;
        if (lines.isEmpty()) {
            parts << new ZdCard(new ZdText(
                kind == QLatin1String("component")
                    ? QStringLiteral("The component list is empty.")
                    : QStringLiteral("The material list is empty. It is filled while the design is checked."),
                ts(role(&ZdColors::muted))));
            continue;
        }
        // Made as the table wants them: a long list makes the rows near the view.
        // The table is this screen's, so the screen outlives every call.
        const auto rowOf = [this, self, closed](const MaterialLine &l) {
            TRow r;
            r.record = QStringLiteral("line:") + l.id;
            QWidget *tick = nullptr;
            if (isTickable(l, closed)) {
                const QString id = l.id;
                // Reads the ticks when the row is made, not when the table is, so a row scrolled
                // into view late shows the current state.
                tick = new TickButton(QStringLiteral("Select ") + l.item, picked_->value().contains(id), [self, id] {
                    if (self) self->toggle(id);
                });
            }
            const auto estimate = lineEstimate(l);
            const LineState st = lineState(l.state);
            QWidget *purchase;
            if (l.purchase) {
                const QString text = coveringLink(l);
                const QString path = routes::pathWith(QStringLiteral("/purchase/"), coveringId(l));
                auto *link = new ZdTappable;
                link->setText(text);
                link->setAccessibleName(text);
                auto *ll = new QHBoxLayout(link);
                ll->setContentsMargins(0, 0, 0, 0);
                ll->addWidget(cellText(text, {role(&ZdColors::accent), 14, 500}));
                link->setOnTap([self, path] {
                    if (self) openPath(self, path);
                });
                purchase = link;
            } else {
                purchase = cellText(QStringLiteral("—"), {role(&ZdColors::muted)});
            }
            // The stretch after the chip keeps it at its own width on the left; alone in the cell
            // it would be pulled across the column.
            auto *chipBox = new QWidget;
            auto *cl = new QHBoxLayout(chipBox);
            cl->setContentsMargins(0, 0, 0, 0);
            cl->addWidget(new ZdChip(st.label, st.tone));
            cl->addStretch(1);
            // A row that cannot be ticked still gets an empty widget here, otherwise its cells
            // would all shift one column to the left. The full set needs seven cells, the other
            // two six.
            r.cells = {tick ? tick : new QWidget};
            if (kColumnSets[columnSet_].specification)
                r.cells << cellText(l.item, {{}, 15, 500})
                        << cellText(l.specification.isEmpty() ? QStringLiteral("—") : l.specification,
                                    {l.specification.isEmpty() ? role(&ZdColors::muted) : ColorFn{}});
            else
                r.cells << cellTwo(l.item, l.specification);
            r.cells << cellText(lineQuantity(l))
                    << (estimate ? cellText(*estimate) : cellText(QStringLiteral("—"), {role(&ZdColors::muted)}))
                    << chipBox << purchase;
            if (!closed)
                r.onTap = [self, l] {
                    if (self) self->openLine(l);
                };
            return r;
        };
        parts << new ZdTable(lineColumns(kColumnSets[columnSet_]),
                             TableRows(int(lines.size()), [rowOf, lines](int i) { return rowOf(lines[i]); }),
                             kColumnSets[columnSet_].itemMin);
    }
    // The lists stand 22 apart, as the project's tab pages do.
    return new Col(22, parts);
}

// Sets the wide title and the phone's footer, and does so only when one of them really changes,
// since it is called on each change of project, lines, ticks and form.
void ProjectListsScreen::updateChrome() {
    const bool isWide = wide();
    const QString title =
        isWide && project_->value() ? QStringLiteral("Lists · ") + project_->value()->name : QStringLiteral("Lists");
    const bool closed = project_->value() && project_->value()->status == Project::closed;
    // Zero means no footer: a closed project buys nothing more, and the wide page has its own
    // button above the tables. On the phone the count covers both kinds, so it can include ticked
    // lines hidden behind the switcher.
    const int count = closed || isWide ? 0 : int(toAsk().size());
    // Title and count are joined by a control character that keeps them apart, so the key changes
    // when either does. Whatever else the footer or title comes to depend on must be added here,
    // or it will not refresh.
    const QString key = title + QChar(0x1f) + QString::number(count);
    if (key == chromeKey_) return;
    chromeKey_ = key;
    setWideTitle(title);
    if (count == 0) {
        setFooter(nullptr);
        return;
    }
    QPointer<ProjectListsScreen> self(this);
    auto *button = new ZdButton(
        QStringLiteral("Ask to buy ") + fmt::count(count, QStringLiteral("line")),
        [self] {
            if (self) self->askToBuy();
        },
        Btn::primary, QStringLiteral("shopping_cart"));
    setFooter(new FootBar({button}));
}

void ProjectListsScreen::askToBuy() {
    // Taken before the ticks are cleared, because toAsk works from picked_. With nothing to ask
    // for, the ticks stay and no page opens.
    const QStringList ids = toAsk();
    if (ids.isEmpty()) return;
    picked_->set({});
    if (Navigation *nav = Navigation::of(this))
        nav->push(routes::pathWith(QStringLiteral("/buy?project="), projectId_) +
                  routes::pathWith(QStringLiteral("&lines="), ids.join(QLatin1Char(','))));
}

// Asks for a new line in a form and sends it under the given kind, which the caller fixes: the
// phone passes the kind on show, the wide page the one of the table whose button was pressed.
QCoro::Task<void> ProjectListsScreen::add(QString kind) {
    const Doing ref = container_.doing();
    const QString id = projectId_;
    auto text = [](const char *key, const char *label, const char *hint) {
        Ask a;
        a.key = QString::fromLatin1(key);
        a.label = QString::fromUtf8(label);
        if (hint) a.hint = QString::fromUtf8(hint);
        return a;
    };
    Ask quantity = text("quantity", "How many", nullptr);
    quantity.kind = AskKind::number;
    quantity.initial = QStringLiteral("1");
    Ask cost = text("estimated_cost", "Estimated cost for the whole line", nullptr);
    cost.kind = AskKind::money;
    Ask stock = text("in_stock", "We have it in stock", nullptr);
    stock.kind = AskKind::toggle;
    stock.help = QStringLiteral("Nothing to buy for this line");
    stock.initial = false;
    const QList<Ask> asks{text("item", "What", "For example: MS plate 10 mm"),
                          text("specification", "Make / part no.", "Optional. For example: IS 2062 E250"),
                          quantity,
                          text("unit", "Unit", "pcs, m, kg..."),
                          cost,
                          stock};
    // One line per opened form, however often a lost answer is sent again.
    const CreateKey key;
    // Each Ask's key becomes a field name in the body, so renaming one changes what is sent. The
    // kind is added here as the form does not ask for it. The create key is captured from outside,
    // since one made in here would differ at each resend.
    AskSubmit submit = [ref, id, kind, key](QVariantMap values) {
        QJsonObject body = QJsonObject::fromVariantMap(values);
        body.insert(QStringLiteral("kind"), kind);
        return project_writes::addLine(ref, id, body, key.headers());
    };
    auto form = askForm(this, QStringLiteral("Add the line"), asks, submit,
                        kind == QLatin1String("component") ? QStringLiteral("Add to the component list")
                                                           : QStringLiteral("Add to the material list"));
    co_await std::move(form);
}

// Takes the line by value, as the coroutine outlives the tap and the list may be built again while
// the sheet is open.
QCoro::Task<void> ProjectListsScreen::openLine(MaterialLine line) {
    QPointer<ProjectListsScreen> self(this);
    QList<Choice<QString>> choices;
    for (const LineMenuEntry &e : lineMenu(line))
        choices.append(
            {e.value, e.label, std::nullopt,
             new IconTile(e.icon, e.value == QLatin1String("remove") ? QStringLiteral("red") : QStringLiteral("grey"),
                          36)});
    auto asked = pickOne<QString>(this, choices, line.item);
    const std::optional<QString> value = co_await std::move(asked);
    // The screen may have been closed while the sheet was waiting, so self is checked before a
    // member is used; no value means the sheet was left without a choice.
    if (!self || !value) co_return;
    auto run = runLineEntry(line, *value);
    co_await std::move(run);
}

// Carries out one entry of the line's menu. The values compared here must match those lineMenu
// gives; one not listed falls through and does nothing.
QCoro::Task<void> ProjectListsScreen::runLineEntry(MaterialLine line, QString value) {
    const Doing ref = container_.doing();
    const QString id = projectId_;
    const QString lineId = line.id;
    if (value == QLatin1String("purchase")) {
        if (Navigation *nav = Navigation::of(this))
            nav->push(routes::pathWith(QStringLiteral("/purchase/"), coveringId(line)));
    } else if (value == QLatin1String("stock") || value == QLatin1String("unstock")) {
        // Both entries share one change that sends just this field: true for "stock", false for
        // "unstock".
        const QJsonObject body{{QStringLiteral("in_stock"), value == QLatin1String("stock")}};
        auto done =
            attempt(this, [ref, id, lineId, body] { return project_writes::changeLine(ref, id, lineId, body); });
        co_await std::move(done);
    } else if (value == QLatin1String("remove")) {
        auto done = attempt(this, [ref, id, lineId] { return project_writes::removeLine(ref, id, lineId); });
        co_await std::move(done);
    } else if (value == QLatin1String("edit")) {
        Ask item;
        item.key = QStringLiteral("item");
        item.label = QStringLiteral("What");
        item.initial = line.item;
        Ask specification;
        specification.key = QStringLiteral("specification");
        specification.label = QStringLiteral("Make / part no.");
        specification.hint = QStringLiteral("Optional");
        specification.initial = line.specification;
        Ask quantity;
        quantity.key = QStringLiteral("quantity");
        quantity.label = QStringLiteral("How many");
        quantity.kind = AskKind::number;
        quantity.initial = fmt::quantity(line.quantity);
        Ask unit;
        unit.key = QStringLiteral("unit");
        unit.label = QStringLiteral("Unit");
        unit.initial = line.unit;
        Ask cost;
        cost.key = QStringLiteral("estimated_cost");
        cost.label = QStringLiteral("Estimated cost for the whole line");
        cost.kind = AskKind::money;
        // A missing or zero estimate opens as an empty field rather than as a 0. Saved untouched,
        // it is left out of the values, so a stored zero stays as it is.
        const bool hadCost = line.estimatedCost && !fmt::isZero(*line.estimatedCost);
        cost.initial = hadCost ? fmt::quantity(*line.estimatedCost) : QString();
        // An emptied number or money field is left out of the form's values,
        // so the server keeps what it holds.
        AskSubmit submit = [ref, id, lineId](QVariantMap values) {
            return project_writes::changeLine(ref, id, lineId, QJsonObject::fromVariantMap(values));
        };
        auto form = askForm(this, QStringLiteral("Save"), {item, specification, quantity, unit, cost}, submit,
                            QStringLiteral("Change the line"));
        co_await std::move(form);
    }
}
