#pragma once
// The desktop table: a header of column labels, data rows and group headings
// in a rounded card. It fills the width it is given. Narrower than its columns'
// widths, the flexible columns give way first, down to `flexMin`; then the
// fixed columns give up the room their cells leave empty; then the flexible
// columns narrow further, to `flexLeast`, their texts cut short (the whole
// text in a tooltip). Only narrower still does it scroll sideways.
// For a screen reader the rows are named by their cells, each cell by what it
// holds and each column head by its label.
// A long table (more than ListCard::kAllAtOnce rows) makes its first rows at
// once and the rest as the enclosing scroll area comes near them, a chunk of a
// few milliseconds per event-loop turn, as a list card does; until then the
// rows to come stand as room of their likely height. A jump makes the rows at
// the view first: those it passed stay room until the view comes near them.
#include "ui/kit/tappable.h"
#include "ui/kit/text_style.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class RowFiller;
class ZdText;

struct TCol {
    QString label; // may be empty
    std::optional<qreal> width; // fixed width; absent: flexible
    bool right = false; // cells and label aligned to the right
};

struct TRow {
    std::optional<QString> group; // present: a heading across the table; cells and tap are ignored
    QList<QWidget *> cells; // one per column; missing ones stay empty, extra ones are dropped
    std::function<void()> onTap;
    bool selected = false;
    qreal height = 48; // least height of a data row, exact height of a heading
    QString record; // the record the row stands for (ViewState::markRecord)
};

// Rows a table makes only when they are wanted: how many and how to make the
// one at an index.
struct TableRows {
    // No default: a braced list of rows stays a QList<TRow>.
    TableRows(int count, std::function<TRow(int index)> make) : count(count), make(std::move(make)) {}
    int count;
    std::function<TRow(int index)> make;
};

struct CellTextStyle {
    ColorFn color; // else ink
    qreal size = 15;
    int weight = 400;
};

struct CellTwoStyle {
    QWidget *left = nullptr; // a leading mark, 10 px before the lines
    qreal size = 15;
    ColorFn subColor; // else muted
    int weight = 500;
};

// One line with an ellipsis.
ZdText *cellText(const QString &text, CellTextStyle style = {});
// A title line and, when `sub` is not empty, a 13/18 second line.
QWidget *cellTwo(const QString &title, const QString &sub = {}, CellTwoStyle style = {});

namespace table_detail {
class Card;
}

class ZdTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnGap = 16;
    static constexpr int sidePadding = 16;
    static constexpr int headerHeight = 36;
    // The least width of a flexible column, reached only after the fixed
    // columns have given up their empty room.
    static constexpr int flexLeast = 120;

    ZdTable(QList<TCol> columns, QList<TRow> rows, qreal flexMin = 200, QWidget *parent = nullptr);
    ZdTable(QList<TCol> columns, TableRows rows, qreal flexMin = 200, QWidget *parent = nullptr);
    ~ZdTable() override;

    // Replaces the rows; the old cells go with their rows.
    void setRows(QList<TRow> rows);
    void setRows(TableRows rows);

    const QList<TCol> &columns() const { return columns_; }
    // The width at which every column has its own width (a flexible one `flexMin`).
    int minWidth() const;
    // The least width the columns give way to; narrower, the table scrolls.
    int leastWidth() const;
    // The table is narrower than its least width and scrolls sideways.
    bool scrolls() const { return width() < leastWidth(); }
    // The card's width for a given width of the table.
    int cardWidthFor(int width) const { return qMax(width, leastWidth()); }
    // Each column's left edge and width inside a card of the given width.
    QList<QPair<int, int>> columnSpans(int cardWidth) const;
    // The width each column's head and cells need whole (a flexible column: flexLeast).
    QList<int> columnNeeds() const;

    QScrollArea *strip() const { return strip_; }
    QWidget *card() const;
    QWidget *header() const;
    // The label of each column in the header.
    QList<ZdText *> headerLabels() const;
    // Every row, made or not yet.
    int rowCount() const;
    int madeCount() const;
    // The widget of a row: a ZdTappable for a data row; null while not made.
    QWidget *rowWidget(int index) const;
    // The text a group heading shows (upper case); empty for a data row.
    QString groupText(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    bool event(QEvent *e) override;

private:
    friend class table_detail::Card;
    void arrange();
    void contentChanged();
    void rowsReplaced();
    // A cell changed its size: measured again once this turn, however many did.
    void cellsChanged();
    int stripBarHeight() const;
    // One turn's rows, while a part not made yet comes within a screen of the view.
    void fillStep();
    // Where in the card the rows near the view begin: a screen above it.
    int fillFrom(const QWidget *viewport) const;

    RowFiller *filler_;
    bool relayoutPosted_ = false;

    QList<TCol> columns_;
    qreal flexMin_;
    // What the cells need, measured again after they change.
    mutable QList<int> needs_;
    mutable bool needsKnown_ = false;
    QScrollArea *strip_;
    table_detail::Card *card_;
};
