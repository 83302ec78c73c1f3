// Long content costs what it shows: texts are shaped only as far as their lines
// can hold, and a long list card makes its rows as they come near the view.
#include "kit_fixture.h"
#include "ui/kit/kit.h"
#include "ui/kit/row_filler.h"
#include "ui/lists/table.h"
#include "ui/rows/task_widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QRandomGenerator>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace {

bool spinUntil(const std::function<bool()> &done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// What laying out and painting the window shapes.
qint64 shapedToShow(Window &win) {
    const qint64 before = shapedCharacters();
    win.window.grab();
    return shapedCharacters() - before;
}

const QString kLong = QString(100 * 1024, QLatin1Char('w'));
const QString kWords = QStringLiteral("a long title of words ").repeated(100 * 1024 / 22);

// The lines of one layout over each whole paragraph, the last of `maxLines`
// elided: how a text breaks when nothing is spared.
QStringList oneLayoutLines(const QString &text, const QFont &font, int width, int maxLines) {
    QStringList out;
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &para : text.split(u'\n')) {
        if (maxLines > 0 && out.size() > maxLines) break;
        QTextLayout layout(para, font);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(qMax(1, width));
            out << para.mid(line.textStart(), line.textLength());
            if (maxLines > 0 && out.size() > maxLines) {
                out.last() = para.mid(line.textStart());
                break;
            }
        }
        layout.endLayout();
        if (para.isEmpty()) out << QString();
    }
    if (maxLines > 0 && out.size() > maxLines) {
        QString last = out.mid(maxLines - 1).join(QString());
        out = out.mid(0, maxLines);
        out.last() = QFontMetricsF(font).elidedText(last.simplified(), Qt::ElideRight, width);
    }
    return out;
}

} // namespace

using LongContent = KitTest;

// A text is broken a window at a time so that a long one costs what shows;
// the lines come out as one layout of each whole paragraph gives them, for
// every text whose lines a window can show.
TEST_F(LongContent, TextsBreakAsOneLayoutOfTheWholeWould) {
    QStringList texts = {
        QString(),
        "a",
        "\n",
        "a\n\nb",
        "Check the north gate before the rain comes",
        QString(3000, 'w'),
        QStringLiteral("word ").repeated(400),
        "ab\ncd\n",
        QString::fromUtf8("\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e ").repeated(80),
        QStringLiteral("http://example.test/a/very/long/address/").repeated(40)};
    QRandomGenerator random(7);
    for (int i = 0; i < 40; ++i) {
        QString t;
        for (int k = int(random.bounded(2000)); k > 0; --k) {
            const int r = int(random.bounded(20));
            t += r == 0 ? QChar(' ') : r == 1 ? QChar('\n') : r == 2 ? QChar('-') : QChar('a' + r);
        }
        texts << t;
    }
    const Ts style = ts({}, 22, 16, 500);
    for (const QString &text : texts)
        for (const int width : {40, 120, 358, 900})
            for (const int lines : {0, 1, 3})
                ASSERT_EQ(wrapLines(text, style, width, lines), oneLayoutLines(text, style.font(), width, lines))
                    << text.left(40).toStdString() << " at " << width << ", " << lines << " lines";
}

TEST_F(LongContent, ARowWithAHundredKilobyteTitleShapesWhatItsLinesHold) {
    // Beside the same row with a short title: the long one shapes a bounded
    // amount more (a few lines' worth), not its 100 KB.
    for (const QString &title : {kLong, kWords}) {
        Window shortWin({400, 300}), longWin({400, 300});
        shortWin.host(new ZdRow(QStringLiteral("Twenty characters ok"), RowOptions{.subtitle = QStringLiteral("sub")}));
        auto *row = longWin.host(new ZdRow(title, RowOptions{.subtitle = title}));
        const qint64 small = shapedToShow(shortWin), large = shapedToShow(longWin);
        EXPECT_LT(large - small, 60000) << "shaped " << large;
        // Title and subtitle stop at their lines, the last elided.
        const QList<ZdText *> texts = row->findChildren<ZdText *>();
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts[0]->height(), ZdRow::kTitleLines * 22);
        EXPECT_EQ(texts[1]->height(), ZdRow::kSubtitleLines * 18);
    }
}

TEST_F(LongContent, ATaskRowWithAHundredKilobyteTitleShapesWhatItsLinesHold) {
    TaskCard task;
    task.id = QStringLiteral("t1");
    task.status = TaskCard::todo;
    task.title = kWords;
    Window win({500, 300});
    auto *row = win.host(new TaskRow(task, false, false, false));
    const qint64 before = shapedCharacters();
    row->grab();
    const qint64 painted = shapedCharacters() - before;
    EXPECT_LT(painted, 30000);
    EXPECT_LT(row->height(), 400) << "three title lines and the facts";
}

