// Every open presentation follows the window: a resize within its class and
// across the phone/wide line lays each out again, inside the window, by the
// rule of its form (which stays the one it opened in).
#include "test_support.h"
#include "ui/kit/kit.h"
#include "ui/prompts/sheets.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"
#include "ui/scaffold/screen_scope.h"
#include "ui/search/search.h"
#include "ui/search/search_panel.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Opens a dialog, a slide-over, a prompt, a search panel and a toast over one window, then resizes
// it and checks each one's place against the window's new size. A second test does the same for a
// prompt opened as a bottom sheet in a narrow window. After each resize the event queue is run
// several times, because handling one event can post others, such as a layout for a nested widget.
// Only then are the rects read, all in window coordinates.
void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// A screen's content of a given height.
QWidget *content(int height) {
    auto *w = new QWidget;
    w->setMinimumHeight(height);
    return w;
}

// The presentations have different parents; measured from the window, their rects can be compared
// with its size and with each other.
QRect inWindow(const QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

TEST(FollowWindow, EveryOpenPresentationIsLaidOutAgainOnEachResize) {
    loadFonts();
    QWidget window;
    // Set before anything opens, so that no running movement is caught halfway when the rects are
    // read.
    presentations::setDurationScale(&window, 0);
    auto *lay = new QVBoxLayout(&window);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *host = new QWidget; // where the router view puts its layers
    lay->addWidget(host);
    window.resize(1280, 800);
    window.show();
    settle();

    auto *dialogScope = new PaneScope(PaneKind::dialog);
    dialogScope->setContent(content(300));
    auto *dialog = new DialogPage(dialogScope, 560, host);
    dialog->show();
    auto *slideScope = new PaneScope(PaneKind::slide);
    slideScope->setContent(content(200));
    auto *slide = new SlideOverPage(slideScope, {}, host);
    slide->show();
    // confirm() returns while the prompt is still open; the answer stays in asked until the prompt
    // is dismissed at the end of the test.
    auto asked = confirm(host, QStringLiteral("Delete"), QStringLiteral("Delete it?"));
    settle();
    ASSERT_EQ(Sheet::open(&window).size(), 1);
    Sheet *sheet = Sheet::open(&window).last();
    ASSERT_TRUE(sheet->wide());
    SearchPanel *search = SearchPanel::open(&window, SearchServices{}, true);
    ASSERT_NE(search, nullptr);
    toast(host, QStringLiteral("Saved"));
    settle();
    ASSERT_NE(SnackBar::current(host), nullptr);

    // The widths go down past the phone/wide line, up to just below 900 and back to the first
    // size, so a layout that only follows shrinking fails too.
    for (const QSize size : {QSize(1280, 800), QSize(1000, 700), QSize(800, 600), QSize(899, 800), QSize(1280, 800)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window.resize(size);
        settle();
        const QRect all(QPoint(0, 0), size);
        const int w = size.width(), h = size.height();

        const QRect box = inWindow(dialog->box());
        EXPECT_TRUE(all.contains(box));
        EXPECT_EQ(box.width(), qMin(560, w - 32));
        // QRect::center() rounds to whole pixels: a box of 560 in 1280 runs from 360 to 919 and
        // has its centre at 639, not 640. Hence the tolerance of 1.
        EXPECT_NEAR(box.center().x(), w / 2, 1) << "centred";

        const QRect panel = inWindow(slide->panel());
        EXPECT_EQ(panel, QRect(w - SlideOverPage::panelWidth(w), 0, SlideOverPage::panelWidth(w), h));

        const QRect face = inWindow(sheet->face());
        EXPECT_TRUE(all.contains(face)) << "the prompt stays inside the window";
        EXPECT_EQ(face.width(), qMin(480, w - 64));
        EXPECT_NEAR(face.center().x(), w / 2, 1);
        EXPECT_NEAR(face.center().y(), h / 2, 1);

        const QRect card = QRect(search->mapTo(&window, search->cardRect().topLeft()), search->cardRect().size());
        EXPECT_TRUE(all.contains(card));
        // right() is the last pixel inside, so a margin of 32 at width 1280 puts it at 1247.
        EXPECT_EQ(card.right(), w - 32 - 1);

        const QRect snack = inWindow(SnackBar::current(host));
        EXPECT_TRUE(all.contains(snack));
        EXPECT_NEAR(snack.center().x(), w / 2, 1);
        EXPECT_GT(snack.bottom(), h - 40);
    }
    // The prompt alone over the window gone narrow, to be looked at.
    search->close();
    dialog->hide();
    slide->hide();
    window.resize(800, 600);
    for (const bool dark : {false, true}) {
        applyZdTheme(dark);
        settle();
        EXPECT_TRUE(window.grab().save(
            testing_support::outputPath(QStringLiteral("prompt_after_resize_%1.png").arg(dark ? "dark" : "light"))));
    }
    applyZdTheme(false);

    // Dismissing without a choice counts as "no", so the awaited answer is false. It also ends the
    // pending question before the window goes.
    sheet->dismiss();
    EXPECT_FALSE(testing_support::await(std::move(asked)));
}

// A prompt that opened as a bottom sheet stays one, at the bottom of a window grown wide.
TEST(FollowWindow, APhoneSheetStaysAtTheBottomOfTheWindow) {
    QWidget window;
    window.resize(600, 800);
    window.show();
    settle();
    auto asked = confirm(&window, QStringLiteral("Delete"), QStringLiteral("Delete it?"));
    settle();
    Sheet *sheet = Sheet::open(&window).last();
    ASSERT_FALSE(sheet->wide());
    for (const QSize size : {QSize(1280, 800), QSize(700, 500), QSize(600, 800)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window.resize(size);
        settle();
        const QRect face = inWindow(sheet->face());
        EXPECT_EQ(face.bottom(), size.height() - 1);
        // The sheet fills the window up to 640: it is 600 wide in a window of 600, and 640 in
        // windows of 700 and 1280.
        EXPECT_EQ(face.width(), qMin(640, size.width()));
        EXPECT_NEAR(face.center().x(), size.width() / 2, 1);
    }
    sheet->dismiss();
    EXPECT_FALSE(testing_support::await(std::move(asked)));
}

} // namespace
