#include "ui/lists/table.h"
#include "ui/kit/view_state.h"
#include "ui/kit/card.h"
#include "ui/kit/row_filler.h"
#include "ui/kit/layout.h"

#include "ui/scaffold/fonts.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QAccessible>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

// ---------------------------------------------------------------- cells

ZdText *cellText(const QString &text, CellTextStyle style) {
    auto *t = new ZdText(text, ts(style.color, std::nullopt, style.size, style.weight));
    t->setWrap(false);
    return t;
}

QWidget *cellTwo(const QString &title, const QString &sub, CellTwoStyle style) {
    auto *lines = new QWidget;
    auto *col = new QVBoxLayout(lines);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(cellText(title, {{}, style.size, style.weight}));
    if (!sub.isEmpty()) {
        auto *second = new ZdText(sub, ts(style.subColor ? style.subColor : role(&ZdColors::muted), 18, 13));
        second->setWrap(false);
        col->addWidget(second);
    }
    if (!style.left) return lines;
    auto *row = new QWidget;
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(10);
    lay->addWidget(style.left, 0, Qt::AlignVCenter);
    lay->addWidget(lines, 1);
    return row;
}

// ---------------------------------------------------------------- the card

namespace table_detail {

namespace {
constexpr qreal kRadius = 14;

// The rows made in one turn stand in a widget of their own, so that painting
// and showing them deal with a few siblings, not thousands.
class RowChunk : public QWidget {
public:
    explicit RowChunk(QWidget *card) : QWidget(card) {}
};

// The card's inner shape (inside its 1 px border), in a child's coordinates
// (the header, or a row in its chunk).
QPainterPath innerShape(const QWidget *child) {
    const QWidget *card = child->parentWidget();
    QPoint at = child->pos();
    if (dynamic_cast<const RowChunk *>(card)) {
        at += card->pos();
        card = card->parentWidget();
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(card->rect()).adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    return path.translated(-QPointF(at));
}

int cellWidth(const QWidget *cell, int columnWidth) {
    if (cell->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) return columnWidth;
    return qBound(0, cell->sizeHint().width(), columnWidth);
}

int cellHeight(const QWidget *cell, int width) { return heightAtWidth(cell, width); }

// One cell of a data row: holds the screen's widget where its column places
// it, and is announced as a table cell named by what the widget shows.
class CellBox : public QWidget {
public:
    CellBox(QWidget *content, std::function<void()> relayout, QWidget *parent)
        : QWidget(parent), content(content), relayout_(std::move(relayout)) {
        content->setParent(this);
        content->show();
    }
    QWidget *content;

protected:
    bool event(QEvent *e) override {
        // The cell changed its size: the row's height and the columns may follow.
        if (e->type() == QEvent::LayoutRequest && relayout_) relayout_();
        return QWidget::event(e);
    }

private:
    std::function<void()> relayout_;
};

class HeaderRow : public QWidget {
public:
    HeaderRow(const QList<TCol> &columns, QWidget *parent) : QWidget(parent) {
        for (const TCol &c : columns) {
            auto *label = new ZdText(c.label, ts(role(&ZdColors::muted), 16, 12, 600), this);
            // A column's head is its column's header; an unlabelled one says nothing.
            label->setSpokenRole(c.label.isEmpty() ? QAccessible::Client : QAccessible::ColumnHeader);
            label->setWrap(false);
            label->setAlignment(c.right ? Qt::AlignRight : Qt::AlignLeft);
            labels.append(label);
        }
    }
    QList<ZdText *> labels;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(innerShape(this));
        p.fillRect(rect(), zdc(this).page);
    }
};

class GroupRow : public QWidget {
public:
    GroupRow(const QString &text, QWidget *parent) : QWidget(parent), text_(text.toUpper()) {
        setAccessibleName(text_);
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(innerShape(this));
        const ZdColors &z = zdc(this);
        p.fillRect(rect(), z.page);
        QFont f = zdFont(13, 600);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        p.setFont(f);
        p.setPen(z.muted);
        const QFontMetricsF fm(f);
        // 16 from the card's edge; the row itself starts inside the border.
        const QRectF box(ZdTable::sidePadding - 1, (height() - 18) / 2.0, width() - 2 * (ZdTable::sidePadding - 1), 18);
        const qreal baseline = box.top() + (18 - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
        p.drawText(QPointF(box.left(), baseline), fm.elidedText(text_, Qt::ElideRight, box.width()));
    }

private:
    QString text_;
};

class DataRow : public ZdTappable {
public:
    DataRow(const TRow &row, int columns, std::function<void()> relayout, QWidget *parent)
        : ZdTappable(parent), relayout_(std::move(relayout)) {
        setShapeRadius(0);
        setAccessibleRole(row.onTap ? QAccessible::Button : QAccessible::Row);
        setSelectedState(row.selected);
        setOnTap(row.onTap);
        if (!row.record.isEmpty()) ViewState::markRecord(this, row.record);
        for (int i = 0; i < row.cells.size(); ++i) {
            QWidget *cell = row.cells[i];
            if (i >= columns) {
                // No column to stand in: dropped with the row's other leftovers.
                if (cell) {
                    cell->setParent(this);
                    cell->hide();
                }
                continue;
            }
            cells.append(cell ? new CellBox(cell, relayout_, this) : nullptr);
        }
    }
    QList<CellBox *> cells; // by column; null for an empty cell

