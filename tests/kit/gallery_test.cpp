/*
 * Renders the kit gallery once in the light and once in the dark theme, checks the image's size
 * and the colour of one page pixel, and leaves each picture as a PNG among the test output.
 */
#include "gallery_page.h"
#include "kit_fixture.h"
#include "test_support.h"

#include <QFileInfo>

using Gallery = KitTest;

TEST_F(Gallery, RendersBothThemesToPngs) {
    for (bool dark : {false, true}) {
        const QImage image = renderGallery(dark);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), 640);
        EXPECT_GT(image.height(), 1000);
        const QString file = testing_support::outputPath(dark ? "kit-gallery-dark.png" : "kit-gallery-light.png");
        EXPECT_TRUE(image.save(file));
        EXPECT_GT(QFileInfo(file).size(), 0);
        // The page background is the theme's page colour.
        EXPECT_EQ(image.pixelColor(2, 2).rgb(), (dark ? ZdColors::dark() : ZdColors::light()).page.rgb());
    }
}
