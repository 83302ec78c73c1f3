// The wide tables of every area fit the panes the window gives them beside the
// side bar: no table, and no page around one, scrolls sideways.
#include "ui/lists/table.h"
#include "whole_window.h"

#include <QScrollBar>

namespace {

using testing_support::waitUntil;
using whole_window::WholeWindow;

QList<ZdTable *> shownTables(QWidget *root) {
    QList<ZdTable *> out;
    for (ZdTable *t : root->findChildren<ZdTable *>())
        if (t->isVisible() && t->rowCount() > 0) out << t;
    return out;
}

// The shown horizontal scroll bars that have somewhere to go.
QStringList sidewaysBars(QWidget *root) {
    QStringList out;
    for (QScrollBar *b : root->findChildren<QScrollBar *>())
        if (b->orientation() == Qt::Horizontal && b->isVisible() && b->maximum() > 0)
            out << QStringLiteral("%1 under %2 by %3 px")
                       .arg(QString::fromLatin1(b->parentWidget()->parentWidget()->metaObject()->className()),
                            QString::fromLatin1(b->window()->metaObject()->className()))
                       .arg(b->maximum());
    return out;
}

class TablesFit : public WholeWindow {};

TEST_F(TablesFit, EveryAreaTableBesideTheSideBar) {
    const QString project =
        server->scalar("SELECT project_id FROM material_lines WHERE kind = 'material' LIMIT 1").toString();
    ASSERT_FALSE(project.isEmpty());
    struct Case {
        QString path;
        int tables; // how many tables with rows the page shows
        int columns; // of its first table, once every reader has answered
    };
    const Case cases[] = {
        {"/projects", 1, 6}, // with the money columns
        {"/project/" + project + "/lists", 1, 0},
        {"/buying", 1, 4},
        {"/quotations", 1, 3},
        {"/expenses", 1, 5}, // the owner's ticks, beside or above the pay-back
        {"/stats/people", 1, 5}, // beside the chosen person's numbers
        {"/people", 1, 3},
    };
    for (QSize size : {QSize(1280, 800), QSize(1400, 900)}) {
        resize(size);
        for (const Case &k : cases) {
            SCOPED_TRACE(QStringLiteral("%1 at %2x%3").arg(k.path).arg(size.width()).arg(size.height()).toStdString());
            open<QWidget>(k.path);
            const bool shown = waitUntil([&] {
                const auto tables = shownTables(app.get());
                return tables.size() >= k.tables && (!k.columns || tables.first()->columns().size() == k.columns);
            });
            EXPECT_TRUE(shown) << shownTables(app.get()).size() << " tables, the first of "
                               << (shownTables(app.get()).isEmpty() ? 0
                                                                    : shownTables(app.get()).first()->columns().size());
            if (!shown) continue;
            testing_support::settle(10);
            for (ZdTable *t : shownTables(app.get())) {
                EXPECT_FALSE(t->scrolls()) << t->width() << " of " << t->minWidth();
                EXPECT_EQ(t->card()->width(), t->width());
            }
            const QStringList bars = sidewaysBars(app.get());
            EXPECT_TRUE(bars.isEmpty()) << bars.join("\n").toStdString();
        }
    }
}

} // namespace