    // Read out as its cells, left to right; controls inside them speak for themselves.
    QString spokenName() const override {
        QStringList parts;
        for (const CellBox *c : cells)
            if (c && !c->isHidden()) {
                const QString name = accessibleContentName(c->content, true);
                if (!name.isEmpty()) parts << name;
            }
        return parts.join(QStringLiteral(", "));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(innerShape(this));
        if (selectedState()) p.fillRect(rect(), zdc(this).ownBubble);
        paintStates(p, zdc(this).ink);
    }
    bool event(QEvent *e) override {
        if (e->type() == QEvent::LayoutRequest && relayout_) relayout_();
        return ZdTappable::event(e);
    }

private:
    std::function<void()> relayout_;
};

class CellAccessible : public QAccessibleWidget {
public:
    explicit CellAccessible(CellBox *box) : QAccessibleWidget(box, QAccessible::Cell) {}
    CellBox *box() const { return static_cast<CellBox *>(widget()); }
    // A cell that shows nothing is no cell to stop at.
    QAccessible::Role role() const override {
        return accessibleContentName(box()->content, false).isEmpty() ? QAccessible::Client : QAccessible::Cell;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return accessibleContentName(box()->content, false);
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *tableFactory(const QString &, QObject *object) {
    if (auto *box = dynamic_cast<CellBox *>(object)) return new CellAccessible(box);
    return nullptr;
}

} // namespace

class Card : public QWidget {
public:
    Card(ZdTable *table, QWidget *parent) : QWidget(parent), table_(table) {
        header = new HeaderRow(table->columns_, this);
    }
    ~Card() override { dropHeld(); }

    QList<ZdText *> labels() const { return header->labels; }

    // A short table is made whole; a long one its first rows now, the rest by fill().
    void setRows(TableRows rows) {
        for (QWidget *chunk : std::as_const(chunks_)) {
            // The call may come from a tap on one of these rows.
            chunk->hide();
            chunk->deleteLater();
        }
        chunks_.clear();
        chunkOf_.clear();
        dropHeld();
        rowWidgets.clear();
        groups.clear();
        minHeights.clear();
        for (Heights &k : kept_) k = Heights{};
        natural_.clear();
        figures_.clear();
        rowNeeds_.clear();
        rowFigures_.clear();
        dirtyNeeds_.clear();
        naturalKnown_ = false;
        maker_ = std::move(rows);
        made_ = 0;
        each_ = 0;
        placedFrom_ = 0;
        dividers.clear();
        makeFrom(0, maker_.count <= ListCard::kAllAtOnce ? maker_.count : ListCard::kFirstRows, -1);
    }
    // Rows handed over whole: a long list is made into rows as a maker's would be,
    // and the cells of rows never made go with the table.
    void setRows(QList<TRow> rows) {
        auto held = std::make_shared<QList<TRow>>(std::move(rows));
        const int count = int(held->size());
        setRows(TableRows(count, [held](int i) { return std::exchange((*held)[i], TRow{}); }));
        if (made_ < count) held_ = held;
    }

