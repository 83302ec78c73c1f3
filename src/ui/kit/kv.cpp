/*
 * Builds the whole line in the constructor, from two texts in a row; there is no setter for either
 * text.
 */
#include "ui/kit/kv.h"

#include "ui/kit/text.h"

#include <QHBoxLayout>

Kv::Kv(const QString &key, const QString &value, ColorFn valueColor, bool strong, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *k = new ZdText(key, ts(role(&ZdColors::muted), 22, 15), this);
    // Expanding with stretch 1, the key takes the spare width and so pushes the value to the end.
    k->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(k, 1, Qt::AlignTop);
    auto *v = new ZdText(value, ts(std::move(valueColor), 22, 15, strong ? 600 : 500), this);
    v->setAlignment(Qt::AlignRight);
    v->setObjectName(QStringLiteral("zdKvValue"));
    row->addWidget(v, 0, Qt::AlignTop);
    setAccessibleName(key + QStringLiteral(": ") + value);
}
