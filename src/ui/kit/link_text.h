#pragma once
// A text button in the accent colour: 14/21 weight 600, 4 px padding.
#include "ui/kit/tappable.h"

class LinkText : public ZdTappable {
    Q_OBJECT
public:
    LinkText(const QString &text, std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintFace(QPainter &p) override;
};