    bool filling() const { return made_ < maker_.count; }
    int count() const { return maker_.count; }
    int madeCount() const { return made_; }

    // The first row not made yet at or below `y` (in the card) and where it
    // starts; none when every row from there on is made.
    std::optional<QPair<int, int>> unmadeFrom(int y) const {
        for (int index = rowAt(y); index < maker_.count; ++index)
            if (index >= rowWidgets.size() || !rowWidgets[index]) return QPair(index, topOf(index));
        return std::nullopt;
    }
    // The row at `y` in the card (made or not), and where a row starts.
    int rowAt(int y) const {
        if (y >= madeBottom) // in the room after the last row made
            return int(rowWidgets.size()) + (y - madeBottom) / estimate();
        return qMax(0, int(std::upper_bound(dividers.cbegin(), dividers.cend(), y) - dividers.cbegin()) - 1);
    }
    int topOf(int index) const {
        const int extent = int(dividers.size());
        return index < extent ? dividers[index] : madeBottom + (index - extent) * estimate();
    }

    // Makes the rows not made yet from `from` on, at most `most` of them and up
    // to the next made row, stopping early when `untilMs` (if not negative) is up.
    // The rows skipped on the way (a jump) stand as room of their likely height.
    void makeFrom(int from, int most, qint64 untilMs) {
        QElapsedTimer clock;
        clock.start();
        QPointer<ZdTable> table = table_;
        const int columns = int(table_->columns_.size());
        RowChunk *chunk = nullptr;
        if (from > rowWidgets.size()) extendTo(from);
        placedFrom_ = qMin(placedFrom_, from);
        for (int index = from, end = qMin(maker_.count, from + most);
             index < end && (index >= rowWidgets.size() || !rowWidgets[index]) &&
             (untilMs < 0 || clock.elapsed() < untilMs);
             ++index) {
            const TRow r = maker_.make(index);
            QWidget *w;
            if (!chunk) {
                // Built hidden and shown once with all its rows.
                chunk = new RowChunk(this);
                chunk->hide();
            }
            if (r.group) {
                w = new GroupRow(*r.group, chunk);
                // A heading's cells are ignored: they go with it.
                for (QWidget *c : r.cells)
                    if (c) {
                        c->setParent(w);
                        c->hide();
                    }
            } else {
                w = new DataRow(
                    r, columns,
                    [this, table, index] {
                        if (!table) return;
                        forget(index);
                        placedFrom_ = qMin(placedFrom_, index);
                        dirtyNeeds_.append(index);
                        naturalKnown_ = false;
                        table->cellsChanged();
                    },
                    chunk);
            }
            w->show();
            if (index == rowWidgets.size()) extendTo(index + 1);
            rowWidgets[index] = w;
            chunkOf_[index] = int(chunks_.size());
            groups[index] = r.group.has_value();
            minHeights[index] = qMax(0, qRound(r.height));
            ++made_;
            dirtyNeeds_.append(index);
            naturalKnown_ = false;
        }
        if (chunk) {
            chunks_.append(chunk);
            chunk->show();
        }
        if (!filling()) held_.reset();
    }

    // Room for the rows up to `extent`, none of them made yet.
    void extendTo(int extent) {
        const int columns = int(table_->columns_.size());
        const int more = extent - int(rowWidgets.size());
        rowWidgets.resize(extent, nullptr);
        chunkOf_.resize(extent, -1);
        groups.resize(extent, false);
        minHeights.resize(extent, 0);
        for (Heights &k : kept_)
            if (!k.spans.isEmpty()) k.of.resize(k.of.size() + more, -1);
        rowNeeds_.resize(qsizetype(extent) * columns, 0);
        rowFigures_.resize(qsizetype(extent) * columns, 0);
    }

