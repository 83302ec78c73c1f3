// Geometry of the fitting columns, the table and the filter row.
#include "sample_split.h"
#include "test_support.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// A block of a fixed natural size, as wide as it is given.
class Block : public QWidget {
public:
    explicit Block(int h, int w = 50) : h_(h), w_(w) {}
    QSize sizeHint() const override { return {w_, h_}; }

private:
    int h_, w_;
};

// The widget inside a window of the given width, its height its own.
struct Host {
    QWidget window;
    explicit Host(QWidget *w, int width) {
        auto *lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(w, 0, Qt::AlignTop);
        window.resize(width, 900);
        window.show();
        settle();
    }
};

TEST(ColsLayout, GiveWayAsTheWidthShrinks) {
    // Two fixed columns of 300 (the first with two children) and a flexible one.
    struct Case {
        int width;
        Cols::Mode mode;
        QRect a1, a2, b, c;
        int height;
    };
    const Case cases[] = {
        {1100, Cols::Mode::row, {0, 0, 300, 40}, {0, 50, 300, 40}, {324, 0, 300, 50}, {648, 0, 452, 120}, 120},
        {1048, Cols::Mode::row, {0, 0, 300, 40}, {0, 50, 300, 40}, {324, 0, 300, 50}, {648, 0, 400, 120}, 120},
        // The flexible column first, the fixed ones stacked at the right with
        // the first fixed column's gap.
        {1047,
         Cols::Mode::flexFirst,
         {747, 0, 300, 40},
         {747, 50, 300, 40},
         {747, 100, 300, 50},
         {0, 0, 723, 120},
         150},
        {900, Cols::Mode::flexFirst, {600, 0, 300, 40}, {600, 50, 300, 40}, {600, 100, 300, 50}, {0, 0, 576, 120}, 150},
        {724, Cols::Mode::flexFirst, {424, 0, 300, 40}, {424, 50, 300, 40}, {424, 100, 300, 50}, {0, 0, 400, 120}, 150},
        // One column in the given order, spaced by the first column's gap.
        {723, Cols::Mode::column, {0, 0, 723, 40}, {0, 50, 723, 40}, {0, 100, 723, 50}, {0, 160, 723, 120}, 280},
    };
    for (const Case &k : cases) {
        auto *a1 = new Block(40), *a2 = new Block(40), *b = new Block(50), *c = new Block(120);
        auto *cols = new Cols({{{a1, a2}, 300, 10}, {{b}, 300, 30}, {{c}, std::nullopt, 22}}, 24, 400);
        Host host(cols, k.width);
        SCOPED_TRACE(k.width);
        EXPECT_EQ(cols->width(), k.width);
        EXPECT_EQ(cols->mode(), k.mode);
        EXPECT_EQ(a1->geometry(), k.a1);
        EXPECT_EQ(a2->geometry(), k.a2);
        EXPECT_EQ(b->geometry(), k.b);
        EXPECT_EQ(c->geometry(), k.c);
        EXPECT_EQ(cols->height(), k.height);
    }
}

TEST(ColsLayout, OneFixedColumnGoesStraightToOneColumn) {
    auto *a = new Block(40), *c = new Block(60);
    auto *cols = new Cols({{{a}, 300, 22}, {{c}, std::nullopt, 22}}, 24, 400);
    Host host(cols, 723);
    EXPECT_EQ(cols->mode(), Cols::Mode::column);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 723, 40));
    EXPECT_EQ(c->geometry(), QRect(0, 62, 723, 60));
    EXPECT_EQ(cols->modeFor(724), Cols::Mode::row);
}

TEST(ColsLayout, AHiddenChildLeavesNoGap) {
    auto *a = new Block(40), *gone = new Block(40), *b = new Block(40);
    gone->hide();
    auto *cols = new Cols({{{a, gone, b}, std::nullopt, 22}}, 24, 200);
    Host host(cols, 400);
    EXPECT_EQ(b->geometry(), QRect(0, 62, 400, 40));
    EXPECT_EQ(cols->height(), 102);
}

// Columns 260, flexible and 70 with flexMin 200 need 594.
ZdTable *sampleTable(QList<TRow> rows) {
    return new ZdTable({{"Name", 260, false}, {"", std::nullopt, false}, {"Sum", 70, true}}, rows, 200);
}

QRect inCard(ZdTable *t, QWidget *w) { return QRect(w->mapTo(t->card(), QPoint(0, 0)), w->size()); }

