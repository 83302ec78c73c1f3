/*
 * Draws the widgets of the kit in sample states on one long page and saves that page as a light
 * and a dark PNG. buildGalleryPage stacks titled sections in a column, with samples fixed in the
 * code. renderGallery lays such a page out at a given width without putting it on the screen,
 * finds the height it needs and grabs it. saveGallery does this once for each theme. As widgets
 * are made, a QApplication has to exist before any of it is called.
 */
#include "gallery_page.h"

#include "core/api_error.h"
#include "core/format.h"
#include "ui/scaffold/fonts.h"
#include "ui/kit/kit.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QWidget *section(const QString &title, const QList<QWidget *> &children) {
    QList<QWidget *> all{new SectionTitle(title)};
    all += children;
    return new Col(12, all);
}

// The layout makes the items children of the new widget, so they are deleted with it. The stretch
// at the end takes the spare width, which keeps the items together at the left.
QWidget *rowOf(const QList<QWidget *> &items, int gap = 10) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    for (QWidget *i : items) row->addWidget(i);
    row->addStretch(1);
    return w;
}

// Finishes as soon as it is run; ActionButton is given an action that returns a task, and this is
// the smallest one.
QCoro::Task<void> noop() { co_return; }

// A fixed reader state for Loaded's three looks.
LoadedState stateOf(bool data, bool error, bool running) {
    LoadedState s;
    s.hasData = data;
    s.running = running;
    // The error travels as an exception pointer, made here without throwing. Without an error the
    // field keeps its default.
    if (error) s.error = std::make_exception_ptr(ApiError(0, ApiError::noAnswerMessage()));
    return s;
}

} // namespace