    // The likely height of a row not made yet, with its divider: the mean of the
    // first rows made, kept so that the room of the rows to come does not move
    // as more are made.
    int estimate() const { return each_ > 0 ? each_ : 49; }
    int roomOf(int index) const { return rowWidgets[index] ? rowWidgets[index]->height() : estimate() - 1; }

    int rowHeight(int index, const QList<QPair<int, int>> &spans) const {
        if (!rowWidgets[index]) return estimate() - 1;
        if (groups[index]) return minHeights[index];
        const auto *row = static_cast<const DataRow *>(rowWidgets[index]);
        int h = 0;
        for (int c = 0; c < row->cells.size(); ++c) {
            const CellBox *box = row->cells[c];
            if (box && !box->content->isHidden())
                h = qMax(h, cellHeight(box->content, cellWidth(box->content, spans[c].second)));
        }
        return qMax(minHeights[index], h + 12);
    }

    // A row's height at these columns, kept until the row changes. The last
    // four sets of columns are kept: the layouts above ask at the table's width,
    // at its least one and at a few on their way, each several times a turn.
    int keptHeight(int index, const QList<QPair<int, int>> &spans) const {
        if (!rowWidgets[index]) return estimate() - 1;
        Heights &k = heightsAt(spans);
        int &h = k.of[index];
        if (h < 0) {
            h = rowHeight(index, spans);
            k.sum += h;
            ++k.known;
        }
        return h;
    }

    // The rows after the last one made.
    int restHeight() const {
        const int left = maker_.count - int(rowWidgets.size());
        if (left <= 0) return 0;
        return int(qMin<qint64>(qint64(estimate()) * left, QWIDGETSIZE_MAX / 4));
    }

    // Asked at a few widths by the layouts above, each several times a turn:
    // the kept heights' sum answers once every row is known at those columns.
    int heightFor(int width) const {
        const auto spans = table_->columnSpans(width);
        const int extent = int(rowWidgets.size());
        qint64 rows = extent; // a divider before each
        const Heights &k = heightsAt(spans);
        if (k.known == made_) {
            rows += k.sum + qint64(extent - made_) * (estimate() - 1);
        } else {
            for (int i = 0; i < extent; ++i) rows += keptHeight(i, spans);
        }
        // The first rows made tell the height of those to come.
        if (each_ <= 0 && made_ > 0 && made_ == extent) each_ = qMax(2, int(rows / extent));
        return int(qMin<qint64>(1 + ZdTable::headerHeight + rows + restHeight() + 1, QWIDGETSIZE_MAX / 2));
    }

    // What each column's head and shown cells need at their natural widths. Each
    // row's needs are kept: a row that changed is measured again, alone.
    QList<int> naturalWidths() const {
        measureNeeds();
        return natural_;
    }
    // By column: the width of its widest figure (0: none), which it never cuts.
    QList<int> figureWidths() const {
        measureNeeds();
        return figures_;
    }

