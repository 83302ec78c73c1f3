#pragma once
// A round 40 px icon button of a bar (chat, more), named by its tooltip.
#include "ui/kit/tappable.h"

class IconAction : public ZdTappable {
    Q_OBJECT
public:
    IconAction(const QString &icon, const QString &tooltip, std::function<void()> onTap, QWidget *parent = nullptr);
    QString icon() const { return icon_; }
    QSize sizeHint() const override { return {40, 40}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintFace(QPainter &p) override;

private:
    QString icon_;
};
