// What a screen reader meets in each area of the window: every element a user
// can act on or move to says what it does or holds.
#include "accessible_walk.h"
#include "ui/lists/table.h"
#include "whole_window.h"

#include <QAccessible>

namespace {

using testing_support::interactiveCount;
using testing_support::unnamedControls;
using testing_support::waitUntil;
using whole_window::WholeWindow;

class AccessibleNames : public WholeWindow {};

// A visible table without rows does not count, so a wait on this lasts until the data has arrived
// and the rows' own controls are there to be checked.
bool hasTableRows(QWidget *root) {
    for (ZdTable *t : root->findChildren<ZdTable *>())
        if (t->isVisible() && t->rowCount() > 0) return true;
    return false;
}

TEST_F(AccessibleNames, NoAreaHasAnUnnamedControl) {
    // A project that has a material line is picked so that its lists page has a row for the table
    // wait to find.
    const QString project =
        server->scalar("SELECT project_id FROM material_lines WHERE kind = 'material' LIMIT 1").toString();
    struct Case {
        QString path;
        bool table; // wait for a table with rows
    };
    const Case cases[] = {
        {"/home", false},
        {"/projects", true},
        {"/project/" + project, false},
        {"/project/" + project + "/lists", true},
        {"/buying", true},
        {"/expenses", true},
        {"/quotations", true},
        {"/stats/people", true},
        {"/stats/me", false},
        {"/money", true},
        {"/people", true},
        {"/profile", false},
        {"/chat", false},
        {"/more", false},
    };
    for (QSize size : {QSize(1280, 800), QSize(1000, 700), QSize(400, 800)}) {
        resize(size);
        for (const Case &k : cases) {
            SCOPED_TRACE(QStringLiteral("%1 at %2x%3").arg(k.path).arg(size.width()).arg(size.height()).toStdString());
            open<QWidget>(k.path);
            // Of the three sizes, 1280 and 1000 wait for table rows; at 400 the check goes on
            // without them.
            if (k.table && size.width() >= 900) {
                ASSERT_TRUE(waitUntil([&] { return hasTableRows(app.get()); }));
            }
            testing_support::settle(10);
            // An empty page has no unnamed controls either and would pass the next check. At least
            // 6 interactive elements must be there first.
            EXPECT_GT(interactiveCount(app.get()), 5);
            const QStringList unnamed = unnamedControls(app.get());
            EXPECT_TRUE(unnamed.isEmpty()) << unnamed.size() << " unnamed:\n" << unnamed.join("\n").toStdString();
        }
    }
}

} // namespace