TEST(TableLayout, ColumnsGiveWayBeforeTheTableScrolls) {
    // The name column's widest cell needs 200 of its 260, the sum's 40 of its
    // 70: 90 of empty room. At its widths the table needs 594; the fixed
    // columns at what they need and the flexible one at 120, 424.
    struct Case {
        int width;
        bool scrolls;
        int cardWidth;
        int name, flex, sum;
    };
    const Case cases[] = {
        {1000, false, 1000, 260, 606, 70}, // the flexible column takes the rest
        {594, false, 594, 260, 200, 70}, // every column at its own width
        {564, false, 564, 240, 200, 60}, // the fixed ones give 30 of their room, by its share
        {504, false, 504, 200, 200, 40}, // all their room
        {464, false, 464, 200, 160, 40}, // then the flexible one narrows
        {424, false, 424, 200, 120, 40}, // to its least
        {423, true, 424, 200, 120, 40}, // and only then does the table scroll
        {300, true, 424, 200, 120, 40},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.width);
        auto *t = sampleTable({TRow{{}, {new Block(20, 200), cellText("North yard"), new Block(20, 40)}, {}, false, 48},
                               TRow{{}, {cellText("Gate"), cellText("x"), cellText("12")}, {}, false, 48}});
        Host host(t, k.width);
        EXPECT_EQ(t->minWidth(), 594);
        EXPECT_EQ(t->leastWidth(), 424);
        EXPECT_EQ(t->width(), k.width);
        EXPECT_EQ(t->scrolls(), k.scrolls);
        EXPECT_EQ(t->card()->width(), k.cardWidth);
        EXPECT_EQ(t->strip()->horizontalScrollBar()->maximum() > 0, k.scrolls);
        // The header's labels stand exactly over their columns, the empty one too.
        const QList<ZdText *> labels = t->headerLabels();
        ASSERT_EQ(labels.size(), 3);
        EXPECT_EQ(inCard(t, labels[0]), QRect(16, 11, k.name, 16));
        EXPECT_EQ(inCard(t, labels[1]), QRect(16 + k.name + 16, 11, k.flex, 16));
        EXPECT_EQ(labels[1]->text(), "");
        EXPECT_EQ(inCard(t, labels[2]), QRect(16 + k.name + 16 + k.flex + 16, 11, k.sum, 16));
        EXPECT_EQ(k.cardWidth - inCard(t, labels[2]).right() - 1, 16);
        // The strip shows the whole card, and the bar under it when it scrolls.
        EXPECT_EQ(t->height(), t->card()->height() + (k.scrolls ? t->strip()->horizontalScrollBar()->height() : 0));
    }
}

TEST(TableLayout, AFixedColumnNeverGivesWayBelowItsHeadOrCells) {
    // Cells and head wider than the column: it keeps its width and has no room to give.
    auto *t = new ZdTable({{"A head wider than its column", 60, false}, {"", std::nullopt, false}},
                          {TRow{{}, {new Block(20, 300), cellText("y")}, {}, false, 48}}, 200);
    Host host(t, 300);
    EXPECT_EQ(t->columnNeeds(), (QList<int>{60, 120}));
    EXPECT_EQ(t->leastWidth(), 60 + 120 + 16 + 32);
    // A flexible least never exceeds what the screen counts it as.
    auto *narrow = new ZdTable({{"Sum", 70, true}, {"", std::nullopt, false}}, {}, 90);
    EXPECT_EQ(narrow->columnNeeds()[1], 90);
    delete narrow;
}

TEST(TableLayout, ACutTextOffersTheWholeOfItAsPlainText) {
    const QString whole = QStringLiteral("<b>North</b> yard & the long road beyond the gate");
    auto *cut = cellText(whole);
    auto *fits = cellText(QStringLiteral("Gate"));
    auto *t = sampleTable({TRow{{}, {fits, cut, cellText("12")}, {}, false, 48}});
    Host host(t, 424);
    ASSERT_LT(cut->width(), cut->sizeHint().width());
    EXPECT_TRUE(cut->elided());
    EXPECT_FALSE(fits->elided());

    QHelpEvent onCut(QEvent::ToolTip, QPoint(4, 4), cut->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(cut, &onCut);
    settle();
    EXPECT_EQ(QToolTip::text(), whole);
    QLabel *tip = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) tip = qobject_cast<QLabel *>(w);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->textFormat(), Qt::PlainText);
    QToolTip::hideText();
    ASSERT_TRUE(testing_support::waitUntil([] { return !QToolTip::isVisible(); }));

    // A text shown whole offers nothing of its own.
    QHelpEvent onFits(QEvent::ToolTip, QPoint(2, 2), fits->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(fits, &onFits);
    settle();
    EXPECT_FALSE(onFits.isAccepted());
    EXPECT_FALSE(QToolTip::isVisible());

    // Wide enough, the same text is whole again.
    t->window()->resize(1400, 900);
    settle();
    EXPECT_FALSE(cut->elided());
}

