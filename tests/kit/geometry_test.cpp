/*
 * Checks sizes and positions that kit widgets get from real layout, and a few values they derive
 * when built. Where the window's size matters a widget is hosted in a Window; where an exact width
 * matters it is placed by hand with setGeometry in a holder kept off the screen. Layout work is
 * partly queued, so tests that rely on it run processEvents before they read a geometry. Expected
 * numbers are mostly written out as pixels, so a changed gap, margin or line height shows up here.
 */
#include "core/api_error.h"
#include "kit_fixture.h"
#include "ui/kit/kit.h"

#include <QVBoxLayout>

namespace {} // namespace

using Geometry = KitTest;

TEST_F(Geometry, WrappedTextGetsTheHeightOfItsLines) {
    Window win({300, 400});
    auto *text = win.host(new ZdText("Cannot reach the server. Check the connection and try again.", ts({}, 22, 15)));
    auto *after = win.host(new ZdButton(
        "Try again", [] {}, Btn::grey));
    // The stretch takes the window's spare height. Without it the layout could share that height
    // among the widgets, and the text would no longer be exactly two lines of 22, which is 44.
    static_cast<QVBoxLayout *>(win.window.layout())->addStretch(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(text->height(), 44);
    EXPECT_GE(after->y(), text->geometry().bottom());
}

TEST_F(Geometry, LoadErrorInAHalfKeepsItsLinesApart) {
    Window win({640, 600});
    LoadedState failed;
    failed.error = std::make_exception_ptr(ApiError(0, ApiError::noAnswerMessage()));
    // The third argument is the retry: without one the error view has no button, and the search
    // for it below would find nothing.
    auto *loaded = new Loaded([=] { return failed; }, [] { return nullptr; }, [] {});
    win.host(new Col(10, {new Two(new ZdText("left"), loaded)}));
    static_cast<QVBoxLayout *>(win.window.layout())->addStretch(1);
    QCoreApplication::processEvents();
    auto *msg = loaded->findChild<ZdText *>("zdLoadError");
    auto *retry = loaded->findChild<ZdButton *>();
    ASSERT_TRUE(msg && retry);
    EXPECT_EQ(msg->height(), msg->heightForWidth(msg->width()));
    // More than one line of 22 proves that the message really wrapped in its half; unwrapped, the
    // height check above would say little.
    EXPECT_GT(msg->height(), 22);
    // Both positions are mapped to the Loaded widget, as y() alone is relative to each widget's
    // own parent.
    EXPECT_GE(retry->mapTo(loaded, QPoint()).y(), msg->mapTo(loaded, QPoint()).y() + msg->height());
}

TEST_F(Geometry, ActionCardPutsActionsBesideFrom600) {
    for (const auto &[width, beside] : {std::pair{599, false}, std::pair{600, true}, std::pair{900, true}}) {
        QWidget holder;
        holder.setAttribute(Qt::WA_DontShowOnScreen);
        auto *card = new ActionCard(new ZdText("Content"),
                                    new Two(new ZdButton(
                                                "No", [] {}, Btn::grey),
                                            new ZdButton("Yes", [] {})),
                                    &holder);
        holder.resize(width, 300);
        card->setGeometry(0, 0, width, 200);
        holder.show();
        QCoreApplication::processEvents();
        // The height is set in a second pass: the card needs its width first, since that decides
        // between the two arrangements and so the height it asks for.
        card->setGeometry(0, 0, width, card->sizeHint().height());
        QCoreApplication::processEvents();
        EXPECT_EQ(card->actionsBeside(), beside) << width;
        const QPoint actions = card->actions()->mapTo(card, QPoint(0, 0));
        const QPoint content = card->content()->mapTo(card, QPoint(0, 0));
        if (beside) {
            EXPECT_EQ(card->actions()->width(), ActionCard::kActionsWidth) << width;
            EXPECT_EQ(actions.x(), width - ActionCard::kActionsWidth - 16) << width;
            EXPECT_EQ(content, QPoint(16, 14));
        } else {
            EXPECT_EQ(actions.x(), 16);
            EXPECT_GT(actions.y(), content.y() + card->content()->height());
            // Stacked, the actions span the card less 16 at each side: 599 - 32 = 567.
            EXPECT_EQ(card->actions()->width(), width - 32);
        }
    }
}

TEST_F(Geometry, SegAndButtonHeightsFollowTheWindowClass) {
    struct Case {
        QSize window;
        int seg;
        int primary;
        int grey;
    };
    // The low heights need both enough width and enough height, and 900 by 480 still gets them.
    // Grey and primary buttons differ only in the tall set, 48 against 52.
    const Case cases[] = {
        {{1000, 700}, 36, 44, 44},
        {{1000, 400}, 44, 52, 48}, // wide enough but too low
        {{600, 800}, 44, 52, 48},
        {{900, 480}, 36, 44, 44},
    };
    for (const Case &c : cases) {
        Window win(c.window);
        auto *seg = win.host(new Seg({{"a", "All"}, {"b", "Mine"}}, "a", [](const QString &) {}));
        auto *primary = win.host(new ZdButton(
            "Go", [] {}, Btn::primary));
        auto *grey = win.host(new ZdButton(
            "Go", [] {}, Btn::grey));
        EXPECT_EQ(seg->height(), c.seg) << c.window.width() << "x" << c.window.height();
        EXPECT_EQ(seg->segments().first()->height(), c.seg);
        EXPECT_EQ(primary->height(), c.primary);
        EXPECT_EQ(grey->height(), c.grey);
    }
}

TEST_F(Geometry, SegHeightChangesWhenTheWindowCrossesTheLine) {
    Window win({1000, 700});
    auto *seg = win.host(new Seg({{"a", "All"}}, "a", [](const QString &) {}));
    EXPECT_EQ(seg->height(), 36);
    // The same Seg must follow a live resize, not just pick its height when built.
    win.window.resize(800, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(seg->height(), 44);
}

TEST_F(Geometry, ColSkipsAbsentChildrenAndTwoSplitsInHalves) {
    Col empty(10, {nullptr, nullptr});
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.sizeHint().height(), 0);

    Window win({400, 400});
    auto *one = win.host(new Col(10, {nullptr, new ZdText("Only"), nullptr}));
    static_cast<QVBoxLayout *>(win.window.layout())->addStretch(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(one->count(), 1);
    EXPECT_EQ(one->height(), 22); // no gap with one child

    QWidget holder;
    holder.setAttribute(Qt::WA_DontShowOnScreen);
    auto *two = new Two(new ZdText("a"), new ZdText("b"), &holder);
    // Shown before it is sized: Qt holds back resize events for hidden widgets, whereas a visible
    // one gets them at once, so no event run is needed here.
    holder.show();
    two->setGeometry(0, 0, 410, 40);
    // Halves of 410 with a gap of 10: (410 - 10) / 2 = 200, so the second starts at 210.
    EXPECT_EQ(two->first()->geometry(), QRect(0, 0, 200, 40));
    EXPECT_EQ(two->second()->geometry(), QRect(210, 0, 200, 40));
}

TEST_F(Geometry, RowsAndMarks) {
    // A row that can be tapped shows a chevron unless it has a trailing widget; an explicit
    // chevron overrides that.
    ZdRow tapWithTrailing("T", {.trailing = new ZdChip("x"), .onTap = [] {}});
    EXPECT_FALSE(tapWithTrailing.showsChevron());
    ZdRow forced("T", {.trailing = new ZdChip("x"), .onTap = [] {}, .chevron = true});
    EXPECT_TRUE(forced.showsChevron());
    ZdRow tap("T", {.onTap = [] {}});
    EXPECT_TRUE(tap.showsChevron());
    ZdRow plain("T");
    EXPECT_FALSE(plain.showsChevron());

    // A subtitle that is given but empty still reserves the taller row, 64 instead of 56, though
    // no subtitle is shown.
    ZdRow emptySubtitle("T", {.subtitle = QString()});
    EXPECT_EQ(emptySubtitle.minimumHeight(), 64);
    EXPECT_FALSE(emptySubtitle.showsSubtitle());
    EXPECT_EQ(plain.minimumHeight(), 56);

    ListCard single({nullptr, new ZdRow("Only")});
    EXPECT_EQ(single.dividerCount(), 0);

    EXPECT_EQ(IconTile("add", "grey", 40).cornerRadius(), 20);
    EXPECT_EQ(IconTile("add", "grey", 39).cornerRadius(), 10);
    EXPECT_EQ(Avatar("Asha Rao", "u1", 26).letters(), "AR");
    EXPECT_EQ(Avatar("Asha Rao", "u1", 25).letters(), "A");
    EXPECT_EQ(Avatar("", "", 32).letters(), "?");
    // Colour: the id's code units, else the name's, modulo 8.
    EXPECT_EQ(Avatar("Someone", "ab", 32).color(), Avatar::colors()[(97 + 98) % 8]);
    // With no id the name is summed instead: 97 + 98 = 195, and 195 % 8 = 3, the same colour as
    // for the id "ab" above.
    EXPECT_EQ(Avatar("ab", "", 32).color(), Avatar::colors()[(97 + 98) % 8]);
    EXPECT_EQ(Avatar("x", "ab", 32).color(), Avatar("y", "ab", 40).color());

    // Out-of-range fractions are clamped to 0 and 1. NaN needs its own care, as every ordering
    // comparison with it is false and a plain clamp would let it through.
    Bar full(1.5), none(-0.2), nan(std::nan(""));
    EXPECT_EQ(full.fraction(), 1.0);
    EXPECT_EQ(none.fraction(), 0.0);
    EXPECT_EQ(nan.fraction(), 0.0);
}

TEST_F(Geometry, TileValueShrinksRatherThanElides) {
    Window win({300, 200});
    auto *tiles =
        win.host(new Tiles({{"₹12,34,56,78,90,123", "Spent", QString("green")}, {"1", "Open", std::nullopt}}));
    auto *value = tiles->findChild<ZdText *>("zdTileValue");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text(), "₹12,34,56,78,90,123");
    EXPECT_LT(value->width(), value->sizeHint().width()); // drawn scaled down, text untouched
}

namespace {
// A widget with a fixed size hint, so that the positions in the flow can be worked out by hand.
struct Sized : QWidget {
    explicit Sized(QSize hint) : hint_(hint) {}
    QSize sizeHint() const override { return hint_; }
    QSize hint_;
};
} // namespace

TEST_F(Geometry, FlowLayoutWrapsAndLetsALongTextGrowInHeight) {
    Window win({240, 600});
    auto *holder = new QWidget;
    auto *flow = new FlowLayout(holder, 10, 4);
    auto *a = new Sized({100, 20});
    auto *hidden = new Sized({50, 20});
    auto *b = new Sized({100, 30});
    auto *c = new Sized({100, 20});
    auto *text = new ZdText("A long line of words that cannot fit into the width of one line", ts({}, 20, 14));
    for (QWidget *w : {static_cast<QWidget *>(a), static_cast<QWidget *>(hidden), static_cast<QWidget *>(b),
                       static_cast<QWidget *>(c), static_cast<QWidget *>(text)})
        flow->addWidget(w);
    hidden->hide();
    win.host(holder);
    static_cast<QVBoxLayout *>(win.window.layout())->addStretch(1);
    QCoreApplication::processEvents();
    const int line = holder->width();
    // The expected places hold only for these widths: a and b need 100 + 10 + 100 = 210, and c
    // beside them would need 320, so c must wrap.
    ASSERT_GE(line, 210);
    ASSERT_LT(line, 320);
    // The hidden item leaves no gap; items are centred on their line's height.
    EXPECT_EQ(a->geometry(), QRect(0, 5, 100, 20));
    EXPECT_EQ(b->geometry(), QRect(110, 0, 100, 30));
    // The first line is 30 high, as tall as b, so a sits at (30 - 20) / 2 = 5 and c starts at 30 +
    // 4 = 34. The text follows at 34 + 20 + 4 = 58.
    EXPECT_EQ(c->geometry(), QRect(0, 34, 100, 20));
    // Too wide for any line: the whole width, and the height of its wrapped lines.
    EXPECT_EQ(text->geometry().topLeft(), QPoint(0, 58));
    EXPECT_EQ(text->width(), line);
    EXPECT_GT(text->height(), 20);
    EXPECT_EQ(text->height(), text->heightForWidth(line));
    EXPECT_EQ(holder->height(), flow->heightForWidth(line));
    EXPECT_EQ(holder->height(), 58 + text->height());
}
