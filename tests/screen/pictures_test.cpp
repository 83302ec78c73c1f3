// Renders one sample screen in each of its five presentations, light and
// dark, to PNGs under the test output folder, for people to look at.
#include "sample_screen.h"
#include "test_support.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/screen.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// Builds a window for one form, grabs it and lets it go on return. The image is a copy, so it
// outlives the widgets.
QImage render(const char *form, bool dark) {
    QWidget win;
    setThemeScope(&win, dark);
    auto *lay = new QVBoxLayout(&win);
    lay->setContentsMargins(0, 0, 0, 0);
    SampleScreen s = makeSampleScreen(true, true, 4);
    s.field->setText("Check the north gate");
    const QString f = QString::fromLatin1(form);
    // Wide, slide and dialog keep this size; phone and pane set their own.
    QSize size(1100, 720);
    if (f == "phone") {
        size = {420, 760};
        lay->addWidget(s.screen);
    } else if (f == "wide") {
        lay->addWidget(s.screen);
    } else if (f == "pane") {
        auto *scope = new PaneScope(PaneKind::pane);
        scope->setContent(s.screen);
        size = {560, 720};
        lay->addWidget(scope);
    } else {
        // Slide-over and dialog: a layer over an empty page.
        auto *page = new QWidget;
        page->setAutoFillBackground(true);
        lay->addWidget(page);
        auto *scope = new PaneScope(f == "slide" ? PaneKind::slide : PaneKind::dialog);
        scope->setContent(s.screen);
        win.resize(size);
        // The window is shown and settled before the layer is made, so the layer is built against
        // its real size.
        win.show();
        settle();
        // The two page types don't convert to each other, so the conditional needs both sides cast
        // to their common base.
        PageLayer *layer = f == "slide" ? static_cast<PageLayer *>(new SlideOverPage(scope, {}, &win))
                                        : static_cast<PageLayer *>(new DialogPage(scope, 560, &win));
        layer->show();
        settle();
        // Returns here because the window already has its size and is shown; the lines after the
        // branches serve the other forms.
        return win.grab().toImage();
    }
    win.resize(size);
    win.show();
    settle();
    return win.grab().toImage();
}

// Five forms in two themes give ten files, such as screen-slide-dark.png. The test checks that
// each is rendered and saved, not how it looks.
TEST(Pictures, FivePresentationsLightAndDark) {
    for (const char *form : {"phone", "wide", "pane", "slide", "dialog"}) {
        for (bool dark : {false, true}) {
            const QImage img = render(form, dark);
            ASSERT_FALSE(img.isNull());
            const QString name = QString("screen-%1-%2.png").arg(form, dark ? "dark" : "light");
            EXPECT_TRUE(img.save(testing_support::outputPath(name))) << name.toStdString();
        }
    }
}

} // namespace