TEST(TableAccessibility, RowsCellsAndHeadsAreNamedByWhatTheyShow) {
    int ticks = 0;
    auto *tick = new TickButton(QStringLiteral("Select Gate"), true, [&] { ++ticks; });
    auto *person = cellTwo(QStringLiteral("Asha"), QStringLiteral("Manager of 1 project"),
                           {new Avatar(QStringLiteral("Asha Rao"), QStringLiteral("u1"), 32), 15, {}, 500});
    auto *t = new ZdTable({{"", 28, false}, {"Person", std::nullopt, false}, {"Sum", 70, true}},
                          {TRow{{}, {tick, person, cellText(QStringLiteral("₹450"))}, [] {}, false, 48},
                           TRow{{}, {new QWidget, cellText(QStringLiteral("Ravi")), nullptr}, {}, false, 48}},
                          200);
    Host host(t, 800);

    auto *row = QAccessible::queryAccessibleInterface(t->rowWidget(0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::Button);
    // The tick box names itself; the row is read as its other cells.
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Asha Rao, Manager of 1 project, ₹450"));
    auto *tickIface = QAccessible::queryAccessibleInterface(tick);
    EXPECT_EQ(tickIface->role(), QAccessible::CheckBox);
    EXPECT_EQ(tickIface->text(QAccessible::Name), QStringLiteral("Select Gate"));
    EXPECT_TRUE(tickIface->state().checked);

    // Each cell is a table cell named by its content; an empty one is no cell.
    QStringList cells;
    QList<QAccessible::Role> roles;
    for (int i = 0; i < row->childCount(); ++i) {
        cells << row->child(i)->text(QAccessible::Name);
        roles << row->child(i)->role();
    }
    EXPECT_EQ(cells, (QStringList{"Select Gate", "Asha Rao, Manager of 1 project", "₹450"}));
    EXPECT_EQ(roles, (QList<QAccessible::Role>{QAccessible::Cell, QAccessible::Cell, QAccessible::Cell}));
    auto *second = QAccessible::queryAccessibleInterface(t->rowWidget(1));
    EXPECT_EQ(second->role(), QAccessible::Row);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("Ravi"));
    ASSERT_EQ(second->childCount(), 2);
    EXPECT_EQ(second->child(0)->role(), QAccessible::Client);

    // The heads say their columns; the unlabelled one is no header.
    QList<QAccessible::Role> headRoles;
    QStringList heads;
    for (ZdText *label : t->headerLabels()) {
        auto *iface = QAccessible::queryAccessibleInterface(label);
        headRoles << iface->role();
        heads << iface->text(QAccessible::Name);
    }
    EXPECT_EQ(headRoles,
              (QList<QAccessible::Role>{QAccessible::Client, QAccessible::ColumnHeader, QAccessible::ColumnHeader}));
    EXPECT_EQ(heads, (QStringList{"", "Person", "Sum"}));

    // The tick box is pressed through its own action, not the row's.
    tickIface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(ticks, 1);
}

