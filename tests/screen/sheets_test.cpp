/*
 * Drives the app's modal prompts (form, text, confirm, pick one, pick many, pick day) the way a
 * user would and checks what each one answers. A prompt call returns a coroutine task while its
 * sheet is open, so a test fetches the sheet, clicks, types or dismisses, and then awaits the task
 * for the result. Event processing between those steps lets the sheet appear and redraw before it
 * is inspected. The rules for turning form fields into sent values are checked separately, with no
 * window.
 */
#include "core/api_error.h"
#include "test_support.h"
#include "ui/kit/kit.h"
#include "ui/prompts/sheets.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCoroSignal>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

Ask ask(const char *key, const char *label, AskKind kind) {
    Ask a;
    a.key = key;
    a.label = label;
    a.kind = kind;
    return a;
}

// Runs several passes because handling one event can post another, such as a layout or repaint
// request, that a single pass may leave waiting.
void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// Leaves mustFill at its default, which the trimming test relies on to see the action look
// disabled for blank text.
AskTextOptions quickReasons() {
    AskTextOptions o;
    o.quick = {"Wrong size", "Late"};
    return o;
}
AskTextOptions optionalText() {
    AskTextOptions o;
    o.mustFill = false;
    return o;
}
ConfirmOptions dangerous() {
    ConfirmOptions o;
    o.danger = true;
    return o;
}

// GoogleTest builds a new fixture for each test, so no sheet or focus state carries over from one
// to the next.
struct SheetFixture : ::testing::Test {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Not owned here: adding it to the window's layout makes the window its parent, which deletes
    // it.
    QWidget *context = nullptr;
    void SetUp() override {
        auto *lay = new QVBoxLayout(window.get());
        context = new QWidget;
        lay->addWidget(context);
        // Above both limits of the wide form (900 by 480), so sheets open wide unless a test
        // resizes the window first.
        window->resize(1200, 800);
        window->show();
        settle();
    }
    // Settles before looking, so it can be called straight after a prompt. The last open sheet is
    // taken as the current one, and nullptr means none is open.
    Sheet *top() {
        settle();
        const auto open = Sheet::open(window.get());
        return open.isEmpty() ? nullptr : open.last();
    }
    // Matches the whole label and returns nullptr when no button has it.
    ZdButton *button(Sheet *s, const QString &label) {
        for (ZdButton *b : s->findChildren<ZdButton *>())
            if (b->label() == label) return b;
        return nullptr;
    }
};

TEST(AskFormValues, ThePerKindRules) {
    const QList<Ask> asks = {
        ask("name", "Name", AskKind::text),       ask("empty", "Empty", AskKind::text),
        ask("pass", "Password", AskKind::secret), ask("qty", "Quantity", AskKind::number),
        ask("cost", "Cost", AskKind::money),      ask("none", "Nothing", AskKind::number),
        ask("due", "Due", AskKind::day),          ask("noday", "No day", AskKind::day),
        ask("kind", "Kind", AskKind::choice),     ask("nokind", "No kind", AskKind::choice),
        ask("urgent", "Urgent", AskKind::toggle),
    };
    const QHash<QString, QString> texts = {{"name", "  Gate  "}, {"empty", ""},     {"pass", " s3cret "},
                                           {"qty", " 12.5 "},    {"cost", "1,200"}, {"none", "   "}};
    // Holds the answers that are not typed text. "noday" and "nokind" have no entry, which makes
    // them the unanswered cases.
    const QHash<QString, QVariant> held = {{"due", QDate(2026, 3, 9)}, {"kind", QString("site")}, {"urgent", false}};
    const QVariantMap got = askFormValues(asks, texts, held);
    EXPECT_EQ(got.value("name"), "Gate");
    // Presence is checked apart from the value because value() on a missing key just returns an
    // invalid QVariant. Blank text is still sent as "", while the blank number "none" is left out.
    EXPECT_TRUE(got.contains("empty"));
    EXPECT_EQ(got.value("empty"), "");
    EXPECT_EQ(got.value("pass"), " s3cret "); // a password goes as typed
    EXPECT_EQ(got.value("qty"), "12.5");
    EXPECT_EQ(got.value("cost"), "1,200"); // sent as typed, no currency sign
    EXPECT_FALSE(got.contains("none"));
    EXPECT_EQ(got.value("due"), "2026-03-09");
    // An unset day is sent as an explicit null, unlike an unset choice, whose key is absent. A
    // missing key would also convert to JSON null, so contains() has to come first.
    ASSERT_TRUE(got.contains("noday"));
    EXPECT_TRUE(QJsonValue::fromVariant(got.value("noday")).isNull());
    EXPECT_EQ(got.value("kind"), "site");
    EXPECT_FALSE(got.contains("nokind"));
    EXPECT_EQ(got.value("urgent"), false);
}