    void arrange() {
        const auto spans = table_->columnSpans(width());
        // Children stand inside the 1 px border; spans count from the card's edge.
        header->setGeometry(1, 1, width() - 2, ZdTable::headerHeight);
        for (int c = 0; c < spans.size(); ++c) {
            const int top = (ZdTable::headerHeight - 16) / 2;
            header->labels[c]->setGeometry(spans[c].first - 1, top, spans[c].second, 16);
        }
        // Rows placed before at these columns stay where they are, up to the first
        // that changed: a chunk of new rows places only itself.
        if (spans != placedSpans_ || width() != placedWidth_) placedFrom_ = 0;
        placedSpans_ = spans;
        placedWidth_ = width();
        placedFrom_ = qMin(placedFrom_, int(dividers.size()));
        int y = placedFrom_ > 0 ? dividers[placedFrom_ - 1] + 1 + roomOf(placedFrom_ - 1) : 1 + ZdTable::headerHeight;
        dividers.resize(placedFrom_);
        for (int i = placedFrom_; i < rowWidgets.size(); ++i) {
            dividers.append(y);
            y += 1;
            const int h = keptHeight(i, spans);
            QWidget *w = rowWidgets[i];
            if (!w) {
                y += h;
                continue;
            }
            // A chunk starts at its first row's divider and ends with its last row.
            QWidget *chunk = chunks_[chunkOf_[i]];
            const bool first = i == 0 || chunkOf_[i - 1] != chunkOf_[i];
            const int chunkTop = first ? y - 1 : chunk->y();
            w->setGeometry(0, y - chunkTop, width() - 2, h);
            if (i + 1 == rowWidgets.size() || chunkOf_[i + 1] != chunkOf_[i])
                chunk->setGeometry(1, chunkTop, width() - 2, y + h - chunkTop);
            else if (first)
                chunk->move(1, chunkTop);
            if (!groups[i]) {
                const auto *row = static_cast<const DataRow *>(w);
                for (int c = 0; c < row->cells.size(); ++c) {
                    CellBox *box = row->cells[c];
                    if (!box) continue;
                    // The box spans its column and the row; the cell stands in it
                    // at its own width, centred down and aligned like its column.
                    box->setGeometry(spans[c].first - 1, 0, spans[c].second, h);
                    QWidget *cell = box->content;
                    if (cell->isHidden()) continue;
                    const int cw = cellWidth(cell, spans[c].second);
                    const int ch = qMin(h, cellHeight(cell, cw));
                    const int x = table_->columns_[c].right ? spans[c].second - cw : 0;
                    cell->setGeometry(x, (h - ch) / 2, cw, ch);
                }
            }
            y += h;
        }
        placedFrom_ = int(rowWidgets.size());
        madeBottom = y;
        update();
    }

