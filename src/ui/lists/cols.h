#pragma once
// Cards laid out in columns that give way as the width shrinks: all columns
// in one row while they fit; else, with two or more fixed columns, the
// flexible ones first and the fixed ones stacked in one column at the right;
// else everything in one column.
#include <QList>
#include <QWidget>
#include <optional>

struct ColSpec {
    QList<QWidget *> children; // null entries are dropped
    std::optional<qreal> width; // fixed width; absent: flexible
    qreal gap = 22; // between its children
};

class Cols : public QWidget {
    Q_OBJECT
public:
    enum class Mode { row, flexFirst, column };

    // One laid-out column: its left edge, width and the children it holds.
    struct Column {
        int x = 0;
        int width = 0;
        qreal gap = 0;
        QList<QWidget *> children;
    };

    Cols(QList<ColSpec> columns, qreal gap = 24, qreal minFlex = 300, QWidget *parent = nullptr);

    // Which layout a given width gets.
    Mode modeFor(int width) const;
    // The columns at a given width, left to right.
    QList<Column> columnsFor(int width) const;
    Mode mode() const { return modeFor(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *e) override;

private:
    qreal need() const;
    void arrange();
    static int heightOf(const QWidget *w, int width);
    static int columnHeight(const Column &c);

    QList<ColSpec> colSpecs_;
    qreal gap_;
    qreal minFlex_;
};
