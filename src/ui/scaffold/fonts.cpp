/*
 * Registers the embedded text and icon fonts with Qt's font database and builds the QFont objects
 * and icon characters that go with them. loadFonts needs a QGuiApplication to exist; until it has
 * run, the family lists can only resolve to fonts the system has. An icon takes two calls:
 * iconGlyph turns a name into a character, and iconFont gives the font that character must be
 * drawn in. fontsGeneration stands apart from these and counts changes of the font database, so
 * that a caller can tell when something measured earlier is out of date.
 */
#include "ui/scaffold/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QResource>

// Stays at global scope because Q_INIT_RESOURCE declares an outside function and does not work
// inside a namespace.
static void initFontResources() { Q_INIT_RESOURCE(zandrel_fonts); }

namespace {

// Material Icons codepoints of the icons in use. Codepoints (not ligature
// shaping) so that a missing font shows boxes rather than words.
const QHash<QString, char16_t> &icons() {
    // Each value is a single UTF-16 unit, which iconGlyph relies on: a codepoint above 0xffff
    // would not fit here.
    static const QHash<QString, char16_t> map = {
        {"account_balance_wallet", 0xe850},
        {"add", 0xe145},
        {"approval", 0xe982},
        {"arrow_back", 0xe5c4},
        {"assignment", 0xe85d},
        {"attach_file", 0xe226},
        {"bar_chart", 0xe26b},
        {"block", 0xe14b},
        {"build", 0xe869},
        {"business", 0xe0af},
        {"calendar_today", 0xe935},
        {"chat_bubble_outline", 0xe0cb},
        {"check", 0xe5ca},
        {"check_circle", 0xe86c},
        {"checklist", 0xe6b1},
        {"chevron_left", 0xe5cb},
        {"chevron_right", 0xe5cc},
        {"close", 0xe5cd},
        {"content_copy", 0xe14d},
        {"currency_rupee", 0xeaf7},
        {"delete", 0xe872},
        {"delete_outline", 0xe92e},
        {"description", 0xe873},
        {"dns", 0xe875},
        {"do_not_disturb_on", 0xe644},
        {"done_all", 0xe877},
        {"edit", 0xe3c9},
        {"error_outline", 0xe001},
        {"event", 0xe878},
        {"event_note", 0xe616},
        {"expand_less", 0xe5ce},
        {"expand_more", 0xe5cf},
        {"file_download", 0xe2c4},
        {"folder", 0xe2c7},
        {"folder_open", 0xe2c8},
        {"format_list_bulleted", 0xe241},
        {"group", 0xe7ef},
        {"history", 0xe889},
        {"home", 0xe88a},
        {"hourglass_empty", 0xe88b},
        {"image", 0xe3f4},
        {"inbox", 0xe156},
        {"info_outline", 0xe88f},
        {"insert_drive_file", 0xe24d},
        {"label", 0xe892},
        {"local_shipping", 0xe558},
        {"logout", 0xe9ba},
        {"mail_outline", 0xe0e1},
        {"menu", 0xe5d2},
        {"more_horiz", 0xe5d3},
        {"more_vert", 0xe5d4},
        {"notes", 0xe26c},
        {"notifications_none", 0xe7f5},
        {"pause", 0xe034},
        {"pause_circle_outline", 0xe036},
        {"pending", 0xef64}, // three dots in a ring: a kind, not a menu
        {"people_outline", 0xe7fc},
        {"person_add", 0xe7fe},
        {"person_outline", 0xe7ff},
        {"person_remove", 0xef66},
        {"photo_camera", 0xe412},
        {"place", 0xe55f},
        {"play_arrow", 0xe037},
        {"priority_high", 0xe645},
        {"radio_button_unchecked", 0xe836},
        {"receipt", 0xe8b0},
        {"refresh", 0xe5d5},
        {"remove", 0xe15b},
        {"replay", 0xe042},
        {"schedule", 0xe8b5},
        {"search", 0xe8b6},
        {"send", 0xe163},
        {"settings", 0xe8b8},
        {"shopping_cart", 0xe8cc},
        {"store", 0xe8d1},
        {"swap_horiz", 0xe8d4},
        {"sync", 0xe627},
        {"sync_problem", 0xe629},
        {"system_update", 0xe62a},
        {"task_alt", 0xe2e6},
        {"undo", 0xe166},
        {"vpn_key", 0xe0da},
        {"warning_amber", 0xf083},
        {"wifi_off", 0xe648},
        {"work", 0xe8f9},
        {"work_outline", 0xe943},
    };
    return map;
}

bool g_loaded = false;

} // namespace

