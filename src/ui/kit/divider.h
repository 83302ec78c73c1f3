#pragma once
// The kit's one hairline: a one-pixel line in the line colour, across a card,
// a form or a column, or down between two panes.
#include <QWidget>

class Divider : public QWidget {
public:
    // Across: 1 px high. Down: 1 px wide.
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};
