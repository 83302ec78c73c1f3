/*
 * Carries what the user had in one widget tree over to another built in its place: typed text,
 * scroll positions and focus. capture() notes each place below the old root as a path of keys and
 * sibling counts rather than a pointer, so it can be looked up among different widgets. find()
 * walks such a path in the new tree, and a place that no longer exists is skipped. restore() puts
 * text back first, then focus, then scrolling, because text can change how far an area scrolls.
 */
#include "ui/kit/view_state.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

namespace {

constexpr char kRecordProperty[] = "zdRecordId";

// A record id outranks an object name, and a name outranks the class: "@17", "#note" or
// "QLineEdit". The prefixes keep the three kinds apart.
QString keyOf(const QObject *o) {
    const QString record = o->property(kRecordProperty).toString();
    if (!record.isEmpty()) return QLatin1Char('@') + record;
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                     : QLatin1Char('#') + o->objectName();
}

bool isRecordKey(const QString &key) { return key.startsWith(QLatin1Char('@')); }

// Windows such as open dialogs are left out, so opening one does not shift the sibling counts that
// paths rely on.
QList<QWidget *> childWidgets(const QWidget *parent) {
    QList<QWidget *> out;
    for (QObject *o : parent->children())
        if (o->isWidgetType() && !static_cast<QWidget *>(o)->isWindow()) out.append(static_cast<QWidget *>(o));
    return out;
}

// The editors whose text the user may be typing: line edits and both text edits.
bool userTyped(const QWidget *w) {
    // setText() clears a line edit's modified flag, so text the program filled in is not taken for
    // typing.
    if (auto *line = qobject_cast<const QLineEdit *>(w)) return line->isModified() && !line->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return plain->document()->isModified() && !plain->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(w)) return rich->document()->isModified() && !rich->isReadOnly();
    return false;
}

QString textOf(const QWidget *w, int *cursor) {
    if (auto *line = qobject_cast<const QLineEdit *>(w)) {
        *cursor = line->cursorPosition();
        return line->text();
    }
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w)) {
        *cursor = plain->textCursor().position();
        return plain->toPlainText();
    }
    auto *rich = qobject_cast<const QTextEdit *>(w);
    *cursor = rich->textCursor().position();
    return rich->toPlainText();
}

template <typename Edit> void putPlain(Edit *edit, const QString &text, int cursor) {
    if (edit->toPlainText() != text) edit->setPlainText(text);
    // Counts as typed again, so a later capture() carries the text over as well.
    edit->document()->setModified(true);
    QTextCursor c = edit->textCursor();
    c.setPosition(qBound(0, cursor, int(text.size())));
    edit->setTextCursor(c);
}

void putText(QWidget *w, const QString &text, int cursor) {
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        if (line->text() != text) line->setText(text);
        line->setModified(true);
        line->setCursorPosition(cursor);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        putPlain(plain, text, cursor);
    } else if (auto *rich = qobject_cast<QTextEdit *>(w)) {
        putPlain(rich, text, cursor);
    }
}

// Lays out from the new view up and lets every enclosing scroll area fit its
// range to it now, so the old positions are in range before they are set.
void settle(QWidget *root) {
    // A scroll area's content lies below it, where the climb through the parents would not reach.
    if (auto *area = qobject_cast<QScrollArea *>(root); area && area->widget() && area->widget()->layout())
        area->widget()->layout()->activate();
    for (QWidget *w = root; w; w = w->parentWidget()) {
        if (w->layout()) w->layout()->activate();
        if (qobject_cast<QAbstractScrollArea *>(w)) {
            // Sent rather than posted, so the area handles it before this returns.
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(w, &request);
        }
    }
}

} // namespace

ViewState::Path ViewState::pathOf(const QWidget *root, const QWidget *widget) {
    Path path;
    for (const QWidget *w = widget; w && w != root; w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        if (!parent) return {};
        const QString key = keyOf(w);
        // Counts earlier siblings with the same key: under a parent holding a QLabel and two
        // unnamed QLineEdits, the second edit gets "QLineEdit" and 1.
        int nth = 0;
        for (QWidget *sibling : childWidgets(parent)) {
            if (sibling == w) break;
            if (keyOf(sibling) == key) ++nth;
        }
        path.prepend({key, nth});
    }
    return path;
}

