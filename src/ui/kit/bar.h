#pragma once
// A 6 px progress bar: the track in line, the filled part in ok.
#include <QWidget>

class Bar : public QWidget {
    Q_OBJECT
public:
    explicit Bar(qreal fraction, QWidget *parent = nullptr);
    qreal fraction() const { return fraction_; } // limited to 0..1
    void setFraction(qreal fraction);
    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal fraction_ = 0;
};
