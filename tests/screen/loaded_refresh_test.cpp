// A live change that refreshes a Loaded list must leave the user where they
// were: the screen's list scroll, inner scroll areas, the focused field and
// the text being typed.
#include "test_support.h"
#include "ui/kit/loaded.h"
#include "ui/scaffold/screen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One pass isn't enough: handling an event can post further ones, such as a layout request after a
// resize, so the queue is run four times before anything is measured.
void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// Rows of a list as a reader would deliver them, with a version per answer.
struct Rows {
    QStringList names;
    // state() hands this number out as dataVersion. Loaded takes an unchanged number to mean there
    // is nothing new, so a change to names that leaves it alone would go unnoticed.
    quint64 version = 1;
    int builds = 0;

    // Inserts in the middle, so the rows after it all shift: with 60 names the new one lands at
    // index 30, with two at index 1.
    void change(const QString &name) {
        names.insert(names.size() / 2, name);
        ++version;
    }
    LoadedState state() const { return {.hasData = true, .error = {}, .running = false, .dataVersion = version}; }
    // Makes wholly new widgets on each call, with an empty note and the log at its top. Text,
    // focus or scroll seen after a rebuild must therefore have been carried over from the old
    // content.
    QWidget *build() {
        ++builds;
        auto *view = new QWidget;
        auto *col = new QVBoxLayout(view);
        auto *log = new QPlainTextEdit;
        log->setObjectName("log");
        // 80 lines in a box 120 high give the log a scroll range of its own, separate from the
        // screen's list.
        log->setFixedHeight(120);
        QStringList lines;
        for (int i = 0; i < 80; ++i) lines << QString("line %1").arg(i);
        log->setPlainText(lines.join('\n'));
        col->addWidget(log);
        for (int i = 0; i < names.size(); ++i) {
            auto *row = new QLabel(names[i]);
            row->setFixedHeight(48);
            col->addWidget(row);
            // The note exists only with at least 31 names, so content built from a short list has
            // none.
            if (i == 30) {
                auto *note = new QLineEdit;
                note->setObjectName("note");
                col->addWidget(note);
            }
        }
        return view;
    }
};

struct Case {
    const char *name;
    QSize window;
};

TEST(LoadedRefresh, ALiveChangeKeepsScrollFocusAndTypedText) {
    for (const Case &c : {Case{"phone", {390, 844}}, Case{"wide", {1280, 800}}}) {
        Rows rows;
        for (int i = 0; i < 60; ++i) rows.names << QString("Task %1").arg(i);
        // Both callbacks hold rows by reference. It is declared before win, so it outlives the
        // window and the widgets in it.
        auto *loaded = new Loaded([&] { return rows.state(); }, [&] { return rows.build(); });
        auto *heading = new QLabel("Open tasks");
        ScreenParams p;
        p.title = "Tasks";
        p.children = {heading, loaded};
        QWidget win;
        auto *lay = new QVBoxLayout(&win);
        lay->setContentsMargins(0, 0, 0, 0);
        auto *screen = new Screen(p);
        lay->addWidget(screen);
        win.resize(c.window);
        win.show();
        win.activateWindow();
        settle();

        auto *note = loaded->content()->findChild<QLineEdit *>("note");
        ASSERT_TRUE(note) << c.name;
        QScrollBar *list = screen->list()->verticalScrollBar();
        // A scroll bar clamps what it is given, so the range is checked first. 60 rows of 48 make
        // 2880, and less 844 of window that still leaves more than the 1400 used below.
        ASSERT_GT(list->maximum(), 1500) << c.name;
        note->setFocus();
        // Real key events mark the field as modified, which setText would not do; the last part of
        // the test depends on that mark.
        QTest::keyClicks(note, "half a sen");
        // Set after focusing and typing, so that neither can move the list away from 1400
        // afterwards.
        list->setValue(1400);
        auto *log = loaded->content()->findChild<QPlainTextEdit *>("log");
        log->verticalScrollBar()->setValue(25);
        QWidget *before = loaded->content();

        rows.change("Task arrived live");
        loaded->refresh();
        // Checked before events run as well as after, so the list may not jump to the top for a
        // moment and then come back.
        EXPECT_EQ(list->value(), 1400) << c.name;
        settle();

        // A different widget proves that the content was rebuilt, so the checks below are about
        // restored state and not about widgets that simply stayed.
        EXPECT_NE(loaded->content(), before) << c.name;
        EXPECT_EQ(list->value(), 1400) << c.name;
        auto *newNote = loaded->content()->findChild<QLineEdit *>("note");
        ASSERT_TRUE(newNote) << c.name;
        EXPECT_EQ(newNote->text(), "half a sen") << c.name;
        EXPECT_EQ(QApplication::focusWidget(), newNote) << c.name;
        EXPECT_EQ(loaded->content()->findChild<QPlainTextEdit *>("log")->verticalScrollBar()->value(), 25) << c.name;

        // Typing goes on where it stopped.
        QTest::keyClicks(newNote, "tence");
        // This also pins the cursor: if the restored text were selected, the new keys would
        // replace it and leave just "tence".
        EXPECT_EQ(newNote->text(), "half a sentence") << c.name;

        // A second change with nothing typed: text comes from the data again.
        newNote->setModified(false);
        rows.change("Another");
        loaded->refresh();
        settle();
        EXPECT_EQ(loaded->content()->findChild<QLineEdit *>("note")->text(), "") << c.name;
        EXPECT_EQ(list->value(), 1400) << c.name;
    }
}

TEST(LoadedRefresh, AnUpdaterTakesNewDataInPlace) {
    Rows rows;
    rows.names = {"a", "b"};
    Loaded loaded([&] { return rows.state(); }, [&] { return rows.build(); });
    int updates = 0;
    bool accept = true;
    // The updater is offered the current content before any rebuild. Returning true keeps that
    // widget, false hands the data to the builder.
    loaded.setUpdater([&](QWidget *content) {
        ++updates;
        EXPECT_EQ(content, loaded.content());
        return accept;
    });
    QWidget *first = loaded.content();
    rows.change("c");
    loaded.refresh();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(loaded.content(), first);
    // The one build is the first, made at version 1; version 2 went through the updater.
    EXPECT_EQ(rows.builds, 1);
    loaded.refresh(); // same version: nothing to do
    EXPECT_EQ(updates, 1);

    // An updater that cannot take the data leaves it to the builder.
    accept = false;
    rows.change("d");
    loaded.refresh();
    // Version 3 is offered to the updater once, refused, and then built, which makes two calls and
    // two builds in total.
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(rows.builds, 2);
    EXPECT_NE(loaded.content(), first);
}

} // namespace
