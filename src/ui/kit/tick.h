#pragma once
// The tick box and the row that carries one.
#include "ui/kit/row.h"

class TickBox : public QWidget {
    Q_OBJECT
public:
    explicit TickBox(bool ticked, QWidget *parent = nullptr);
    bool ticked() const { return ticked_; }
    QSize sizeHint() const override { return {24, 24}; }
    QSize minimumSizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool ticked_;
};

// A tick box to press on its own (in a table cell, as a row's leading mark),
// announced as a tick box with its state and named by what it ticks
// ("Select <item>", "Pay <description>").
class TickButton : public ZdTappable {
    Q_OBJECT
public:
    TickButton(const QString &name, bool ticked, std::function<void()> onTap, QWidget *parent = nullptr);
    bool ticked() const { return checkedState().value_or(false); }
    QSize sizeHint() const override { return {28, 28}; }
};

class TickRow : public ZdRow {
    Q_OBJECT
public:
    TickRow(const QString &title, std::optional<QString> subtitle, bool ticked, std::function<void()> onTap,
            QWidget *parent = nullptr);
};
