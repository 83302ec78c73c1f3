/*
 * Exercises the kit's fonts, theme, plain-text guard, form controls and text measuring through
 * what a caller can observe: accessibility states, sizes, colours and callback counts. The tests
 * share one process, and the fixture loads fonts, installs the guard and applies the light theme
 * only once. The app theme is therefore shared state, and a test that turns it dark has to turn it
 * light again before it ends. Callbacks write to locals of the test, so a count or list shows both
 * that a call came and that no extra one did.
 */
#include "kit_fixture.h"
#include "ui/kit/kit.h"
#include "ui/scaffold/screen_style.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QToolTip>

using Kit = KitTest;

TEST_F(Kit, FontsLoadAndRegisterTheirFamilies) {
    // The fixture has already loaded the fonts, so this also requires a repeated call to report
    // success.
    EXPECT_TRUE(loadFonts());
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains("IBM Plex Sans"));
    EXPECT_TRUE(families.contains("IBM Plex Mono"));
    EXPECT_TRUE(families.contains(iconFamily()));
    EXPECT_EQ(zdFont(15).families(), sansFamilies());
    // The font's own family list is only what was asked for; QFontInfo tells which face Qt settled
    // on, so a silent fallback shows up here.
    EXPECT_EQ(QFontInfo(zdFont(15)).family(), "IBM Plex Sans");
    EXPECT_TRUE(QFontMetrics(zdFont(15)).inFont(QChar(0x20B9))); // ₹
}

// A system copy of Material Icons (another version, maybe WOFF2 that FreeType
// unpacks at every start) must not stand in for the embedded one: the face the
// icon font draws with names the embedded family.
TEST_F(Kit, IconFontDrawsWithTheEmbeddedFace) {
    ASSERT_TRUE(loadFonts());
    EXPECT_EQ(QFontInfo(iconFont(24)).family(), iconFamily());
    // The raw table is searched for the name's bytes without parsing its records, so the test
    // needs no offsets or record order.
    const QByteArray names = QRawFont::fromFont(iconFont(24)).fontTable("name");
    QByteArray family; // as the Windows records hold it, UTF-16BE
    for (const QChar c : iconFamily()) {
        // High byte first: a letter such as U+0049 becomes the two bytes 00 49.
        family.append(char(c.unicode() >> 8));
        family.append(char(c.unicode() & 0xFF));
    }
    EXPECT_TRUE(names.contains(family));
}

TEST_F(Kit, IconCodepointsMatchTheFontsLigatures) {
    // Shaping the ligature name must give the same glyph as the codepoint.
    const QRawFont raw = QRawFont::fromFont(iconFont(24));
    // An invalid raw font gives no glyphs, and every name below would then fail for the wrong
    // reason.
    ASSERT_TRUE(raw.isValid());
    for (const QString &name : iconNames()) {
        QTextLayout layout(name, iconFont(24));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_EQ(runs.size(), 1) << name.toStdString();
        const QList<quint32> ligature = runs.first().glyphIndexes();
        const QList<quint32> codepoint = raw.glyphIndexesForString(iconGlyph(name));
        // A name the font has no ligature for is shaped letter by letter and gives several glyphs.
        // Exactly one glyph means the whole name collapsed into its icon.
        ASSERT_EQ(ligature.size(), 1) << name.toStdString();
        EXPECT_EQ(ligature, codepoint) << name.toStdString();
    }
}

TEST_F(Kit, ThemeScopeAndAppTheme) {
    QWidget root;
    auto *child = new QWidget(&root);
    // Addresses are compared, not colours: a widget resolves to the one shared palette object of
    // its theme.
    EXPECT_EQ(&zdc(child), &ZdColors::light());
    // The scope is set on the parent and read through the child, so the lookup has to go up the
    // widget tree.
    setThemeScope(&root, true);
    EXPECT_EQ(&zdc(child), &ZdColors::dark());
    EXPECT_TRUE(ZdContext::isDark(child));

    const ZdTheme dark = zdTheme(true);
    EXPECT_EQ(dark.scheme.primary, ZdColors::dark().primary);
    EXPECT_EQ(dark.scheme.onSurface, ZdColors::dark().ink);
    EXPECT_EQ(dark.scheme.outlineVariant, ZdColors::dark().line);
    EXPECT_EQ(dark.palette.color(QPalette::Window), ZdColors::dark().page);
    EXPECT_EQ(zdTheme(true).palette, dark.palette); // no state

    int restyled = 0;
    QWidget light;
    auto *watched = new QWidget;
    onThemeChange(watched, [&] { ++restyled; });
    // Registering calls back once straight away, so the caller needs no separate first styling.
    // The counts below include that call.
    EXPECT_EQ(restyled, 1);
    // Moved under another palette of the same theme: nothing to restyle.
    watched->setParent(&light);
    EXPECT_EQ(restyled, 1);
    // Moved into a dark scope, then the app's theme.
    watched->setParent(&root);
    EXPECT_EQ(restyled, 2);
    watched->setParent(&light);
    EXPECT_EQ(restyled, 3);
    applyZdTheme(true);
    // The watched widget now sits under a parent without a scope, so the app theme reaches it.
    // Only a lower bound is checked, as one theme change may call back more than once.
    EXPECT_GE(restyled, 4);
    // The fixture will not apply the light theme again, so tests that run later in this process
    // would start dark without this.
    applyZdTheme(false);
}