TEST_F(LongContent, AnUnbrokenWordWrapsAnywhereAndOneLineElides) {
    Window win({300, 300});
    auto *word = win.host(new ZdText(QString(6000, QLatin1Char('x')), ts({}, 22, 15)));
    EXPECT_LE(word->minimumSizeHint().width(), 40) << "it never asks for the word's width";
    EXPECT_GT(word->heightForWidth(300), 22 * 10) << "it wraps inside the word";
    EXPECT_LE(word->width(), 300);

    Window one({300, 100});
    auto *line = new ZdText(kLong, ts({}, 22, 15));
    line->setWrap(false);
    one.host(line);
    EXPECT_LT(shapedToShow(one), 10000);
}

// A cut text offers itself in its tooltip, whole when it is any text a person
// wrote; a 100 KB one offers its start, so hovering it lays out no 100 KB line.
TEST_F(LongContent, ATooltipOffersALongTextsStartNotAllOfIt) {
    const QString typed = QStringLiteral("Check the north gate before the rain comes, then the south one");
    for (const QString &text : {typed, kWords}) {
        Window win({160, 100});
        auto *title = new ZdText(text, ts({}, 22, 15));
        title->setMaxLines(1);
        win.host(title);
        ASSERT_TRUE(title->elided());
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), title->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(title, &help);
        QLabel *tip = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible()) tip = qobject_cast<QLabel *>(w);
        ASSERT_NE(tip, nullptr);
        if (text == typed) {
            EXPECT_EQ(tip->text(), typed);
        } else {
            EXPECT_TRUE(tip->text().startsWith(text.left(500)));
            EXPECT_LT(tip->text().size(), 2000);
            EXPECT_TRUE(tip->text().endsWith(QChar(0x2026))) << "it says the text goes on";
        }
        QToolTip::hideText();
    }
}

// A running text of 100 KB (a description, a note) costs a few milliseconds a
// turn: it is broken a step at a time, its height guessed from the lines so far
// until all are known, then exact; the widths a layout asks are each broken
// once, however many passes ask again.
TEST_F(LongContent, AHundredKilobyteRunningTextIsBrokenAStepATurnAndOncePerWidth) {
    QScrollArea area;
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.setWidgetResizable(true);
    area.resize(400, 300);
    const qint64 before = shapedCharacters();
    auto *text = new ZdText(kWords, ts({}, 22, 15));
    area.setWidget(text);
    area.show();
    QCoreApplication::processEvents();
    EXPECT_LT(shapedCharacters() - before, 40000) << "the first layout broke it whole";
    const auto exact = [&] { return 22 * int(wrapLines(kWords, text->style(), text->width()).size()); };
    const auto height = [&] { return text->heightForWidth(text->width()); };
    const int width = text->width(), whole = exact();
    EXPECT_NEAR(height(), whole, whole / 10) << "the guess is near";
    ASSERT_TRUE(spinUntil([&] { return height() == whole; })) << height() << " for " << whole;
    EXPECT_EQ(text->lineRects().size() * 22, whole);

    // Passes at the same width, and a width asked before, break nothing again.
    const qint64 settled = shapedCharacters();
    text->updateGeometry();
    area.grab();
    EXPECT_EQ(height(), whole);
    EXPECT_EQ(shapedCharacters(), settled);
    area.resize(300, 300);
    ASSERT_TRUE(spinUntil([&] { return text->width() != width && height() == exact(); }));
    const qint64 back = shapedCharacters();
    area.resize(400, 300);
    ASSERT_TRUE(spinUntil([&] { return text->width() == width; }));
    area.grab();
    EXPECT_EQ(height(), whole);
    EXPECT_EQ(shapedCharacters(), back);
}

// A pane of several long texts (a description, its notes) breaks them a
// shared step a turn, not a step of each text in the same turn.
TEST_F(LongContent, SeveralHundredKilobyteTextsShareTheirStepATurn) {
    QScrollArea area;
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.setWidgetResizable(true);
    area.resize(400, 300);
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    std::vector<ZdText *> texts;
    for (int i = 0; i < 6; ++i) lay->addWidget(texts.emplace_back(new ZdText(kWords, ts({}, 22, 15))));
    area.setWidget(page);
    qint64 before = shapedCharacters(), most = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        most = qMax(most, shapedCharacters() - before);
        before = shapedCharacters();
    });
    turn.start();
    area.show();
    // What the test's own measure shapes is no text's.
    const qint64 mark = shapedCharacters();
    const int whole = 22 * int(wrapLines(kWords, texts.front()->style(), texts.front()->width()).size());
    before += shapedCharacters() - mark;
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(texts.begin(), texts.end(),
                           [&](ZdText *t) { return t->heightForWidth(t->width()) == whole; });
    }));
    EXPECT_LT(most, 3 * 8000 + 4000) << "a turn broke a step of every text";
}

