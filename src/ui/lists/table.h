#pragma once
// The desktop table: a header of column labels, data rows and group headings
// in a rounded card. It fills the width it is given while its columns fit;
// narrower, it keeps its least width and scrolls sideways.
#include "ui/kit/tappable.h"
#include "ui/kit/text_style.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class ZdText;

struct TCol {
    QString label;               // may be empty
    std::optional<qreal> width;  // fixed width; absent: flexible
    bool right = false;          // cells and label aligned to the right
};

struct TRow {
    std::optional<QString> group;  // present: a heading across the table; cells and tap are ignored
    QList<QWidget *> cells;        // one per column; missing ones stay empty, extra ones are dropped
    std::function<void()> onTap;
    bool selected = false;
    qreal height = 48;             // least height of a data row, exact height of a heading
    QString record;                // the record the row stands for (ViewState::markRecord)
};

struct CellTextStyle {
    ColorFn color;  // else ink
    qreal size = 15;
    int weight = 400;
};

struct CellTwoStyle {
    QWidget *left = nullptr;  // a leading mark, 10 px before the lines
    qreal size = 15;
    ColorFn subColor;  // else muted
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

    ZdTable(QList<TCol> columns, QList<TRow> rows, qreal flexMin = 200, QWidget *parent = nullptr);
    ~ZdTable() override;

    // Replaces the rows; the old cells go with their rows.
    void setRows(QList<TRow> rows);

    const QList<TCol> &columns() const { return columns_; }
    // The least width at which the columns fit.
    int minWidth() const;
    // The table is narrower than its least width and scrolls sideways.
    bool scrolls() const { return width() < minWidth(); }
    // The card's width for a given width of the table.
    int cardWidthFor(int width) const { return qMax(width, minWidth()); }
    // Each column's left edge and width inside a card of the given width.
    QList<QPair<int, int>> columnSpans(int cardWidth) const;

    QScrollArea *strip() const { return strip_; }
    QWidget *card() const;
    QWidget *header() const;
    // The label of each column in the header.
    QList<ZdText *> headerLabels() const;
    int rowCount() const;
    // The widget of a row: a ZdTappable for a data row.
    QWidget *rowWidget(int index) const;
    // The text a group heading shows (upper case); empty for a data row.
    QString groupText(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    friend class table_detail::Card;
    void arrange();
    int stripBarHeight() const;

    QList<TCol> columns_;
    qreal flexMin_;
    QScrollArea *strip_;
    table_detail::Card *card_;
};
