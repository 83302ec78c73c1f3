/*
 * Plays a press whose answer gets lost and a second press at the same point, and tells which
 * records changed status. The press function arms the server's fault, clicks by window
 * coordinates, and waits for the button, the snack bar and the caller's condition before it clicks
 * again. A test can take statusesIn() before and after, and changedBetween() gives the ids that
 * differ.
 */
#include "lost_answer.h"

#include "screen_testing.h"
#include "test_support.h"
#include "ui/kit/action_button.h"
#include "ui/kit/toast.h"

#include <QTest>

namespace testing_support {

QMap<QString, QString> statusesIn(DemoStandin &server, const QString &table) {
    // The table is one of the test's own names, never an input.
    const QString all = server.scalar("SELECT group_concat(id || '=' || status, char(10)) FROM " + table).toString();
    QMap<QString, QString> out;
    // Rows a1 and b2 arrive as "a1=open", a line feed, "b2=done". A record whose status is NULL
    // makes a NULL text, which group_concat leaves out, so it is missing from the map.
    for (const QString &line : all.split('\n', Qt::SkipEmptyParts)) {
        const qsizetype at = line.indexOf('=');
        out.insert(line.left(at), line.mid(at + 1));
    }
    return out;
}

QStringList changedBetween(const QMap<QString, QString> &before, const QMap<QString, QString> &after) {
    QStringList out;
    // Walks `after`, so a new record counts as changed if its status is not empty, while a record
    // that has gone is not reported.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value()) out << it.key();
    return out;
}

QPointer<QWidget> clickAt(QWidget *window, QPoint at) {
    QWidget *target = window->childAt(at);
    if (!target) target = window;
    // Guarded before the click, since the click may delete its target; the caller then gets null.
    QPointer<QWidget> hit(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
    return hit;
}

namespace {

// The action button that stands at or above the widget, if any.
ActionButton *actionButtonAt(QWidget *w) {
    // A click can land on a child inside the button, so the parents are searched too. A null
    // widget gives null.
    for (; w; w = w->parentWidget())
        if (auto *b = qobject_cast<ActionButton *>(w)) return b;
    return nullptr;
}

} // namespace

LostPress pressLosingTheAnswerThenAgain(DemoStandin &server, QWidget *button, const QByteArray &method,
                                        const QString &path, const std::function<bool()> &meanwhile) {
    LostPress out;
    QPointer<QWidget> pressed(button);
    // The press goes where the button stands once its pane is laid out.
    settle();
    // The button can be deleted while the pane settles; the result then stays empty.
    if (!pressed) return out;
    QWidget *window = button->window();
    // Taken before the first press, as the button may move or vanish after it.
    const QPoint at = button->mapTo(window, button->rect().center());
    // Armed after settling, so that a request made by the layout turn does not use up the fault.
    server.dropAfterNext(method, path);
    QPointer<ActionButton> first(actionButtonAt(clickAt(window, at)));
    // A deleted button counts as finished, but the snack bar must have come as well.
    waitUntil([&] { return (!first || !first->busy()) && SnackBar::current(window) != nullptr; });
    out.told = snackText(window);
    out.meanwhile = waitUntil(meanwhile);
    settle();
    out.again = clickAt(window, at);
    QPointer<ActionButton> second(actionButtonAt(out.again));
    waitUntil([&] { return !second || !second->busy(); });
    settle();
    return out;
}

} // namespace testing_support