TEST_F(Kit, LabelsArePlainTextUnlessTheKitMarksThem) {
    QWidget root;
    root.setAttribute(Qt::WA_DontShowOnScreen);
    // Qt's default format would detect the tag and read this as rich text. The label sets no
    // format itself, so the plain format found below comes from the guard.
    auto *outside = new QLabel("<img src='http://example.invalid/x.png'>", &root);
    auto *own = new QLabel(&root);
    markOwnRichText(own);
    root.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(outside->textFormat(), Qt::PlainText);
    EXPECT_EQ(own->textFormat(), Qt::RichText);
}

// A tooltip shows outside text as it was typed: not read as HTML, and not
// escaped on top of the guard's plain text either.
TEST_F(Kit, TooltipsShowOutsideTextAsTyped) {
    const QString name = QStringLiteral("Smith & Sons <b>Ltd</b>");
    QWidget root;
    root.resize(200, 100);
    auto *button = new screen_style::IconButton(screen_style::Glyph::back, name, &root);
    root.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(button->toolTip(), name);
    // The help event is sent by hand, so the test does not depend on a real pointer or the hover
    // delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), button->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(button, &help);
    QCoreApplication::processEvents();
    QLabel *tip = nullptr;
    // Qt keeps its tooltip label private, so it is found by object name among the top-level
    // widgets. Hidden ones are skipped, as an earlier tip's label may still exist.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible()) tip = qobject_cast<QLabel *>(w);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), name);
    EXPECT_EQ(tip->textFormat(), Qt::PlainText);
    // A tip left open could be picked up by a later test that searches for a visible one.
    QToolTip::hideText();
}

TEST_F(Kit, HexColor) {
    const QColor fallback = Qt::red;
    // The result is opaque: the six digits 1E3A5F fill red, green and blue, and alpha is FF.
    EXPECT_EQ(hexColor("#1E3A5F", fallback).rgba(), 0xFF1E3A5Fu);
    EXPECT_EQ(hexColor("1e3a5f", fallback).rgba(), 0xFF1E3A5Fu);
    EXPECT_EQ(hexColor("##1E3A5F#", fallback).rgba(), 0xFF1E3A5Fu);
    EXPECT_EQ(hexColor("#1E3A5", fallback), fallback);
    EXPECT_EQ(hexColor("#1E3A5G", fallback), fallback);
    // Six characters, but one is a sign. A number parser that accepts signs would read it as
    // 0x1E3A5, so checking the length and parsing is not enough.
    EXPECT_EQ(hexColor("+1E3A5", fallback), fallback);
    EXPECT_EQ(hexColor("", fallback), fallback);
}