TEST_F(SheetFixture, AskFormSubmitsShowsFieldErrorsAndCancels) {
    QList<QVariantMap> sent;
    int failWith = 1; // first submission: a field error; second: an error for no field; third: success
    // Records the values before failing, so rejected attempts count in sent too. An exception
    // thrown in the coroutine reaches whoever awaits its task, here the form.
    auto submit = [&](QVariantMap values) -> QCoro::Task<void> {
        sent.append(values);
        const int n = failWith++;
        if (n == 1) throw ApiError(400, "Check the fields.", {{"title", QStringList{"This field is required."}}});
        if (n == 2) throw ApiError(400, "Not allowed now.", {{"other", QStringList{"x"}}});
        co_return;
    };
    const QList<Ask> asks = {ask("title", "Title", AskKind::text), ask("pass", "Password", AskKind::secret),
                             ask("urgent", "Urgent", AskKind::toggle)};
    auto task = askForm(context, "Save", asks, submit, "New thing");
    Sheet *s = top();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->wide());
    auto fields = s->findChildren<ZdField *>();
    // The toggle is not a ZdField, so only the title and the password count: index 0 is the title,
    // index 1 the password.
    ASSERT_EQ(fields.size(), 2);
    fields[1]->setText("  pw  ");
    // The title is still empty, yet the submission goes out; its error comes from the exception,
    // not from a check in the form.
    button(s, "Save")->click();
    settle();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("pass"), "  pw  ");
    EXPECT_EQ(sent[0].value("urgent"), false);
    EXPECT_EQ(fields[0]->error(), std::optional<QString>("This field is required."));
    EXPECT_TRUE(s->findChildren<InfoBox *>().isEmpty()); // a field was named: no box
    EXPECT_FALSE(task.isReady());

    button(s, "Save")->click();
    settle();
    ASSERT_EQ(sent.size(), 2);
    // The second attempt clears the first one's field error.
    EXPECT_EQ(fields[0]->error(), std::nullopt);
    EXPECT_EQ(s->findChildren<InfoBox *>().size(), 1); // no field of this form named: the red box

    // Two taps before the form draws again turn the switch on and off again.
    const auto shownSwitch = [&]() -> SwitchRow * {
        // Searched afresh after each settle, since a redraw may replace the row; rows hidden
        // within the sheet are skipped.
        for (SwitchRow *r : s->findChildren<SwitchRow *>())
            if (r->isVisibleTo(s)) return r;
        return nullptr;
    };
    SwitchRow *urgent = shownSwitch();
    ASSERT_TRUE(urgent);
    // There is no settle between the two clicks, one on the switch and one on its row. The value
    // must go false, true, false; a handler working from the last drawn value would set true
    // twice.
    urgent->switchWidget()->click();
    urgent->click();
    settle();
    urgent = shownSwitch();
    ASSERT_TRUE(urgent);
    EXPECT_FALSE(urgent->value());
    urgent->switchWidget()->click();
    settle();
    button(s, "Save")->click();
    EXPECT_TRUE(testing_support::await(std::move(task)));
    EXPECT_EQ(sent.value(2).value("urgent"), true);

    auto again = askForm(context, "Save", asks, submit, "New thing");
    Sheet *s2 = top();
    ASSERT_TRUE(s2);
    button(s2, "Cancel")->click();
    EXPECT_FALSE(testing_support::await(std::move(again)));

    auto dismissed = askForm(context, "Save", asks, submit, "New thing");
    top()->dismiss();
    EXPECT_FALSE(testing_support::await(std::move(dismissed)));
    // Still the three earlier submissions: neither "Cancel" nor a dismissal sends anything.
    EXPECT_EQ(sent.size(), 3);
}

