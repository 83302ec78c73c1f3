/*
 * Builds the layout pieces that prompts share, each returned as a new widget without a parent, so
 * the caller must put it into a layout or under another parent. Slots work as a pair: newSlot
 * makes an empty box with a layout, and fillSlot swaps what that layout holds.
 */
#include "ui/prompts/prompt_parts.h"

#include "ui/kit/kit.h"

#include <QVBoxLayout>

QWidget *bodyBox(QList<QWidget *> parts) {
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(16, 0, 16, 20);
    lay->setSpacing(16);
    // A null part is skipped, so a caller can list an optional piece without a test.
    for (QWidget *p : parts)
        if (p) lay->addWidget(p);
    return box;
}

QWidget *headingGroup(const QString &title, const std::optional<QString> &about) {
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    lay->addWidget(new ZdText(title, ts({}, 28, 22, 600)));
    if (about) lay->addWidget(new ZdText(*about, ts(role(&ZdColors::muted), std::nullopt, 15)));
    return box;
}

ButtonPair buttonPair(const QString &action, std::function<void()> onAction, std::function<void()> onCancel, Btn look) {
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    auto *a = new ZdButton(action, std::move(onAction), look);
    auto *c = new ZdButton(QStringLiteral("Cancel"), std::move(onCancel), Btn::text);
    c->setFixedButtonHeight(44);
    lay->addWidget(a);
    lay->addWidget(c);
    return {box, a, c};
}

// Replaces the one widget of a slot.
void fillSlot(QWidget *slot, QWidget *content) {
    QLayout *lay = slot->layout();
    while (QLayoutItem *item = lay->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Deletion waits for the event loop because the old content may be the sender of the
            // very call that replaces it.
            w->deleteLater();
        }
        // takeAt hands over the layout item, which does not own its widget.
        delete item;
    }
    if (content) lay->addWidget(content);
}

QWidget *newSlot() {
    auto *slot = new QWidget;
    auto *lay = new QVBoxLayout(slot);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    return slot;
}
