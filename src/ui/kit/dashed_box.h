#pragma once
// A child with a dashed rounded outline drawn over its whole size.
#include <QWidget>

class DashedBox : public QWidget {
    Q_OBJECT
public:
    DashedBox(QWidget *child, qreal radius = 10, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *outline_;
};