// The form's view goes with a dismissed sheet while the submission still
// runs; the submission's own captures must live on until it ends.
TEST_F(SheetFixture, AskFormDismissedDuringASlowSubmit) {
    QAction answer; // triggered when the server answers (a signal without a private tag)
    auto log = std::make_shared<QStringList>();
    // Captures of a coroutine lambda live in the lambda object, not in the coroutine's frame.
    // After the co_await, log is read through that object, so a copy of it must outlast the sheet.
    auto submit = [log, gate = &answer](QVariantMap values) -> QCoro::Task<void> {
        log->append("sending " + values.value("title").toString());
        co_await qCoro(gate, &QAction::triggered);
        log->append("answered");
    };
    auto task = askForm(context, "Save", {ask("title", "Title", AskKind::text)}, submit, "New thing");
    Sheet *s = top();
    ASSERT_TRUE(s);
    s->findChild<ZdField *>()->setText("Fence");
    button(s, "Save")->click();
    settle();
    ASSERT_EQ(*log, QStringList{"sending Fence"});
    // A QPointer turns null when its widget is destroyed, which makes the deletion visible below.
    QPointer<QWidget> view = s->content();
    s->dismiss();
    // The form answers false at once, although the submission is still suspended at its co_await.
    EXPECT_FALSE(testing_support::await(std::move(task)));
    settle();
    // processEvents() does not deliver deferred deletions, so they are sent by hand; otherwise the
    // view could still exist at the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view); // the view and its copy of the action are gone
    answer.trigger();
    ASSERT_TRUE(testing_support::waitUntil([&] { return log->size() == 2; }));
    EXPECT_EQ(log->last(), "answered");
}

TEST_F(SheetFixture, AskTextTrimsAndMustFill) {
    auto task = askText(context, "Send back", "Reason", "Why?", quickReasons());
    Sheet *s = top();
    ASSERT_TRUE(s);
    ZdField *f = s->findChild<ZdField *>();
    ASSERT_TRUE(f);
    ZdButton *action = button(s, "Send back");
    EXPECT_TRUE(action->disabledLook());
    // Works with either kind of editor, multi-line or single-line. Spaces alone do not count as
    // filled in.
    f->textEdit() ? f->textEdit()->setPlainText("   ") : f->lineEdit()->setText("   ");
    settle();
    EXPECT_TRUE(action->disabledLook());
    f->textEdit() ? f->textEdit()->setPlainText("  too late  ") : f->lineEdit()->setText("  too late  ");
    settle();
    EXPECT_FALSE(action->disabledLook());
    action->click();
    const auto got = testing_support::await(std::move(task));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, "too late");

    auto optional = askText(context, "Save", "Note", "Note", optionalText());
    button(top(), "Save")->click();
    // An empty answer that was saved is an engaged optional holding "", which keeps it distinct
    // from nullopt for a cancelled prompt.
    EXPECT_EQ(testing_support::await(std::move(optional)), std::optional<QString>(""));
    auto cancelled = askText(context, "Save", "Note", "Note", optionalText());
    button(top(), "Cancel")->click();
    EXPECT_EQ(testing_support::await(std::move(cancelled)), std::nullopt);
}

// After a sheet closes, the keys go back to the control that opened it, not to
// the next field of the window (a search field above it); an opener that is
// busy meanwhile leaves them with the window.
TEST_F(SheetFixture, TheKeysGoBackToTheOpener) {
    auto *search = new QLineEdit;
    auto *opener = new ZdButton("Open", [] {});
    context->setLayout(new QVBoxLayout);
    context->layout()->addWidget(search);
    context->layout()->addWidget(opener);
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    settle();
    for (bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy opener" : "opener");
        opener->setEnabled(true);
        opener->setFocus();
        ASSERT_EQ(window->focusWidget(), opener);
        auto asked = askText(opener, "Save", "Note", "Note", optionalText());
        Sheet *sheet = top();
        ASSERT_TRUE(sheet);
        settle();
        ASSERT_TRUE(sheet->isAncestorOf(window->focusWidget()) || window->focusWidget() == sheet);
        // Disabled only once the sheet is open, so the opener cannot take the focus when the sheet
        // closes.
        if (busy) opener->setEnabled(false);
        QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(testing_support::await(std::move(asked)), std::nullopt);
        settle();
        EXPECT_NE(window->focusWidget(), search);
        if (!busy) {
            EXPECT_EQ(window->focusWidget(), opener);
        }
    }
}

TEST_F(SheetFixture, FormFollowsTheWindowWhenOpened) {
    // Probes both limits, which are inclusive: 899x800 is too narrow, 900x480 is just wide, and
    // 900x479 is too low.
    for (QSize size : {QSize(899, 800), QSize(900, 480), QSize(900, 479)}) {
        window->resize(size);
        settle();
        auto task = confirm(context, "Delete", "Delete it?", dangerous());
        Sheet *s = top();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->wide(), size.width() >= 900 && size.height() >= 480) << size.width() << "x" << size.height();
        if (s->wide()) {
            EXPECT_EQ(s->face()->width(), 480);
        }
        EXPECT_EQ(button(s, "Delete")->look(), Btn::danger);
        s->dismiss(); // a tap outside gives false, like "Cancel"
        EXPECT_FALSE(testing_support::await(std::move(task)));
    }
}