    HeaderRow *header;
    QList<QWidget *> rowWidgets;
    QList<bool> groups;
    QList<int> minHeights;
    QList<int> dividers;
    int madeBottom = 0; // where the last row made ends, in the card
    QList<QWidget *> chunks_;
    QList<int> chunkOf_; // by row: its chunk's index

protected:
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZdColors &z = zdc(this);
        QPainterPath outer;
        outer.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        p.fillPath(outer, z.line);
        QPainterPath inner;
        inner.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
        p.fillPath(inner, z.surface);
        p.setClipPath(inner);
        // Only the dividers in the part being painted: a long table paints its view.
        const QRect exposed = e->rect();
        for (auto it = std::lower_bound(dividers.cbegin(), dividers.cend(), exposed.top());
             it != dividers.cend() && *it <= exposed.bottom(); ++it)
            if (rowWidgets[it - dividers.cbegin()]) // the room of rows to come is bare
                p.fillRect(QRect(0, *it, width(), 1), z.line);
    }

private:
    struct Heights {
        QList<QPair<int, int>> spans; // empty: not in use
        QList<int> of; // by row; -1: to measure
        qint64 sum = 0; // of the known ones
        int known = 0;
        quint64 used = 0;
    };
    Heights &heightsAt(const QList<QPair<int, int>> &spans) const {
        Heights *oldest = &kept_[0];
        for (Heights &k : kept_) {
            if (k.spans == spans) {
                k.used = ++uses_;
                return k;
            }
            if (k.used < oldest->used) oldest = &k;
        }
        *oldest = Heights{spans, QList<int>(rowWidgets.size(), -1), 0, 0, ++uses_};
        return *oldest;
    }
    void forget(int index) {
        for (Heights &k : kept_) {
            if (index >= k.of.size() || k.of[index] < 0) continue;
            k.sum -= k.of[index];
            --k.known;
            k.of[index] = -1;
        }
    }
    int cellNeed(int index, int column) const {
        if (groups[index] || !rowWidgets[index]) return 0;
        const auto *row = static_cast<const DataRow *>(rowWidgets[index]);
        const CellBox *box = row->cells.value(column);
        return box && !box->content->isHidden() ? box->content->sizeHint().width() : 0;
    }
    int figureNeed(int index, int column) const {
        if (groups[index] || !rowWidgets[index]) return 0;
        const auto *row = static_cast<const DataRow *>(rowWidgets[index]);
        const CellBox *box = row->cells.value(column);
        const auto *text = box && !box->content->isHidden() ? qobject_cast<const ZdText *>(box->content) : nullptr;
        return text && isFigure(text->text()) ? text->sizeHint().width() : 0;
    }
    // What each column's head and shown cells need at their natural widths, and
    // its widest figure. Each row's needs are kept: a row that changed is
    // measured again, alone.
    void measureNeeds() const {
        if (naturalKnown_) return;
        const int columns = int(table_->columns_.size());
        if (natural_.isEmpty()) {
            for (ZdText *label : header->labels) natural_.append(label->sizeHint().width());
            figures_ = QList<int>(columns, 0);
        }
        bool shrank = false;
        for (int i : std::as_const(dirtyNeeds_)) {
            if (i >= rowWidgets.size()) continue;
            for (int c = 0; c < columns; ++c) {
                const int now = cellNeed(i, c);
                int &was = rowNeeds_[i * columns + c];
                shrank = shrank || (now < was && was >= natural_[c]);
                was = now;
                natural_[c] = qMax(natural_[c], now);
                const int figure = figureNeed(i, c);
                int &wasFigure = rowFigures_[i * columns + c];
                shrank = shrank || (figure < wasFigure && wasFigure >= figures_[c]);
                wasFigure = figure;
                figures_[c] = qMax(figures_[c], figure);
            }
        }
        dirtyNeeds_.clear();
        if (shrank) {
            for (int c = 0; c < columns; ++c) {
                natural_[c] = header->labels[c]->sizeHint().width();
                figures_[c] = 0;
            }
            for (int i = 0; i < rowWidgets.size(); ++i)
                for (int c = 0; c < columns; ++c) {
                    natural_[c] = qMax(natural_[c], rowNeeds_[i * columns + c]);
                    figures_[c] = qMax(figures_[c], rowFigures_[i * columns + c]);
                }
        }
        naturalKnown_ = true;
    }
    // The cells of handed-over rows that were never made.
    void dropHeld() {
        if (!held_) return;
        // A row made took its cells from the list.
        for (TRow &r : *held_) qDeleteAll(r.cells);
        held_.reset();
    }

