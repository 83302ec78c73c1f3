// zandrel-kit-gallery: shows every kit component in the light and the dark
// theme side by side; with --save DIR it writes one PNG per theme and exits.
#include "gallery_page.h"

#include "ui/scaffold/fonts.h"
#include "ui/kit/plain_text_guard.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QImage>
#include <QHBoxLayout>
#include <QScrollArea>

// Sets up the fonts, the text guard and the theme once, then takes one of two paths. With --save
// it writes the page images and returns without opening a window, giving exit code 1 if
// saveGallery reports failure. Otherwise it puts both themes' pages into one scrollable window and
// runs the event loop.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("zandrel-kit-gallery");
    QCommandLineParser parser;
    parser.setApplicationDescription("Every component of the Zandrel kit, light and dark.");
    parser.addHelpOption();
    QCommandLineOption save("save", "Write gallery-light.png and gallery-dark.png into DIR and exit.", "DIR");
    parser.addOption(save);
    QCommandLineOption slices("slices", "With --save, also write 800 px slices of each page.");
    parser.addOption(slices);
    // Handles --help and unknown options itself by ending the process, so the code below sees only
    // valid arguments.
    parser.process(app);

    if (!loadFonts()) qWarning("Some fonts did not load; the fallbacks apply");
    installPlainTextGuard();
    applyZdTheme(false);

    if (parser.isSet(save)) {
        if (!saveGallery(parser.value(save))) return 1;
        // Looked at only inside the --save branch; --slices alone still opens the window.
        if (parser.isSet(slices)) {
            // Slices of 800 px, for looking at details at full size.
            for (bool dark : {false, true}) {
                const QImage image = renderGallery(dark);
                // The last slice is cut to what remains: a height of 2000 gives slices 0, 1 and 2
                // of 800, 800 and 400 px.
                for (int y = 0, i = 0; y < image.height(); y += 800, ++i)
                    image.copy(0, y, image.width(), qMin(800, image.height() - y))
                        .save(QDir(parser.value(save))
                                  .filePath(QString("slice-%1-%2.png").arg(dark ? "dark" : "light").arg(i)));
            }
        }
        return 0;
    }

    QScrollArea scroll;
    auto *both = new QWidget;
    auto *row = new QHBoxLayout(both);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (bool dark : {false, true}) {
        QWidget *page = buildGalleryPage(dark);
        page->setFixedWidth(640);
        // Top alignment keeps a shorter page at its own height beside a taller one.
        row->addWidget(page, 0, Qt::AlignTop);
    }
    // The scroll area takes ownership of the container, and with it both pages.
    scroll.setWidget(both);
    scroll.setWidgetResizable(true);
    scroll.resize(1300, 900);
    scroll.setWindowTitle("Zandrel kit gallery");
    scroll.show();
    return app.exec();
}
