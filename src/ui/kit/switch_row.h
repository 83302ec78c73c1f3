#pragma once
// A row with a switch at its end; the row and the switch both call change
// with the opposite of the value.
#include "ui/kit/row.h"

class ZdSwitch : public ZdTappable {
    Q_OBJECT
public:
    // Named by what it switches (a switch row's label).
    ZdSwitch(const QString &name, bool on, std::function<void()> onTap, QWidget *parent = nullptr);
    bool isOn() const { return on_; }
    QSize sizeHint() const override { return {52, 32}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintFace(QPainter &p) override;

private:
    bool on_;
};

class SwitchRow : public ZdRow {
    Q_OBJECT
public:
    SwitchRow(const QString &label, std::optional<QString> subtitle, bool value, std::function<void(bool)> change,
              QWidget *parent = nullptr);
    ZdSwitch *switchWidget() const { return switch_; }

private:
    ZdSwitch *switch_ = nullptr;
};