    ZdTable *table_;
    TableRows maker_{0, {}};
    int made_ = 0; // rows made, wherever they are
    mutable int each_ = 0; // estimate(); 0: not known yet
    std::shared_ptr<QList<TRow>> held_;
    mutable std::array<Heights, 4> kept_;
    mutable quint64 uses_ = 0;
    mutable QList<int> natural_; // by column: the head's and every row's need
    mutable QList<int> figures_; // by column: its widest figure
    mutable QList<int> rowNeeds_; // by row and column
    mutable QList<int> rowFigures_; // by row and column
    mutable QList<int> dirtyNeeds_; // rows to measure again
    mutable bool naturalKnown_ = false;
    int placedFrom_ = 0; // the first row arrange() places again
    QList<QPair<int, int>> placedSpans_;
    int placedWidth_ = -1;
};

} // namespace table_detail

// ---------------------------------------------------------------- ZdTable

using table_detail::Card;

ZdTable::ZdTable(QList<TCol> columns, QList<TRow> rows, qreal flexMin, QWidget *parent)
    : ZdTable(std::move(columns), TableRows(0, {}), flexMin, parent) {
    setRows(std::move(rows));
}

ZdTable::ZdTable(QList<TCol> columns, TableRows rows, qreal flexMin, QWidget *parent)
    : QWidget(parent), columns_(std::move(columns)), flexMin_(flexMin) {
    strip_ = new QScrollArea(this);
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setWidgetResizable(false);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip_->viewport()->setAutoFillBackground(false);
    strip_->setAutoFillBackground(false);
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(table_detail::tableFactory);
        return true;
    }();
    (void)factoryInstalled;
    card_ = new Card(this, nullptr);
    filler_ =
        new RowFiller(this, {[this] { return card_->filling(); },
                             [this](const QWidget *viewport) {
                                 const auto next = card_->unmadeFrom(fillFrom(viewport));
                                 return next ? card_->mapTo(viewport, QPoint(0, next->second)).y() : QWIDGETSIZE_MAX;
                             },
                             [this] { fillStep(); }});
    strip_->setWidget(card_);
    card_->setRows(std::move(rows));
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    arrange();
}

ZdTable::~ZdTable() = default;

void ZdTable::setRows(QList<TRow> rows) {
    card_->setRows(std::move(rows));
    rowsReplaced();
}

void ZdTable::setRows(TableRows rows) {
    card_->setRows(std::move(rows));
    rowsReplaced();
}

void ZdTable::rowsReplaced() {
    contentChanged();
    // A table already shown follows its scroll area from its first long list on.
    if (isVisible() && card_->filling()) filler_->follow();
    filler_->schedule();
}

void ZdTable::contentChanged() {
    needsKnown_ = false;
    updateGeometry();
    arrange();
}

void ZdTable::cellsChanged() {
    // Posted to itself: the cells' own requests of this turn come first, and all
    // of them cost one measuring of the table, not one each.
    if (relayoutPosted_) return;
    relayoutPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool ZdTable::event(QEvent *e) {
    if (e->type() == QEvent::LayoutRequest && relayoutPosted_) {
        relayoutPosted_ = false;
        contentChanged();
    }
    return QWidget::event(e);
}

int ZdTable::fillFrom(const QWidget *viewport) const {
    // A screen above the view, so that a step up finds its rows made too.
    return viewport ? qMax(0, -card_->mapTo(viewport, QPoint(0, 0)).y() - viewport->height()) : 0;
}

void ZdTable::fillStep() {
    if (!filler_->wantsMore()) return;
    // The rows at the view first: after a jump the rows skipped stay room of
    // their likely height until the view comes near them.
    const QAbstractScrollArea *area = RowFiller::nearestArea(this);
    const QWidget *viewport = area ? area->viewport() : nullptr;
    const auto next = card_->unmadeFrom(fillFrom(viewport));
    if (!next) return;
    // The row at the view's top stays where it is on the screen, however much
    // the rows made above it differ from the room they stood in.
    const int viewTop = viewport ? -card_->mapTo(viewport, QPoint(0, 0)).y() : 0;
    const int anchor = card_->rowAt(qMax(0, viewTop));
    const int anchorTop = card_->topOf(anchor);
    card_->makeFrom(next->first, ListCard::kRowsPerTurn, ListCard::kMakeMsPerTurn);
    contentChanged();
    const int shift = card_->topOf(anchor) - anchorTop;
    if (shift != 0 && viewTop > 0 && next->first < anchor) {
        QScrollBar *bar = area->verticalScrollBar();
        bar->setValue(bar->value() + shift);
    }
}

void ZdTable::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!card_->filling()) return;
    filler_->follow();
    filler_->schedule();
}

int ZdTable::minWidth() const {
    qreal sum = 0;
    for (const TCol &c : columns_) sum += c.width ? *c.width : flexMin_;
    return int(std::ceil(sum + columnGap * qMax<qsizetype>(0, columns_.size() - 1) + 2 * sidePadding));
}

QList<int> ZdTable::columnNeeds() const {
    if (needsKnown_) return needs_;
    const QList<int> natural = card_->naturalWidths();
    const QList<int> figures = card_->figureWidths();
    needs_.clear();
    const int least = qMin(flexLeast, int(std::ceil(flexMin_)));
    for (int c = 0; c < columns_.size(); ++c) {
        const TCol &col = columns_[c];
        // A figure is never cut: its column needs at least its widest one.
        needs_.append(col.width ? qMax(qMin(int(std::ceil(*col.width)), natural.value(c)), figures.value(c)) : least);
    }
    needsKnown_ = true;
    return needs_;
}

