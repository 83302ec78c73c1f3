/*
 * Declares a chip whose label, tone and icon are set once, at construction, and a row that hands
 * the widgets it is given to a wrapping layout and counts them there.
 */
#pragma once
// The chip (24 px, tone-coloured) and the wrap of chips.
#include <QWidget>

class ZdChip : public QWidget {
    Q_OBJECT
public:
    ZdChip(const QString &label, const QString &tone = QStringLiteral("grey"), const QString &icon = {},
           QWidget *parent = nullptr);
    QString label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString label_, tone_, icon_;
};

class ChipRow : public QWidget {
    Q_OBJECT
public:
    explicit ChipRow(const QList<QWidget *> &items, QWidget *parent = nullptr);
    int count() const;
};
