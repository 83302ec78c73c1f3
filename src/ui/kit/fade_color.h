#pragma once
// A colour that eases to each new target over 200 ms, redrawing its widget.
#include <QColor>
#include <QObject>
#include <QVariantAnimation>

class QWidget;

class FadeColor : public QObject {
public:
    explicit FadeColor(QWidget *widget, int ms = 200);
    // The colour to paint now on the way to target; a new target starts a fade.
    QColor at(const QColor &target);
    // Jump to the target with no fade (a theme change may switch at once).
    void jump(const QColor &target);

private:
    QVariantAnimation anim_;
    QColor target_;
    QColor current_;
};