// Without a parent the page belongs to the caller, who has to delete it as renderGallery does.
QWidget *buildGalleryPage(bool dark, QWidget *parent) {
    auto *page = new QWidget(parent);
    // Apart from the wording of the title, this is the only place where `dark` has an effect.
    // renderGallery sets no theme for the whole application, so the widgets depend on this scope
    // for their colours.
    setThemeScope(page, dark);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(28);

    auto tone = [](const char *t) { return QString::fromLatin1(t); };

    auto *title = new ZdText(dark ? "Kit gallery: dark" : "Kit gallery: light", ts({}, 28, 22, 600));
    // The stretch in rowOf competes for the width, and a title that may wrap could break into two
    // lines there.
    title->setWrap(false);
    outer->addWidget(rowOf({new AppMark(40), title}, 12));

    outer->addWidget(section("Text", {
                                         new ZdText("Body text 15/22 in ink, the default style of the kit.", ts()),
                                         new ZdText("A 14 px body line at 14/20.", ts({}, 20, 14)),
                                         new Muted("Muted caption 13/18: subtitles and second lines"),
                                         new Mono("Q-1042"),
                                         new ZdText("<b>Not bold</b>: outside text is always plain", ts()),
                                     }));

    // Made ahead of the section because it has to be set busy after it is built.
    auto *busy = new ZdButton(
        "Saving", [] {}, Btn::primary);
    busy->setBusy(true);
    // An empty handler, written {}, is what makes a button disabled. The others get a lambda that
    // does nothing, which still counts as a handler and keeps them enabled.
    outer->addWidget(section(
        "Buttons", {
                       new Two(new ZdButton(
                                   "Primary", [] {}, Btn::primary, "check"),
                               new ZdButton("Primary disabled", {}, Btn::primary)),
                       new Two(new ZdButton(
                                   "Grey", [] {}, Btn::grey),
                               new ZdButton("Grey disabled", {}, Btn::grey)),
                       new Two(new ZdButton(
                                   "Outline", [] {}, Btn::outline, "edit"),
                               new ZdButton(
                                   "Text", [] {}, Btn::text)),
                       new Two(new ZdButton(
                                   "Danger", [] {}, Btn::danger, "delete_outline"),
                               new ZdButton(
                                   "Delete for good", [] {}, Btn::dangerFill)),
                       new Two(busy, new ActionButton(
                                         "Run action", [] { return noop(); }, Btn::grey, "refresh", QString("Done"))),
                       new Two(new ZdButton(
                                   "A label far too long to fit into its half of the row", [] {}, Btn::outline),
                               rowOf({new LinkText("Link text", [] {}), new LinkText("See all", [] {})}, 4)),
                   }));

    auto *snack = new SnackBar("Saved. The snack bar: inverse with 15 px text.");
    // The height of the bar depends on its width, as its text wraps. Setting the height for 420 px
    // as the minimum keeps the column from squeezing the text.
    snack->setMinimumHeight(snack->heightForWidth(420));
    // The two Loaded samples show a first read under way and a failed one. Neither state has data,
    // so the functions that would build the content can return null.
    outer->addWidget(section(
        "Feedback",
        {
            new InfoBox("warning_amber", "Amber info box", "Explains something that needs care.", tone("amber")),
            new InfoBox("info_outline", "Blue info box", "", tone("blue")),
            new InfoBox("error_outline", "Red info box", "The text line sits under the title.", tone("red")),
            new InfoBox("info_outline", "Grey info box", "Any other tone is neutral.", tone("grey")),
            new NoteBox("A note box on the soft face, 14/20 text."),
            new EmptyNote("Nothing here yet", "inbox"),
            snack,
            new Two(new Loaded([] { return stateOf(false, false, true); }, [] { return nullptr; }),
                    new Loaded([] { return stateOf(false, true, false); }, [] { return nullptr; }, [] {})),
        }));

    auto *leadAvatar = new Avatar("Asha Rao", "u1", 36);
    // The amounts for fmt::money are strings, one with a single decimal and one with three, so the
    // picture shows how it writes both. The amount in the tiles is ready-made text and does not
    // pass through it.
    outer->addWidget(section(
        "Surfaces and rows",
        {
            new ZdCard(new Col(6, {new ZdText("A card", ts({}, 22, 16, 600)),
                                   new Muted("Face surface, 1 px line border, radius 12")})),
            new ListCard({
                new ZdRow("Row with a tap action", {.subtitle = QString("Shows the chevron"), .onTap = [] {}}),
                new ZdRow("Asha Rao", {.subtitle = QString("Leading avatar, trailing chip"),
                                       .leading = leadAvatar,
                                       .trailing = new ZdChip("Owner", "blue"),
                                       .onTap = [] {}}),
                new ZdRow("Selected row", {.onTap = [] {}, .selected = true}),
                new ZdRow("Row with chips", {.subtitle = QString("Due tomorrow"),
                                             .leading = new IconTile("task_alt", "green", 36),
                                             .onTap = [] {},
                                             .chips = new ChipRow({new ZdChip("In progress", "blue"),
                                                                   new ZdChip("Late", "red", "schedule")})}),
            }),
            new ActionCard(new Col(4, {new ZdText("Action card", ts({}, 22, 16, 600)),
                                       new Muted("Actions go beside from 600 px, else under")}),
                           new Two(new ZdButton(
                                       "Decline", [] {}, Btn::grey),
                                   new ZdButton(
                                       "Approve", [] {}, Btn::primary))),
            new Col(6, {new Kv("Estimated cost", fmt::money("1234567.5")),
                        new Kv("Total", fmt::money("99.999"), {}, true), new Kv("Paid", "Yes", role(&ZdColors::ok))}),
            new Tiles({{"12", "Open tasks", std::nullopt},
                       {"3", "Late", QString("red")},
                       {"₹12,34,56,789", "Spent", QString("green")}}),
            new Bar(0.62),
            new DashedBox(new EmptyNote("Drop files here", "attach_file"), 10),
        }));

    // The options are set by field name, and those left out keep their defaults. C++ wants the
    // names in the order in which the struct declares them, so a new option has to go in its
    // proper place. Note that .hint is a text for ZdField but a flag for PickerField.
    outer->addWidget(section(
        "Inputs",
        {
            new ZdField("Title", "Fit the new motor",
                        {.hint = QString("What needs doing"), .help = QString("Short and clear")}),
            new ZdField("Amount", "",
                        {.hint = QString("0"),
                         .error = QString("Enter an amount above zero"),
                         .keyboard = KeyboardKind::number,
                         .prefix = QString("₹ ")}),
            new ZdField("Password", "secret", {.secret = true}),
            new ZdField("Notes", "Several lines\nof text", {.lines = 3}),
            new PickerField("Due day", "No date", [] {}, {.trailingIcon = "calendar_today", .hint = true}),
            new PickerField("Project", "Pump house", [] {},
                            {.dot = fixedColor(hexColor("#0F766E", Qt::gray)), .note = QString("Only your projects")}),
            new Pills("Priority", {{"low", "Low"}, {"normal", "Normal"}, {"high", "High"}}, {"normal"},
                      [](const QString &) {}),
            new Seg({{"all", "All"}, {"mine", "Mine"}, {"late", "Late"}, {"done", "Done"}}, "mine",
                    [](const QString &) {}),
            new ListCard({new TickRow("Ticked", QString("With a subtitle"), true, [] {}),
                          new TickRow("Not ticked", std::nullopt, false, [] {}),
                          new SwitchRow("Switch on", std::nullopt, true, [](bool) {}),
                          new SwitchRow("Switch off", QString("Subtitle"), false, [](bool) {})}),
        }));

    QList<QWidget *> lampDots;
    // Takes the keys from the palette, so a lamp colour added there shows up here by itself. Each
    // dot gets its own copy of the key and looks the colour up in the palette it is handed, which
    // lets the same code serve light and dark.
    for (const QString &key : ZdColors::lampKeys())
        lampDots << new Dot([key](const ZdColors &z) { return z.lamp(key).strong; });
    // The chip row is handed a null as its last chip, so ChipRow has to accept one. The avatars
    // differ in size and in the form of the name: two words, one word, a lower-case one and an
    // empty one.
    outer->addWidget(section(
        "Marks",
        {
            new ChipRow({new ZdChip("Grey", "grey"), new ZdChip("Blue", "blue"), new ZdChip("Green", "green", "check"),
                         new ZdChip("Amber", "amber"), new ZdChip("Red", "red"), nullptr}),
            rowOf({new IconTile("folder_open", "grey", 40), new IconTile("shopping_cart", "blue", 40),
                   new IconTile("check_circle", "green", 40), new IconTile("warning_amber", "amber", 32),
                   new IconTile("error_outline", "red", 32)}),
            rowOf(lampDots, 8),
            rowOf({new Avatar("Asha Rao", "u1", 40), new Avatar("Vikram Singh", "u2", 32),
                   new Avatar("meera", "u3", 26), new Avatar("Zoe", "u4", 24), new Avatar("", "", 32), new AppMark(32),
                   new AppMark(56)}),
        }));
    // Takes up any spare height, so the sections stay together at the top when the page is taller
    // than they need.
    outer->addStretch(1);
    return page;
}

