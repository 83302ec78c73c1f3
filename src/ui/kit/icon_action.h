#pragma once
// A round 40 px icon button for a screen's header actions ("More"): the icon
// in ink, the tooltip as its spoken name.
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
