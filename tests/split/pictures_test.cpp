// A sample split view with a table, light and dark, written to PNGs for
// people to look at.
#include "sample_split.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

QImage render(bool dark, bool withOpen, QSize size) {
    QWidget win;
    setThemeScope(&win, dark);
    auto *lay = new QVBoxLayout(&win);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *sample = new SampleSplit(sampleItems());
    lay->addWidget(sample);
    win.resize(size);
    win.show();
    settle();
    if (withOpen) sample->opener->open("/quotation/1");
    settle();
    return win.grab().toImage();
}

TEST(Pictures, SplitViewWithATable) {
    struct Shot {
        const char *name;
        bool open;
        QSize size;
    };
    // 960 wide leaves the list side narrower than the table: it scrolls sideways.
    const Shot shots[] = {{"open", true, {1280, 760}}, {"nothing", false, {1280, 760}}, {"narrow", true, {960, 760}}};
    for (const Shot &s : shots) {
        for (bool dark : {false, true}) {
            const QImage img = render(dark, s.open, s.size);
            ASSERT_FALSE(img.isNull());
            const QString name = QString("split-%1-%2.png").arg(s.name, dark ? "dark" : "light");
            EXPECT_TRUE(img.save(testing_support::outputPath(name))) << name.toStdString();
        }
    }
}

} // namespace