void ViewState::markRecord(QWidget *widget, const QString &recordId) {
    if (widget) widget->setProperty(kRecordProperty, recordId);
}

QString ViewState::recordOf(const QWidget *widget) {
    return widget ? widget->property(kRecordProperty).toString() : QString();
}

QWidget *ViewState::find(QWidget *root, const Path &path) {
    QWidget *at = root;
    qsizetype from = 0;
    // Below the innermost record the place is followed as before; above it the
    // record is looked for wherever it now stands.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        // For the path QWidget, @17, #note the search looks for @17 anywhere below the root, and
        // only #note is then followed from there.
        if (!isRecordKey(path[i].first)) continue;
        int seen = 0;
        at = nullptr;
        for (QWidget *w : root->findChildren<QWidget *>()) {
            if (w->isWindow() || keyOf(w) != path[i].first) continue;
            if (seen++ == path[i].second) {
                at = w;
                break;
            }
        }
        // A record that is gone ends the search, so its text or scroll position does not land on
        // another record.
        if (!at) return nullptr;
        from = i + 1;
        break;
    }
    for (const auto &[key, nth] : path.mid(from)) {
        QWidget *next = nullptr;
        int seen = 0;
        for (QWidget *child : childWidgets(at)) {
            if (keyOf(child) != key) continue;
            if (seen++ == nth) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

ViewState ViewState::capture(QWidget *root) {
    ViewState s;
    if (!root) return s;
    QList<QWidget *> below = root->findChildren<QWidget *>();
    below.prepend(root);
    for (QWidget *w : std::as_const(below)) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            const int h = area->horizontalScrollBar()->value(), v = area->verticalScrollBar()->value();
            // Areas at 0, 0 are not noted, which lets restore() return early when nothing else was
            // found.
            if (h || v) s.inner_.append({pathOf(root, w), h, v});
        }
        if (userTyped(w)) {
            Typed t{pathOf(root, w), {}, 0};
            t.text = textOf(w, &t.cursor);
            s.typed_.append(t);
        }
    }
    // The areas around the root lie outside the tree that paths describe, so their bars are kept
    // directly.
    for (QWidget *w = root->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                if (bar->value()) s.outer_.append({bar, bar->value()});
    }
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == root || root->isAncestorOf(focus))) s.focus_ = pathOf(root, focus);
    return s;
}

void ViewState::restoreScrolls(QWidget *root) const {
    for (const Scroll &s : inner_) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(find(root, s.path))) {
            // setValue() clamps to the present range, so the range must be brought up to date
            // first.
            settle(area);
            area->horizontalScrollBar()->setValue(s.horizontal);
            area->verticalScrollBar()->setValue(s.vertical);
        }
    }
    for (const auto &[bar, value] : outer_)
        if (bar) bar->setValue(value);
}

void ViewState::restore(QWidget *root) const {
    if (!root) return;
    // Nothing to put back (a first view): its layout runs on its own turn, at
    // the size it is shown at, rather than now and again then.
    if (typed_.isEmpty() && !focus_ && inner_.isEmpty() && outer_.isEmpty()) return;
    // Setting a text cursor can scroll its editor, so this comes before the scroll positions.
    for (const Typed &t : typed_)
        if (QWidget *w = find(root, t.path)) putText(w, t.text, t.cursor);
    if (focus_) {
        QWidget *w = find(root, *focus_);
        if (w && w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::OtherFocusReason);
    }
    settle(root);
    restoreScrolls(root);
    if (inner_.isEmpty() && outer_.isEmpty()) return;
    QPointer<QWidget> guard(root);
    // A copy, since this object may be gone when the timer fires.
    const ViewState copy = *this;
    // Set once more on the next turn of the event loop, as layouts still pending now can change
    // the ranges. With root as context the call is dropped if root is destroyed first.
    QTimer::singleShot(0, root, [guard, copy] {
        if (guard) copy.restoreScrolls(guard);
    });
}
