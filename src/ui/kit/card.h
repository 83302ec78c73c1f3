#pragma once
// Surfaces: the bordered card, the card of rows with dividers, and the card
// with actions beside (600 px and wider) or under its content.
#include "ui/kit/tappable.h"

#include <QMargins>
#include <QPointer>
#include <functional>

class QBoxLayout;
class RowFiller;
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

// Rows a list card makes only when they are wanted: how many there are and
// how to make the one at an index (it may hand back a row it kept).
struct RowMaker {
    int count = 0;
    std::function<QWidget *(int index)> make;
};

class ListCard : public ZdCard {
    Q_OBJECT
public:
    // Up to this many rows are made at once; a longer list makes its first
    // rows and the rest as the enclosing scroll area comes near them, a chunk
    // per event-loop turn, so that a list of any length costs what is shown
    // and a jump to its end keeps the window answering.
    static constexpr int kAllAtOnce = 100;
    static constexpr int kFirstRows = 20;
    // At most this many rows are made in one turn. They are laid out in a
    // chunk of their own, shown once, so that the layouts above are activated
    // once per chunk, not once per row; a refresh adds new rows to the chunks
    // of their neighbours up to this many a chunk.
    static constexpr int kRowsPerTurn = 100;
    // Rows are made for this long a turn; showing them once made costs about
    // twice that again, and the layout and the paint follow in the same turn.
    static constexpr int kMakeMsPerTurn = 3;
    explicit ListCard(const QList<QWidget *> &rows, QWidget *parent = nullptr);
    explicit ListCard(RowMaker rows, QWidget *parent = nullptr);
    // Every row of the list, made or not yet.
    int rowCount() const { return maker_.make ? maker_.count : int(rows_.size()); }
    int madeCount() const { return int(rows_.size()); }
    int dividerCount() const { return qMax(0, rowCount() - 1); }
    // Puts these rows in, in this order, keeping the ones already here in place
    // (a row of another card moves over); rows left out stay children for the
    // caller to delete.
    void setRows(const QList<QWidget *> &rows);
    // The same from a maker: as many rows as were made are made again now, so
    // what is shown stays; the others when they are wanted.
    void setRows(RowMaker rows);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void putRows(const QList<QWidget *> &rows);
    void makeUpTo(int count, qint64 untilMs);
    // One turn's rows, while the part not made yet comes within a screen of the view.
    void fillStep();
    bool filling() const { return maker_.make && next_ < maker_.count; }
    int madeEnd(const QWidget *viewport) const;
    void placeRest();
    void relayChunks();

    QWidget *box_;
    QBoxLayout *col_;
    QList<QWidget *> rows_;
    QList<QWidget *> chunks_; // the widgets that hold the rows, in order
    RowMaker maker_;
    int next_ = 0; // the index of the next row to make
    QWidget *rest_ = nullptr; // stands for the rows not made yet
    int madeHeight_ = 0, madeAtWidth_ = -1;
    RowFiller *filler_;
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
