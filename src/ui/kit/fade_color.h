#pragma once
// A colour that eases to each new target over 200 ms, redrawing its widget.
// Only a change of state fades (enabled, busy, chosen): a new theme switches
// at once, so no widget is caught half-way between two palettes.
#include <QColor>
#include <QObject>
#include <QVariantAnimation>

class QWidget;

class FadeColor : public QObject {
public:
    explicit FadeColor(QWidget *widget, int ms = 200);
    // The colour to paint now on the way to target; a new target starts a fade.
    QColor at(const QColor &target);
    // Jump to the target with no fade.
    void jump(const QColor &target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariantAnimation anim_;
    QColor target_;
    QColor current_;
    bool themeChanged_ = false;
};
