/*
 * Gives the tests a small but complete list screen and the data to fill it. A tapped row asks for
 * its path through openPath, and the Opener around the list takes it when it names a quotation.
 * Taking it runs setOpenId, which sets the Opener's path and puts a new Detail in the split; the
 * path change rebuilds the rows with the highlight moved. Tests call settle() after such a change,
 * so that layouts and deferred deletions are done before they look.
 */
#pragma once
// A list screen that follows the split-view protocol, as the list screens
// do: quotations in a table, the open one beside it in the detail pane.
#include "ui/lists/cols.h"
#include "ui/kit/kit.h"
#include "ui/scaffold/screen.h"
#include "ui/lists/split_view.h"
#include "ui/rows/status.h"
#include "ui/lists/table.h"
#include "ui/lists/toolbar.h"

#include <QCoreApplication>
#include <QVBoxLayout>

// Deferred deletions are sent by hand because processEvents() does not deliver them outside a
// running event loop. Handling one round can post more events, such as a new layout request, hence
// several passes.
inline void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

struct SampleItem {
    QString id;
    QString title;
    QString client;
    QString amount;
    QString status;
};

class SampleSplit : public QWidget {
public:
    static inline const QString prefix = QStringLiteral("/quotation/");

    explicit SampleSplit(QList<SampleItem> items, QWidget *parent = nullptr) : QWidget(parent), items_(items) {
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        opener = new Opener([this](const QString &path) {
            const auto id = idIn(path, prefix);
            // False means the path is not taken here, and openPath goes on to push it as a route.
            // That happens for "/quotation/new" and "/project/4".
            if (!id) return false;
            setOpenId(*id);
            return true;
        });
        toolbar = new Toolbar({new DropFilter("Status", "All", [] {}), new DropFilter("Client", "Anyone", [] {}),
                               new DropFilter("Sent", "This year", [] {})});
        table =
            new ZdTable({{"Quotation", std::nullopt, false}, {"Status", 130, false}, {"Amount", 110, true}}, {}, 200);
        auto *create = new ZdButton(
            "New quotation", [this] { openPath(table, prefix + "new"); }, Btn::outline, "add");
        create->setObjectName("create");
        opener->setContent(new PaneList({toolbar, table, create}, 16));
        split = new SplitView(opener, new NothingOpen("Pick a quotation to see it here.", "description"), 440);
        lay->addWidget(split);
        // Rows follow the open item: a new path re-renders them.
        connect(opener, &Opener::pathChanged, this, [this] { fillRows(); });
        // No path has changed yet, so the first rows are made by a direct call.
        fillRows();
    }

    void setOpenId(std::optional<QString> id) {
        // Opening the item that is already open keeps its detail screen, with whatever state it
        // holds, and leaves the built count alone.
        if (id == openId) return;
        openId = id;
        // This emits pathChanged, so the rows are rebuilt before the detail is replaced below.
        opener->setPath(id ? std::optional<QString>(prefix + *id) : std::nullopt);
        if (!id) {
            split->setDetail(new NothingOpen("Pick a quotation to see it here.", "description"));
            return;
        }
        // The id becomes the Detail's key. The callback is the way out of the pane: it clears the
        // open item, which brings NothingOpen back.
        split->setDetail(new Detail(*id, detailScreen(*id), [this] { setOpenId(std::nullopt); }));
    }

    // Row i's path; the last row is a project, which the split view does not take.
    QString pathOf(int i) const {
        // The leading "p" is cut: "p4" gives "/project/4", while "2" gives "/quotation/2".
        return items_[i].id.startsWith('p') ? "/project/" + items_[i].id.mid(1) : prefix + items_[i].id;
    }

    Opener *opener = nullptr;
    SplitView *split = nullptr;
    ZdTable *table = nullptr;
    Toolbar *toolbar = nullptr;
    std::optional<QString> openId;
    int built = 0; // detail screens made, to tell a fresh one from a kept one

private:
    void fillRows() {
        QList<TRow> rows;
        // The heading takes table row 0, so item i stands at table row i + 1.
        rows.append(TRow{QString("Sent this month"), {}, {}, false, 34});
        for (int i = 0; i < items_.size(); ++i) {
            const SampleItem &it = items_[i];
            const QString path = pathOf(i);
            TRow r;
            r.cells = {cellTwo(it.title, it.client), new StatusChip(purchaseLampOf(it.status)),
                       cellText(it.amount, {{}, 15, 600})};
            r.onTap = [this, path] { openPath(table, path); };
            // Read from the Opener around the table, not from openId, so the highlight depends on
            // setPath having run.
            r.selected = isOpenHere(table, path);
            r.height = 64;
            rows.append(r);
        }
        // The old row widgets are deleted, so a pointer to a row does not outlast a path change.
        table->setRows(rows);
    }

    QWidget *detailScreen(const QString &id) {
        ++built;
        // Stays null for an id that is not in the list; the screen then has a title such as
        // "Quotation 9" and empty facts.
        const SampleItem *item = nullptr;
        for (const SampleItem &it : items_)
            if (it.id == id) item = &it;
        ScreenParams p;
        p.title = item ? item->title : "Quotation " + id;
        auto *facts = new ZdCard(new Col(8, {new ZdText(item ? item->client : QString()), new Muted("Client")}));
        auto *money = new ZdCard(new Col(
            8, {new ZdText(item ? item->amount : QString(), ts({}, 30, 24, 600)), new Muted("Total with tax")}));
        // Asks from inside the detail pane, which is outside the Opener, so even a quotation's
        // path becomes a route from here.
        auto *next = new ZdButton(
            "Open the next one", [this] { openPath(split->detail(), prefix + "2"); }, Btn::grey);
        next->setObjectName("next");
        p.children = {new Cols({{{facts}, std::nullopt, 22}, {{money}, std::nullopt, 22}}, 16, 160), next};
        return new Screen(p);
    }

    QList<SampleItem> items_;
};

// Tests address these by index: 0 to 2 are quotations, 3 is the project.
inline QList<SampleItem> sampleItems() {
    return {
        {"1", "North yard gates", "Harbour Works Ltd", "12,400.00", "received"},
        {"2", "Pump house roof", "City Water", "8,950.50", "requested"},
        {"3", "Loading bay lights with a name long enough to be cut short", "Marlow & Sons", "1,120.00", "rejected"},
        {"p4", "Depot extension", "Own project", "—", "ordered"}};
}
