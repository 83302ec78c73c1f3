#pragma once
// A Material icon glyph at a pixel size in a palette colour.
#include "ui/kit/text_style.h"

#include <QWidget>

class ZdIcon : public QWidget {
    Q_OBJECT
public:
    ZdIcon(const QString &name, qreal size, ColorFn color = {}, QWidget *parent = nullptr);
    void setName(const QString &name);
    void setColor(ColorFn color);
    QString name() const { return name_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString name_;
    qreal size_;
    ColorFn color_;
};

class QPainter;
// Draws an icon centred in a rectangle (for widgets that paint their parts).
void paintIcon(QPainter &p, const QRectF &rect, const QString &name, qreal size, const QColor &color);
