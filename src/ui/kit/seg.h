#pragma once
// The segmented control: a sideways-scrolling row of segments, 36 px high on
// wide windows and 44 px otherwise.
#include "ui/kit/pills.h"

#include <QScrollArea>

class Seg : public QScrollArea {
    Q_OBJECT
public:
    Seg(const QList<PillItem> &items, const QString &chosen, std::function<void(const QString &)> pick,
        QWidget *parent = nullptr);
    QList<Pill *> segments() const { return segments_; }
    int segmentHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void refresh();
    QList<Pill *> segments_;
};