// A 400 x 600 scroll area, offscreen, that shows `page`.
// A timer that fires once per turn of the event loop notes the most rows one turn made.
struct MadePerTurn {
    explicit MadePerTurn(const int &made) : made(made), before(made) {
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [this] {
            most = qMax(most, this->made - before);
            before = this->made;
        });
        turn.start();
    }
    const int &made;
    int before, most = 0;
    QTimer turn;
};

static void showScrolled(QScrollArea &area, QWidget *page) {
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.setWidgetResizable(true);
    area.resize(400, 600);
    area.setWidget(page);
    area.show();
}

TEST_F(LongContent, ALongListCardMakesItsRowsAsTheyComeNearTheView) {
    QScrollArea area;
    int made = 0;
    auto *card = new ListCard(RowMaker{5000, [&made](int i) {
                                           ++made;
                                           return new ZdRow(QStringLiteral("Row %1").arg(i));
                                       }});
    showScrolled(area, new Col(10, {card}));
    // Settled: the rows near the view are made, the others wait.
    ASSERT_TRUE(spinUntil([&] { return card->madeCount() >= 20; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(card->rowCount(), 5000);
    EXPECT_LT(card->madeCount(), 200);
    EXPECT_EQ(made, card->madeCount());
    // The scroll bar already spans the whole list.
    EXPECT_GT(area.verticalScrollBar()->maximum(), 5000 * 50);
    // Scrolled far down, the rows up to the view are made, in order, a slice
    // per turn (a jump to the end of thousands takes a while to fill in).
    ASSERT_TRUE(spinUntil(
        [&] {
            area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
            return card->madeCount() >= 600;
        },
        60000))
        << card->madeCount();
    EXPECT_EQ(made, card->madeCount());
    EXPECT_EQ(card->rowCount(), 5000);
    const QList<ZdRow *> rows = card->findChildren<ZdRow *>();
    for (int i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i]->text(), QStringLiteral("Row %1").arg(i));
}

// Jumped to the end (End on the scroll bar, the thumb dragged to the bottom),
// a long card makes every row up to the end in order, a few chunks per turn
// whatever the user does meanwhile (here: the window made narrower and wider
// again), and ends at the end with its last row in view.
TEST_F(LongContent, AJumpToTheEndOfALongListCardFillsItABoundedNumberOfRowsPerTurn) {
    QScrollArea area;
    int made = 0;
    auto *card = new ListCard(RowMaker{5000, [&made](int i) {
                                           ++made;
                                           // Some rows taller, so the height of the rows to come is a guess.
                                           RowOptions o;
                                           if (i % 7 == 0) o.subtitle = QStringLiteral("longer ").repeated(1 + i % 20);
                                           return new ZdRow(QStringLiteral("Row %1").arg(i), o);
                                       }});
    showScrolled(area, new Col(10, {card}));
    ASSERT_TRUE(spinUntil([&] { return card->madeCount() >= ListCard::kFirstRows; }));

    MadePerTurn perTurn(made);
    QScrollBar *bar = area.verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_TRUE(spinUntil([&] { return card->madeCount() >= 1500; }, 30000)) << card->madeCount();
    area.resize(300, 600);
    ASSERT_TRUE(spinUntil([&] { return card->madeCount() >= 3000; }, 30000)) << card->madeCount();
    area.resize(460, 600);
    ASSERT_TRUE(
        spinUntil([&] { return card->madeCount() == 5000 && !card->findChild<QWidget *>("zdRowsToCome"); }, 30000))
        << card->madeCount();
    const QList<ZdRow *> rows = card->findChildren<ZdRow *>();
    ZdRow *last = rows.last();
    const auto inView = [&](QWidget *row) {
        return row->isVisible() &&
               area.viewport()->rect().contains(QRect(row->mapTo(area.viewport(), QPoint()), row->size()));
    };
    ASSERT_TRUE(spinUntil([&] { return inView(last) && bar->value() == bar->maximum(); }))
        << bar->value() << " of " << bar->maximum();
    perTurn.turn.stop();
    EXPECT_LE(perTurn.most, ListCard::kRowsPerTurn);
    EXPECT_EQ(made, 5000);
    ASSERT_EQ(rows.size(), 5000);
    for (int i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i]->text(), QStringLiteral("Row %1").arg(i));
    EXPECT_EQ(card->dividerCount(), 4999);

    // Back to the top: the first row shows, nothing is made again.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_TRUE(spinUntil([&] { return inView(rows.first()); }));
    EXPECT_EQ(made, 5000);
}

// Tab goes from row to row, across the chunks the rows are laid out in, and a
// refresh with the same rows keeps them, the order and the scroll place.
TEST_F(LongContent, ALongListCardKeepsTabOrderAndItsRowsThroughARefresh) {
    QScrollArea area;
    QList<QWidget *> kept;
    const auto maker = [&kept] {
        return RowMaker{300, [&kept](int i) -> QWidget * {
                            while (kept.size() <= i)
                                kept << new ZdRow(QStringLiteral("Row %1").arg(kept.size()),
                                                  RowOptions{.onTap = [] {}});
                            return kept[i];
                        }};
    };
    auto *card = new ListCard(maker());
    showScrolled(area, new Col(10, {card}));
    QScrollBar *bar = area.verticalScrollBar();
    ASSERT_TRUE(spinUntil([&] {
        bar->setValue(bar->maximum());
        return card->madeCount() == 300;
    }));
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();

    const auto tabOrder = [&] {
        QList<QWidget *> order{kept.first()};
        for (QWidget *w = kept.first()->nextInFocusChain(); w != kept.first() && order.size() < 300;
             w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible()) order << w;
        return order;
    };
    EXPECT_EQ(tabOrder(), kept);

    // The same rows again; then one new in the place of row 30 and row 100 moved first.
    const auto inOrder = [&](const QList<QWidget *> &rows) {
        for (int i = 1; i < rows.size(); ++i)
            if (rows[i]->mapTo(card, QPoint()).y() <= rows[i - 1]->mapTo(card, QPoint()).y()) return false;
        return true;
    };
    card->setRows(maker());
    QCoreApplication::processEvents();
    EXPECT_EQ(card->madeCount(), 300);
    EXPECT_EQ(bar->value(), place);
    EXPECT_TRUE(inOrder(kept));
    EXPECT_EQ(tabOrder(), kept);

    QList<QWidget *> next = kept;
    auto *fresh = new ZdRow(QStringLiteral("New"), RowOptions{.onTap = [] {}});
    next[30] = fresh;
    next.move(100, 0);
    card->setRows(next);
    EXPECT_TRUE(spinUntil([&] { return inOrder(next); }));
    EXPECT_EQ(card->madeCount(), 300);
    EXPECT_EQ(bar->value(), place);
    for (QWidget *r : next) ASSERT_TRUE(r->isVisible());
    delete kept[30]; // left out: the caller's to delete
    QCoreApplication::processEvents();
}

// A long table makes its rows as a long list card does: the first ones at
// once, the rest near the view, a bounded chunk per turn. Jumped to the end it
// makes the rows there first and stays there, the rows it passed standing as
// room; scrolled back up through that room, the rows made above do not move
// what the view shows. A cell that grows moves only the rows after it; rows
// handed over whole and never made go with it.
TEST_F(LongContent, ALongTableMakesItsRowsNearTheViewAndFillsToTheEndInBoundedTurns) {
    QScrollArea area;
    int made = 0;
    QList<QPointer<ZdText>> firsts;
    auto *table = new ZdTable({TCol{QStringLiteral("Name"), 220}, TCol{QStringLiteral("Note"), std::nullopt}},
                              TableRows(5000,
                                        [&](int i) {
                                            ++made;
                                            ZdText *name = cellText(QStringLiteral("Row %1").arg(i));
                                            firsts << name;
                                            // Some rows taller, so the height of the rows to come is a guess.
                                            QWidget *note =
                                                i % 7 ? static_cast<QWidget *>(cellText(QStringLiteral("note")))
                                                      : cellTwo(QStringLiteral("note"), QStringLiteral("second line"));
                                            return TRow{{}, {name, note}, {}, false, 48, {}};
                                        }),
                              200);
    showScrolled(area, new Col(10, {table}));
    ASSERT_TRUE(spinUntil([&] { return table->madeCount() >= ListCard::kFirstRows; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(table->rowCount(), 5000);
    EXPECT_LT(table->madeCount(), 200);
    EXPECT_EQ(made, table->madeCount());
    QScrollBar *bar = area.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 5000 * 40); // the rows to come already have their room

    const auto top = [&](int i) { return table->rowWidget(i)->mapTo(table->card(), QPoint()).y(); };
    // A grown cell moves the rows after it, and only those.
    const int below = top(11), above = top(9);
    firsts[10]->setText(QStringLiteral("Row 10\nwith\nmore\nlines"));
    firsts[10]->setWrap(true);
    ASSERT_TRUE(spinUntil([&] { return top(11) > below; }));
    EXPECT_EQ(top(9), above);
    EXPECT_EQ(top(11), top(10) + table->rowWidget(10)->height() + 1);

    MadePerTurn perTurn(made);
    const int madeBefore = table->madeCount();
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    const auto inView = [&](QWidget *row) {
        return row && row->isVisible() &&
               area.viewport()->rect().contains(QRect(row->mapTo(area.viewport(), QPoint()), row->size()));
    };
    ASSERT_TRUE(spinUntil([&] { return inView(table->rowWidget(4999)) && bar->value() == bar->maximum(); }))
        << bar->value() << " of " << bar->maximum() << ", " << table->madeCount() << " made";
    perTurn.turn.stop();
    EXPECT_LE(perTurn.most, ListCard::kRowsPerTurn);
    EXPECT_LT(table->madeCount() - madeBefore, 3 * ListCard::kRowsPerTurn);
    EXPECT_EQ(table->rowWidget(2500), nullptr);
    int firstAtEnd = 4999;
    while (table->rowWidget(firstAtEnd - 1)) --firstAtEnd;
    for (int i = firstAtEnd + 1; i < 5000; ++i)
        ASSERT_EQ(top(i), top(i - 1) + table->rowWidget(i - 1)->height() + 1) << i;

    // Back up through the room, a wheel step at a time: a row in view moves by
    // the step alone, while the rows above it are made.
    const auto settle = [] {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    };
    const auto rowInView = [&] {
        for (int i = firstAtEnd - 400; i < 5000; ++i)
            if (inView(table->rowWidget(i))) return i;
        return -1;
    };
    const int madeAtEnd = table->madeCount();
    for (int step = 0; step < 60; ++step) {
        const int row = rowInView();
        ASSERT_GE(row, 0) << step;
        const int y = table->rowWidget(row)->mapTo(area.viewport(), QPoint()).y();
        bar->setValue(bar->value() - 120);
        settle();
        ASSERT_EQ(table->rowWidget(row)->mapTo(area.viewport(), QPoint()).y(), y + 120)
            << "row " << row << ", step " << step;
    }
    EXPECT_GT(table->madeCount(), madeAtEnd);
    // Each row made where it stands holds its own cells.
    for (int i = 0; i < 5000; ++i)
        if (QWidget *row = table->rowWidget(i)) {
            ASSERT_EQ(row->findChildren<ZdText *>().value(0)->text().section(u'\n', 0, 0),
                      QStringLiteral("Row %1").arg(i));
        }

    // Rows handed over whole: the ones never made are deleted with the table.
    QList<TRow> rows;
    QList<QPointer<ZdText>> cells;
    for (int i = 0; i < 3000; ++i) {
        cells << cellText(QStringLiteral("Given %1").arg(i));
        rows << TRow{{}, {cells.last()}, {}, false, 48, {}};
    }
    table->setRows(rows);
    bar->setValue(0);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(table->rowCount(), 3000);
    EXPECT_LT(table->madeCount(), 3000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firsts.last().isNull()); // the old rows went
    ASSERT_FALSE(cells.last().isNull());
    delete area.takeWidget();
    EXPECT_TRUE(cells.last().isNull());
    EXPECT_TRUE(cells.first().isNull());

    // A short table shown first and given a long list later fills as it is scrolled too.
    QScrollArea second;
    auto *grown = new ZdTable({TCol{QStringLiteral("Name"), std::nullopt}},
                              QList<TRow>{TRow{{}, {cellText("a")}, {}, false, 48, {}}});
    showScrolled(second, new Col(10, {grown}));
    QCoreApplication::processEvents();
    grown->setRows(TableRows(
        3000, [](int i) { return TRow{{}, {cellText(QStringLiteral("Later %1").arg(i))}, {}, false, 48, {}}; }));
    ASSERT_TRUE(spinUntil(
        [&] {
            second.verticalScrollBar()->setValue(second.verticalScrollBar()->maximum());
            return grown->rowWidget(2999) != nullptr;
        },
        60000))
        << grown->madeCount();
}