// Only the first call does the work. Later calls return the remembered result, so a failed load is
// not tried again.
bool loadFonts() {
    static bool done = false;
    if (done) return g_loaded;
    done = true;
    initFontResources();
    // One failed font turns the result false, but the loop goes on and still registers the rest.
    bool all = true;
    // The build unpacks the WOFF2 files to TrueType when it can (src/CMakeLists.txt).
    for (const char *name : {"IBMPlexSans-Regular", "IBMPlexSans-Medium", "IBMPlexSans-SemiBold", "IBMPlexMono-Medium",
                             "MaterialIcons-Regular"}) {
        const QString base = QStringLiteral(":/fonts/") + QLatin1String(name);
        // The .woff2 path is taken without a check; if that file is absent too, registering it
        // fails below and the result becomes false.
        const QString file = QFile::exists(base + QStringLiteral(".ttf")) ? base + QStringLiteral(".ttf")
                                                                          : base + QStringLiteral(".woff2");
        // Read in place: the font database keeps the bytes it is given, and a
        // file read would copy the embedded font to the heap for good.
        const QResource embedded(file);
        // fromRawData makes no copy, which is sound only because resource data compiled into the
        // program outlives the font database. Compressed data is not a usable font as it lies, so
        // it yields empty bytes here.
        const QByteArray bytes =
            embedded.isValid() && embedded.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(embedded.data()), qsizetype(embedded.size()))
                : QByteArray();
        // Empty bytes mean the resource was missing or compressed; loading by path lets Qt unpack
        // it. Both calls return -1 on failure.
        const int id = bytes.isEmpty() ? QFontDatabase::addApplicationFont(file)
                                       : QFontDatabase::addApplicationFontFromData(bytes);
        if (id < 0) all = false;
    }
    g_loaded = all;
    return all;
}

namespace {
int g_fontsGeneration = 0;
} // namespace

// The first call connects the counter, so changes before it are not counted. It must come after
// the application object is created: the connection is tried once, and without an application the
// count stays 0.
int fontsGeneration() {
    static const bool watching = [] {
        if (QGuiApplication *app = qGuiApp)
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { ++g_fontsGeneration; });
        return true;
    }();
    (void)watching;
    return g_fontsGeneration;
}

const QStringList &sansFamilies() {
    static const QStringList f = {"IBM Plex Sans", "Segoe UI", "Roboto", "sans-serif"};
    return f;
}

const QStringList &monoFamilies() {
    static const QStringList f = {"IBM Plex Mono", "Consolas", "Roboto Mono", "monospace"};
    return f;
}

QFont zdFont(qreal pixelSize, int weight) {
    QFont f;
    f.setFamilies(sansFamilies());
    // Qt rejects pixel sizes of zero or less, hence the floor: 14.4 gives 14, and 0.3 rounds to 0
    // and becomes 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(QFont::Weight(qBound(100, weight, 900)));
    return f;
}

QFont zdMonoFont(qreal pixelSize, int weight) {
    QFont f;
    f.setFamilies(monoFamilies());
    // Steers Qt towards a fixed-width font when none of the listed families is installed.
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(QFont::Weight(qBound(100, weight, 900)));
    return f;
}

// The name the build gives the embedded icon font (ICON_FONT_FAMILY in src/CMakeLists.txt).
QString iconFamily() { return QStringLiteral("Zandrel Icons"); }

QFont iconFont(qreal pixelSize) {
    QFont f(iconFamily());
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    // Without this Qt would look for a missing glyph in other fonts and might draw an unrelated
    // symbol.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

// An unknown name gives an empty string, so nothing is drawn for it.
QString iconGlyph(const QString &name) {
    const auto it = icons().constFind(name);
    return it == icons().constEnd() ? QString() : QString(QChar(*it));
}

QStringList iconNames() {
    QStringList names = icons().keys();
    // QHash keeps no fixed key order, so sorting makes the list the same on each run.
    names.sort();
    return names;
}