TEST_F(SheetFixture, PickOneAndPickMany) {
    QList<Choice<int>> choices = {
        {1, "One", std::nullopt, nullptr}, {2, "Two", QString("second"), nullptr}, {3, "Three", std::nullopt, nullptr}};
    auto one = pickOne<int>(context, choices, "Pick", 2);
    Sheet *s = top();
    auto rows = s->findChildren<ZdRow *>();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(s->findChildren<ZdIcon *>().size() >= 1, true); // the tick on the selected row
    // Tapping a row answers at once, with no confirming button; the third row carries the value 3.
    rows[2]->click();
    EXPECT_EQ(testing_support::await(std::move(one)), std::optional<int>(3));

    auto many = pickMany<int>(context, "Done", choices, {3}, "Pick some");
    s = top();
    auto ticks = s->findChildren<TickRow *>();
    ASSERT_EQ(ticks.size(), 3);
    ticks[0]->click();
    settle();
    button(s, "Done")->click();
    const auto got = testing_support::await(std::move(many));
    ASSERT_TRUE(got);
    // The starting selection stays in front and the new tick goes behind it, giving {3, 1} rather
    // than the list order {1, 3}.
    EXPECT_EQ(*got, (QList<int>{3, 1}));

    auto unchanged = pickMany<int>(context, "Done", choices, {2}, "Pick some");
    button(top(), "Done")->click();
    EXPECT_EQ(testing_support::await(std::move(unchanged)), std::optional<QList<int>>(QList<int>{2}));

    auto dismissed = pickMany<int>(context, "Done", choices, {2}, "Pick some");
    top()->findChildren<TickRow *>()[0]->click();
    settle();
    top()->dismiss();
    // The tick made before the dismissal is dropped, and the answer is nullopt rather than the
    // starting {2}.
    EXPECT_EQ(testing_support::await(std::move(dismissed)), std::nullopt);
}

TEST_F(SheetFixture, PickDayRangeAndClampedStart) {
    // The default range runs from 1 January two years back to 1 January five years ahead: 2026
    // gives 2024 and 2031.
    EXPECT_EQ(pickDayFirst(QDate(2026, 6, 1)), QDate(2024, 1, 1));
    EXPECT_EQ(pickDayLast(QDate(2026, 6, 1)), QDate(2031, 1, 1));
    auto task = pickDay(context, QDate(2020, 5, 5), QDate(2026, 1, 1), QDate(2026, 12, 31));
    Sheet *s = top();
    ASSERT_TRUE(s);
    auto *cal = s->findChild<QCalendarWidget *>("pickDayCalendar");
    ASSERT_TRUE(cal);
    // The requested start, 2020-05-05, lies before the range, so the calendar opens on its first
    // day.
    EXPECT_EQ(cal->selectedDate(), QDate(2026, 1, 1));
    EXPECT_EQ(cal->minimumDate(), QDate(2026, 1, 1));
    cal->setSelectedDate(QDate(2026, 2, 3));
    button(s, "OK")->click();
    EXPECT_EQ(testing_support::await(std::move(task)), std::optional<QDate>(QDate(2026, 2, 3)));
}

// A drag on the phone sheet's top: a short one settles back, a long one dismisses.
TEST_F(SheetFixture, PhoneSheetDraggedDownIsDismissed) {
    window->resize(600, 800);
    settle();
    auto task = confirm(context, "Delete", "Delete it?");
    Sheet *s = top();
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->wide());
    QWidget *face = s->face();
    const int restTop = face->y();
    auto drag = [&](int by) {
        const QPointF at(face->width() / 2.0, 12);
        // Taken once before the sheet moves. Mapping it again after the move would add the sheet's
        // own shift to the pointer's position.
        const QPointF global = face->mapToGlobal(at);
        auto send = [&](QEvent::Type type, QPointF local, QPointF g, Qt::MouseButtons buttons) {
            QMouseEvent e(type, local, g, Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(face, &e);
        };
        send(QEvent::MouseButtonPress, at, global, Qt::LeftButton);
        send(QEvent::MouseMove, at + QPointF(0, by), global + QPointF(0, by), Qt::LeftButton);
        // sendEvent() delivers synchronously, so the position can be checked before the release
        // and without settling.
        EXPECT_EQ(face->y(), restTop + by) << "the sheet follows the finger";
        send(QEvent::MouseButtonRelease, at + QPointF(0, by), global + QPointF(0, by), Qt::NoButton);
        settle();
    };
    // The dismissal threshold lies somewhere between these two drags: for a face 400 high, 50
    // springs back and 200 closes the sheet.
    drag(face->height() / 8);
    ASSERT_FALSE(s->finished());
    EXPECT_EQ(face->y(), restTop);
    drag(face->height() / 2);
    EXPECT_FALSE(testing_support::await(std::move(task)));
}

} // namespace
