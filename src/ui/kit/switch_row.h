#pragma once
// A row with a switch at its end. A tap on the row or on the switch turns the
// switch over at once and calls change with the value it now shows; an owner
// that keeps another value (a refused change) puts it back with setValue.
#include "ui/kit/row.h"

class ZdSwitch : public ZdTappable {
    Q_OBJECT
public:
    // Named by what it switches (a switch row's label).
    ZdSwitch(const QString &name, bool on, std::function<void()> onTap, QWidget *parent = nullptr);
    bool isOn() const { return on_; }
    void setOn(bool on);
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
    bool value() const { return switch_->isOn(); }
    // Shows the value; calls nobody.
    void setValue(bool value);

private:
    void flip();

    ZdSwitch *switch_ = nullptr;
    std::function<void(bool)> change_;
};
