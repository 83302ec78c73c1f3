#pragma once
// A key and value line: the key muted at the start, the value at the end.
#include "ui/kit/text_style.h"

#include <QWidget>

class Kv : public QWidget {
    Q_OBJECT
public:
    Kv(const QString &key, const QString &value, ColorFn valueColor = {}, bool strong = false,
       QWidget *parent = nullptr);
};