TEST(TableLayout, RowsCellsAndHeadings) {
    int taps = 0, headingTaps = 0;
    auto *wide = cellText("A name much longer than its column ever is, so that it must be cut short");
    auto *right = cellText("9");
    auto *ignored = cellText("never shown");
    auto *extra = cellText("no column");
    auto *tall = new Block(80);
    QList<TRow> rows{
        TRow{QString("Sent this month"), {ignored}, [&] { ++headingTaps; }, false, 34},
        TRow{{}, {wide, cellText("x"), right}, [&] { ++taps; }, true, 48},
        TRow{{}, {cellText("only one")}, {}, false, 48}, // fewer cells than columns
        TRow{{}, {tall, nullptr, cellText("1"), extra}, {}, false, 48},
    };
    auto *t = sampleTable(rows);
    Host host(t, 800);
    ASSERT_EQ(t->rowCount(), 4);

    EXPECT_EQ(t->groupText(0), "SENT THIS MONTH");
    EXPECT_FALSE(ignored->isVisible());
    EXPECT_EQ(t->rowWidget(0)->height(), 34);
    QTest::mouseClick(t->rowWidget(0), Qt::LeftButton);

    auto *selected = qobject_cast<ZdTappable *>(t->rowWidget(1));
    ASSERT_TRUE(selected);
    EXPECT_TRUE(selected->selectedState());
    EXPECT_EQ(t->rowWidget(1)->height(), 48);
    EXPECT_EQ(inCard(t, wide).x(), 16);
    EXPECT_EQ(inCard(t, wide).width(), 260); // cut at its column
    const auto spans = t->columnSpans(800);
    EXPECT_EQ(inCard(t, right).x() + right->width(), spans[2].first + spans[2].second); // flush right
    EXPECT_EQ(right->y() + right->height() / 2, 24); // centred in the row
    QTest::mouseClick(t->rowWidget(1), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(headingTaps, 0);

    // A short row shows its one cell and leaves the other columns empty.
    QList<QWidget *> shown;
    for (QWidget *w : t->rowWidget(2)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible()) shown << w;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(inCard(t, shown[0]).x(), 16);

    // A tall cell makes its row taller (6 above and below); a cell beyond the columns is dropped.
    EXPECT_EQ(t->rowWidget(3)->height(), 92);
    EXPECT_FALSE(extra->isVisible());

    // A divider before each row, the header and the border: as tall as its rows.
    EXPECT_EQ(t->card()->height(), 1 + 36 + (1 + 34) + (1 + 48) + (1 + 48) + (1 + 92) + 1);
    int y = 1 + 36;
    for (int i = 0; i < t->rowCount(); ++i) {
        EXPECT_EQ(inCard(t, t->rowWidget(i)).y(), y + 1) << i;
        y += 1 + t->rowWidget(i)->height();
    }
}

TEST(TableLayout, NewRowsReplaceTheOld) {
    auto *t = sampleTable({TRow{{}, {cellText("a")}, {}, false, 48}, TRow{{}, {cellText("b")}, {}, false, 48}});
    Host host(t, 700);
    QPointer<QWidget> old = t->rowWidget(0);
    t->setRows({TRow{{}, {cellText("c")}, {}, false, 60}});
    settle();
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(t->rowCount(), 1);
    EXPECT_EQ(t->card()->height(), 1 + 36 + 1 + 60 + 1);
    EXPECT_EQ(t->height(), t->card()->height());
}

TEST(Cells, TwoLinesAndALeadingMark) {
    auto *plain = cellTwo("Title", "");
    EXPECT_EQ(plain->findChildren<ZdText *>().size(), 1); // no empty second line
    auto *mark = new Block(32);
    auto *two = cellTwo("Title", "Second line", {mark, 15, {}, 500});
    const QList<ZdText *> texts = two->findChildren<ZdText *>();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0]->style().weight, 500);
    EXPECT_EQ(texts[1]->style().size, 13);
    EXPECT_EQ(texts[1]->style().height, 18);
    two->resize(300, two->sizeHint().height());
    two->show();
    settle();
    EXPECT_EQ(texts[0]->mapTo(two, QPoint(0, 0)).x(), mark->width() + 10);
}

TEST(ToolbarLayout, FiltersWrapOntoRows) {
    auto *a = new DropFilter("Status", "All", [] {});
    auto *b = new DropFilter("Client", "Harbour Works", [] {});
    auto *c = new DropFilter("Sent", "This year", [] {});
    auto *bar = new Toolbar({a, nullptr, b, c});
    const int ab = a->sizeHint().width() + 8 + b->sizeHint().width();
    Host host(bar, ab + 8 + c->sizeHint().width() - 1); // c no longer fits on the first row
    EXPECT_EQ(a->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(b->x(), a->width() + 8);
    EXPECT_EQ(b->y(), 0);
    EXPECT_EQ(c->geometry().topLeft(), QPoint(0, 36 + 8));
    EXPECT_EQ(bar->height(), 36 + 8 + 36);

    // Inside the pill: 14, label, 6, value, 2, chevron, 8.
    EXPECT_EQ(a->height(), 36);
    EXPECT_EQ(a->labelText()->x(), 14);
    EXPECT_EQ(a->valueText()->x(), a->labelText()->geometry().right() + 1 + 6);
    EXPECT_EQ(a->chevron()->x(), a->valueText()->geometry().right() + 1 + 2);
    EXPECT_EQ(a->width() - a->chevron()->geometry().right() - 1, 8);
    EXPECT_EQ(a->chevron()->width(), 18);
}

} // namespace