int ZdTable::leastWidth() const {
    int sum = 0;
    for (int need : columnNeeds()) sum += need;
    return sum + columnGap * qMax<int>(0, int(columns_.size()) - 1) + 2 * sidePadding;
}

QList<QPair<int, int>> ZdTable::columnSpans(int cardWidth) const {
    // Each column's width, giving way in turn: the flexible columns share what
    // the fixed ones leave, down to flexMin; then the fixed columns give up
    // their empty room, each by its share of all of it; then the flexible
    // columns narrow to flexLeast. A card narrower than that (it scrolls) has
    // every column at its least.
    const QList<int> needs = columnNeeds();
    // A fixed column is as wide as its widest figure when that is wider.
    const auto fixedWidth = [&](int c) { return qMax<qreal>(*columns_[c].width, needs[c]); };
    qreal fixed = 0, slack = 0;
    int flexible = 0;
    for (int c = 0; c < columns_.size(); ++c) {
        if (columns_[c].width) {
            fixed += fixedWidth(c);
            slack += fixedWidth(c) - needs[c];
        } else {
            ++flexible;
        }
    }
    const qreal inner = cardWidth - 2 * sidePadding - columnGap * qMax<qsizetype>(0, columns_.size() - 1);
    const qreal wanted = fixed + flexible * flexMin_;
    qreal give = 0; // taken from the fixed columns' empty room, in all
    qreal share = 0; // each flexible column's width
    if (inner >= wanted) {
        share = flexible ? (inner - fixed) / flexible : 0;
    } else if (inner >= wanted - slack) {
        give = wanted - inner;
        share = flexMin_;
    } else {
        give = slack;
        share = flexible ? qMax<qreal>(qMin<qreal>(flexLeast, flexMin_), (inner - fixed + slack) / flexible) : 0;
    }
    QList<QPair<int, int>> out;
    qreal x = sidePadding;
    for (int c = 0; c < columns_.size(); ++c) {
        const TCol &col = columns_[c];
        qreal w = share;
        if (col.width) w = fixedWidth(c) - (slack > 0 ? give * (fixedWidth(c) - needs[c]) / slack : 0);
        const int left = qRound(x);
        out.append({left, qMax(0, qRound(x + w) - left)});
        x += w + columnGap;
    }
    return out;
}

QWidget *ZdTable::card() const { return card_; }
QWidget *ZdTable::header() const { return card_->header; }
QList<ZdText *> ZdTable::headerLabels() const { return card_->labels(); }
int ZdTable::rowCount() const { return card_->count(); }
int ZdTable::madeCount() const { return card_->madeCount(); }
QWidget *ZdTable::rowWidget(int index) const { return card_->rowWidgets.value(index); }

QString ZdTable::groupText(int index) const {
    if (index < 0 || index >= card_->rowWidgets.size() || !card_->groups[index]) return {};
    return static_cast<table_detail::GroupRow *>(card_->rowWidgets[index])->text();
}

int ZdTable::stripBarHeight() const { return strip_->horizontalScrollBar()->sizeHint().height(); }

int ZdTable::heightForWidth(int width) const {
    const int cardWidth = cardWidthFor(width);
    return card_->heightFor(cardWidth) + (width < leastWidth() ? stripBarHeight() : 0);
}

QSize ZdTable::sizeHint() const { return {minWidth(), heightForWidth(minWidth())}; }
QSize ZdTable::minimumSizeHint() const { return {0, heightForWidth(minWidth())}; }

void ZdTable::resizeEvent(QResizeEvent *) {
    arrange();
    filler_->schedule();
}

void ZdTable::arrange() {
    strip_->setGeometry(rect());
    const int cardWidth = cardWidthFor(width());
    card_->resize(cardWidth, card_->heightFor(cardWidth));
    card_->arrange();
}
