#pragma once
// Selectable pills for one or several chosen values, and the segmented control.
#include "ui/kit/fade_color.h"
#include "ui/kit/tappable.h"

#include <QSet>

struct PillItem {
    QString value;
    QString label;
};

// One stadium-shaped pick: chosen, face primary with onPrimary text; else
// surface, outline border, ink text. Seg's segments use the inverse look.
class Pill : public ZdTappable {
    Q_OBJECT
public:
    enum class Look { pill, segment };
    Pill(const QString &label, bool chosen, Look look, std::function<void()> onTap, QWidget *parent = nullptr);
    bool chosen() const { return chosen_; }
    void setPillHeight(int h);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont font() const;
    bool chosen_;
    Look look_;
    int height_;
    FadeColor face_, border_, ink_;
};

class Pills : public QWidget {
    Q_OBJECT
public:
    Pills(const QString &label, const QList<PillItem> &items, const QSet<QString> &chosen,
          std::function<void(const QString &)> pick, QWidget *parent = nullptr);
    QList<Pill *> pills() const { return pills_; }

private:
    QList<Pill *> pills_;
};
