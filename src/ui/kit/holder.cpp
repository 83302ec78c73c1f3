#include "ui/kit/holder.h"

#include <QVBoxLayout>

QWidget *contentHolder(int spacing) {
    auto *w = new QWidget;
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(spacing);
    return w;
}

void putInHolder(QWidget *holder, QWidget *content, Qt::Alignment align, WhenEmpty empty) {
    if (!holder) return;
    auto *lay = static_cast<QVBoxLayout *>(holder->layout());
    while (QLayoutItem *item = lay->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once, so the old content never shows beside the new one until it goes.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (content) lay->addWidget(content, 0, align);
    if (empty == WhenEmpty::hide) holder->setVisible(content != nullptr);
}
