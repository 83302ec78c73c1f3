#pragma once
// Surfaces: the bordered card, the card of rows with dividers, and the card
// with actions beside (600 px and wider) or under its content.
#include "ui/kit/tappable.h"

#include <QMargins>

class QBoxLayout;
class Two;

class ZdCard : public ZdTappable {
    Q_OBJECT
public:
    static QMargins defaultPadding() { return {16, 14, 16, 16}; }
    explicit ZdCard(QWidget *child, QMargins padding = defaultPadding(), std::function<void()> onTap = {},
                    QWidget *parent = nullptr);
    QWidget *child() const { return child_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *child_;
};

class ListCard : public ZdCard {
    Q_OBJECT
public:
    explicit ListCard(const QList<QWidget *> &rows, QWidget *parent = nullptr);
    int rowCount() const { return rows_.size(); }
    int dividerCount() const { return qMax(0, int(rows_.size()) - 1); }
    // Puts these rows in, in this order, keeping the ones already here in place
    // (a row of another card moves over); rows left out stay children for the
    // caller to delete.
    void setRows(const QList<QWidget *> &rows);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *box_;
    QBoxLayout *col_;
    QList<QWidget *> rows_;
};

class ActionCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kActionsWidth = 280;
    static constexpr int kBreak = 600;
    ActionCard(QWidget *content, Two *actions, QWidget *parent = nullptr);
    bool actionsBeside() const { return beside_; }
    QWidget *content() const { return content_; }
    QWidget *actions() const { return actions_; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void arrange(bool beside);
    QWidget *content_;
    QWidget *actions_;
    QWidget *contentBox_;
    QWidget *actionsBox_;
    QBoxLayout *layout_;
    bool beside_ = false;
};
