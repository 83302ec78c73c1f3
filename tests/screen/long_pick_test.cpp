// Picking one of many (the company chooser): the list scrolls under its title,
// every row keeps the kit row's height, and thousands of choices open at once
// because only the rows in view are built.
#include "test_support.h"
#include "ui/kit/choice_list.h"
#include "ui/kit/kit.h"
#include "ui/prompts/sheets.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// Maps to window coordinates, so that widgets with different parents, such as the title and the
// list, can be compared directly.
QRect inWindow(const QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

TEST(LongPick, ScrollsAndKeepsEveryRowsHeight) {
    loadFonts();
    // Three choices fit without scrolling, twenty need it, and five thousand would be slow if each
    // had its own widget.
    for (const int n : {3, 20, 5000})
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            SCOPED_TRACE(testing::Message() << n << " choices at " << size.width() << "x" << size.height());
            QWidget window;
            // With no animation time the sheet stands at its final place once events have run, so
            // geometry can be read at once.
            presentations::setDurationScale(&window, 0);
            window.resize(size);
            window.show();
            settle();
            QList<Choice<int>> choices;
            for (int i = 0; i < n; ++i) {
                // The value equals the index, so the answer to the prompt also tells which row was
                // clicked.
                Choice<int> c{i, QStringLiteral("Company %1 with a rather long name for one line").arg(i), {}, nullptr};
                if (i % 3 == 0) c.subtitle = QStringLiteral("You own it");
                choices.append(c);
            }
            QElapsedTimer clock;
            clock.start();
            // Returns while the sheet is still open; the answer is collected at the end. The last
            // choice is preselected, so the list has to open scrolled to its far end.
            auto picking = pickOne<int>(&window, choices, QStringLiteral("Which company?"), n - 1);
            settle();
            const qint64 openMs = clock.elapsed();
            ASSERT_EQ(Sheet::open(&window).size(), 1);
            Sheet *sheet = Sheet::open(&window).last();
            auto *list = sheet->findChild<ChoiceList *>();
            ASSERT_NE(list, nullptr);
            const QRect all(QPoint(0, 0), size);
            EXPECT_TRUE(all.contains(inWindow(sheet->face())));
            // The face may take three quarters of the window: 633 of 844, or 600 of 800. The extra
            // 1 allows for rounding.
            EXPECT_LE(sheet->face()->height(), int(size.height() * 0.75) + 1);

            // The title keeps its line above the list.
            ZdText *title = nullptr;
            for (ZdText *t : sheet->findChildren<ZdText *>())
                if (t->text() == QLatin1String("Which company?")) title = t;
            ASSERT_NE(title, nullptr);
            EXPECT_GE(title->height(), title->heightForWidth(title->width()));
            EXPECT_LE(inWindow(title).bottom(), inWindow(list).top());

            // A failed ASSERT in here leaves just this lambda, and the test goes on after the
            // call.
            auto checkRows = [&] {
                const QList<ZdRow *> rows = list->rowsInView();
                ASSERT_FALSE(rows.isEmpty());
                for (int i = 0; i < rows.size(); ++i) {
                    EXPECT_EQ(rows[i]->height(), rows[i]->showsSubtitle() ? 64 : 56);
                    // bottom() is the last pixel inside a rectangle, so a row at y 0 with height
                    // 64 ends at 63 and the next starts at 64.
                    if (i > 0) {
                        EXPECT_EQ(rows[i]->y(), rows[i - 1]->geometry().bottom() + 1) << "rows touch, never overlap";
                    }
                }
                // Only what is in view exists (rows scrolled away are on their way out).
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // processEvents leaves deferred deletions waiting, so they are sent by hand first;
                // otherwise rows already given up would still be counted.
                EXPECT_LE(sheet->findChildren<ZdRow *>().size(), rows.size());
                // 56 is the lowest row height. A viewport of 500 holds 8 whole rows, and 2 more
                // allow for rows cut off at the top and bottom edges.
                EXPECT_LE(rows.size(), list->viewport()->height() / 56 + 2);
            };
            checkRows();
            const bool scrolls = list->contentHeight() > list->viewport()->height();
            // Three rows need 64 + 56 + 56 = 176 and fit. Twenty need 7 × 64 + 13 × 56 = 1176,
            // more than either sheet can show.
            EXPECT_EQ(scrolls, n > 3);
            EXPECT_EQ(list->verticalScrollBar()->isVisible(), scrolls);
            // The chosen one is shown, with its tick.
            ASSERT_NE(list->rowWidget(n - 1), nullptr);
            EXPECT_TRUE(list->viewport()->rect().contains(list->rowWidget(n - 1)->geometry()));
            EXPECT_NE(list->rowWidget(n - 1)->findChild<ZdIcon *>(), nullptr);

            if (n == 20)
                for (const bool dark : {false, true}) {
                    applyZdTheme(dark);
                    settle();
                    const QString file = QStringLiteral("pick_many_companies_%1_%2.png")
                                             .arg(size.width() >= 900 ? "wide" : "phone", dark ? "dark" : "light");
                    EXPECT_TRUE(window.grab().save(testing_support::outputPath(file)));
                }
            // Runs for every count, so the next pass starts light even after the dark picture.
            applyZdTheme(false);

            // Scrolled back to the top, a row there answers the prompt.
            list->verticalScrollBar()->setValue(0);
            settle();
            checkRows();
            ASSERT_NE(list->rowWidget(1), nullptr);
            // At the top, the last row must be gone when the list scrolls, while with three
            // choices it is still in view.
            EXPECT_EQ(list->rowWidget(n - 1) == nullptr, scrolls);
            list->rowWidget(1)->click();
            EXPECT_EQ(testing_support::await(std::move(picking)), std::optional<int>(1));
            // The time is printed for information and has no limit, so a slow machine can't fail
            // the test. It includes the event passes after opening.
            if (n == 5000) std::printf("[ opened %d choices in %lld ms ]\n", n, static_cast<long long>(openMs));
        }
}

} // namespace