TEST_F(Kit, FieldsResolveTheirOptions) {
    // The options conflict on purpose: secret wins over three lines, because only a single-line
    // edit has a password echo mode.
    ZdField secretEmail("E-mail", "", {.lines = 3, .keyboard = KeyboardKind::email, .secret = true});
    EXPECT_FALSE(secretEmail.capitalises());
    EXPECT_EQ(secretEmail.maxLines(), 1);
    ASSERT_TRUE(secretEmail.lineEdit());
    EXPECT_EQ(secretEmail.lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(secretEmail.lineEdit()->inputMethodHints() & Qt::ImhNoAutoUppercase);

    ZdField notes("Notes", "", {.lines = 3});
    // No keyboard was given; asking for several lines selects the multiline one.
    EXPECT_EQ(notes.keyboard(), KeyboardKind::multiline);
    EXPECT_EQ(notes.minLines(), 3);
    ASSERT_TRUE(notes.textEdit());
    // The height follows from the line count at 23 pixels a line, here 69.
    EXPECT_EQ(notes.textEdit()->height(), 3 * 23);
    EXPECT_TRUE(notes.capitalises());

    QStringList changes;
    ZdField title("Title", "a", {.onChanged = [&](const QString &t) { changes << t; }});
    title.setText("from the screen"); // the screen's own value: no change call
    EXPECT_TRUE(changes.isEmpty());
    // Unlike setText, an insert into the inner edit counts as the user's typing. The cursor stands
    // at the end, so the mark is appended.
    title.lineEdit()->insert("!");
    EXPECT_EQ(changes, QStringList{"from the screen!"});
    title.setError(QString("Required"));
    EXPECT_EQ(title.findChild<ZdText *>("zdFieldError")->text(), "Required");
}

TEST_F(Kit, PicksAreMarkedSelectedForAccessibility) {
    QStringList picked;
    // The current value matches neither option, so no pill may claim to be chosen, not even the
    // first.
    Pills pills("Priority", {{"a", "A"}, {"b", "B"}}, {"zzz"}, [&](const QString &v) { picked << v; });
    for (Pill *p : pills.pills()) {
        EXPECT_FALSE(p->chosen());
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(p)->state().selected);
    }
    Seg seg({{"a", "A"}, {"b", "B"}}, "b", [&](const QString &v) { picked << v; });
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(seg.segments()[1])->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(seg.segments()[0])->state().selected);
    pills.pills()[1]->click();
    seg.segments()[1]->click(); // chosen or not, the pick is called
    // One entry comes from the pill and one from the segment, as both write to the same list.
    EXPECT_EQ(picked, (QStringList{"b", "b"}));

    int taps = 0;
    TickRow tick("Tick", std::nullopt, true, [&] { ++taps; });
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&tick)->state().checked);
    EXPECT_FALSE(tick.showsChevron());
    // The press goes through the accessibility interface, as a screen reader would send it, and
    // must reach the same callback as a tap.
    QAccessible::queryAccessibleInterface(&tick)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 1);

    // Each tap, on the row or on the switch, turns over what the switch shows now.
    QList<bool> changes;
    SwitchRow sw("Switch", std::nullopt, true, [&](bool v) { changes << v; });
    // Returns what the switch shows, after checking that the row and the switch both report that
    // same state to accessibility.
    const auto shown = [&] {
        const bool checked = QAccessible::queryAccessibleInterface(&sw)->state().checked;
        const bool knob = QAccessible::queryAccessibleInterface(sw.switchWidget())->state().checked;
        EXPECT_EQ(checked, sw.switchWidget()->isOn());
        EXPECT_EQ(knob, sw.switchWidget()->isOn());
        return sw.switchWidget()->isOn();
    };
    EXPECT_TRUE(shown());
    sw.click();
    EXPECT_FALSE(shown());
    sw.switchWidget()->click();
    EXPECT_TRUE(shown());
    QTest::keyClick(sw.switchWidget(), Qt::Key_Space);
    EXPECT_FALSE(shown());
    // Starting from on, the row click, the switch click and the space key give off, on, off. Each
    // is reported once, so a click on the switch does not also count as one on the row.
    EXPECT_EQ(changes, (QList<bool>{false, true, false}));
    // The owner puts its own value back without being called.
    sw.setValue(true);
    EXPECT_TRUE(shown());
    EXPECT_EQ(changes.size(), 3);

    ZdRow selected("Room", {.onTap = [] {}, .selected = true});
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&selected)->state().selected);
}

TEST_F(Kit, PickerFieldsAreNamedByLabelAndValue) {
    // A picker whose label stands beside it (a form's own label) is named by its value alone.
    EXPECT_EQ(PickerField("Project", "Lotus cafe fit-out", [] {}).box()->accessibleName(),
              "Project: Lotus cafe fit-out");
    EXPECT_EQ(PickerField({}, "Choose a project", [] {}).box()->accessibleName(), "Choose a project");
}

TEST_F(Kit, ButtonsWithoutActionAreInert) {
    // Declared before its child so that it is destroyed after it; a parent destroyed first would
    // try to delete a button that lives on the stack.
    QWidget parentRow;
    ZdButton primary("Save", {}, Btn::primary, {}, &parentRow);
    EXPECT_TRUE(primary.disabledLook());
    EXPECT_FALSE(primary.tappable());
    EXPECT_EQ(primary.focusPolicy(), Qt::NoFocus);
    int taps = 0;
    ZdButton ok("Save", [&] { ++taps; });
    ok.click();
    EXPECT_EQ(taps, 1);
    ok.setBusy(true);
    // The action is still set, but a busy button swallows the click, so the count stays at one.
    ok.click();
    EXPECT_EQ(taps, 1);
}