QImage renderGallery(bool dark, int width) {
    loadFonts();
    QWidget *page = buildGalleryPage(dark);
    // Has to be set before show(): the page then goes through the usual styling and layout, but no
    // window appears.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    // Only the width matters at this point; the height of 100 is a start value that is replaced
    // below.
    page->resize(width, 100);
    page->show();
    // Wrapped text gets taller as the page gets narrower, so the layout is asked for its height at
    // this very width. The size hint serves when nothing in the layout depends on the width.
    const int h =
        page->layout()->hasHeightForWidth() ? page->layout()->totalHeightForWidth(width) : page->sizeHint().height();
    // Takes the larger of the two heights, so the last section is not cut off.
    page->resize(width, qMax(h, page->sizeHint().height()));
    // Lets the events posted by the resize run, so the picture is taken of the finished layout.
    QCoreApplication::processEvents();
    const QImage image = page->grab().toImage();
    // The page has no parent to delete it. The image is already a copy of its own and stays good.
    delete page;
    return image;
}

bool saveGallery(const QString &folder, int width) {
    // The result is not looked at here: if the folder could not be made, saving fails and the
    // function returns false.
    QDir().mkpath(folder);
    bool ok = true;
    for (bool dark : {false, true}) {
        const QString file = QDir(folder).filePath(dark ? "gallery-dark.png" : "gallery-light.png");
        // The save stands before `&& ok`, so the dark picture is still written when the light one
        // failed. The other way round, the short circuit would skip it.
        ok = renderGallery(dark, width).save(file) && ok;
    }
    return ok;
}
