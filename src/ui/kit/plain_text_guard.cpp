/*
 * Filters the application's events and sets the text format of labels on their Polish event, which
 * comes before a widget is first shown.
 */
#include "ui/kit/plain_text_guard.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace {
const char *const kRich = "zdRich";

class PlainTextGuard : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Polish) {
            if (auto *label = qobject_cast<QLabel *>(watched); label && !label->property(kRich).toBool())
                label->setTextFormat(Qt::PlainText);
        }
        return false;
    }
};
} // namespace

void installPlainTextGuard() {
    static PlainTextGuard *guard = nullptr;
    // Repeated calls do nothing; a call before the application exists leaves guard null, so a
    // later one can still install it.
    if (guard || !qApp) return;
    guard = new PlainTextGuard;
    guard->setParent(qApp);
    qApp->installEventFilter(guard);
}

void markOwnRichText(QLabel *label) {
    label->setProperty(kRich, true);
    label->setTextFormat(Qt::RichText);
}