// A state change fades; a new theme, app-wide or on a subtree, switches at once.
TEST_F(Kit, ColoursFadeOnStateChangesOnly) {
    const QColor a(0x16, 0x28, 0x3a), b(0xe8, 0xee, 0xf3), c(0xc3, 0xcc, 0xd5);
    for (const bool scoped : {false, true}) {
        QWidget w;
        w.setAttribute(Qt::WA_DontShowOnScreen);
        w.show();
        FadeColor fade(&w);
        // The first colour asked for has nothing to fade from and is returned as it is.
        EXPECT_EQ(fade.at(a), a);
        EXPECT_EQ(fade.at(b), a) << "a new state starts from the old colour";
        if (scoped)
            setThemeScope(&w, true);
        else
            applyZdTheme(true);
        // The fade towards b has only just begun when the theme changes. It must be dropped and c
        // returned whole, not mixed with the old colours.
        EXPECT_EQ(fade.at(c), c) << (scoped ? "theme scope" : "app theme");
        EXPECT_EQ(fade.at(c), c);
        // The second pass needs a light app theme to start from, and so do later tests.
        applyZdTheme(false);
    }
}

TEST_F(Kit, TextAtItsNaturalWidthStaysOnOneLine) {
    ASSERT_TRUE(loadFonts());
    // Short names that the font metrics once measured narrower than the line
    // breaker does, so they broke inside the word.
    for (const char *text : {"Meera", "Asha", "Ravi", "Kabir", "Nandini", "Tomorrow", "Fri 18 Dec"})
        for (const Ts &style : {ts({}, 20, 14), ts({}, 22, 16, 500), ts({}, 24, 18, 600)}) {
            ZdText t(text, style);
            // A break inside the word would add a line, for example 40 pixels instead of 20 in the
            // first style.
            EXPECT_EQ(t.heightForWidth(t.sizeHint().width()), t.sizeHint().height()) << text;
        }
}

// Sizes are kept between calls: whatever came before, a text measures as a new
// one with the same text and style.
TEST_F(Kit, KeptTextMeasuresMatchAFreshText) {
    ASSERT_TRUE(loadFonts());
    const Ts body = ts({}, 22, 15), heading = ts({}, 30, 24, 600);
    const QString sentence = QStringLiteral("Use the email you joined your company with.");
    struct Case {
        QString text;
        int maxLines;
    };
    const Case cases[] = {{sentence, 0},
                          {QStringLiteral("One line\nand a second"), 0},
                          {QStringLiteral("Gap\n\nafter"), 0},
                          {QStringLiteral("Forced") + QChar(QChar::LineSeparator) + QStringLiteral("break"), 0},
                          {QStringLiteral("a\nb\nc"), 2}};
    // Measures with a new text that has no earlier sizes to reuse, which is the reference for the
    // kept one.
    const auto fresh = [](const Case &c, const Ts &style, int width) {
        ZdText t(c.text, style);
        t.setMaxLines(c.maxLines);
        return t.heightForWidth(width);
    };
    for (const Case &c : cases) {
        ZdText kept(QStringLiteral("Before"), body);
        // Measuring before the change gives the text sizes to keep; without that, stale ones could
        // not show up later.
        const int before = kept.sizeHint().width();
        (void)kept.heightForWidth(before);
        kept.setText(c.text);
        kept.setMaxLines(c.maxLines);
        for (const Ts &style : {body, heading}) {
            // Only the style changes on the second pass, so sizes kept for the first style must
            // not be served again.
            kept.setStyle(style);
            const int natural = kept.sizeHint().width();
            // 40 forces many breaks, and the three widths around the natural one catch an error of
            // a single pixel just where a line starts to break.
            for (int width : {40, natural - 1, natural, natural + 1, 2 * natural})
                EXPECT_EQ(kept.heightForWidth(width), fresh(c, style, width))
                    << c.text.toStdString() << " at " << width;
        }
    }

    ZdButton button(QStringLiteral("Go"), [] {});
    // Asking for the size before the new label is set makes a size hint that was not renewed fail
    // the checks below.
    const int narrow = button.sizeHint().width();
    button.setLabel(QStringLiteral("Go on to the next step"));
    EXPECT_EQ(button.sizeHint().width(), ZdButton(QStringLiteral("Go on to the next step"), [] {}).sizeHint().width());
    EXPECT_GT(button.sizeHint().width(), narrow);
}
