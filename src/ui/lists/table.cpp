#include "ui/lists/table.h"
#include "ui/kit/view_state.h"
#include "ui/kit/layout.h"

#include "ui/scaffold/fonts.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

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
    if (!style.left)
        return lines;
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

// The card's inner shape (inside its 1 px border), in a child's coordinates.
QPainterPath innerShape(const QWidget *child) {
    const QWidget *card = child->parentWidget();
    QPainterPath path;
    path.addRoundedRect(QRectF(card->rect()).adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    return path.translated(-QPointF(child->pos()));
}

int cellWidth(const QWidget *cell, int columnWidth) {
    if (cell->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag)
        return columnWidth;
    return qBound(0, cell->sizeHint().width(), columnWidth);
}

int cellHeight(const QWidget *cell, int width) {
    return heightAtWidth(cell, width);
}

class HeaderRow : public QWidget {
public:
    HeaderRow(const QList<TCol> &columns, QWidget *parent) : QWidget(parent) {
        for (const TCol &c : columns) {
            auto *label = new ZdText(c.label, ts(role(&ZdColors::muted), 16, 12, 600), this);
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
            if (!cell)
                continue;
            if (i >= columns) {
                // No column to stand in: dropped with the row's other leftovers.
                cell->setParent(this);
                cell->hide();
                continue;
            }
            cell->setParent(this);
            cell->show();
        }
        cells = row.cells.mid(0, columns);
    }
    QList<QWidget *> cells; // by column; null for an empty cell

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(innerShape(this));
        if (selectedState())
            p.fillRect(rect(), zdc(this).ownBubble);
        paintStates(p, zdc(this).ink);
    }
    bool event(QEvent *e) override {
        // A cell changed its size: the row's height may follow.
        if (e->type() == QEvent::LayoutRequest && relayout_)
            relayout_();
        return ZdTappable::event(e);
    }

private:
    std::function<void()> relayout_;
};

} // namespace

class Card : public QWidget {
public:
    Card(ZdTable *table, QWidget *parent) : QWidget(parent), table_(table) {
        header = new HeaderRow(table->columns_, this);
    }

    QList<ZdText *> labels() const { return header->labels; }

    void setRows(const QList<TRow> &rows) {
        for (QWidget *w : std::as_const(rowWidgets)) {
            // The call may come from a tap on one of these rows.
            w->hide();
            w->deleteLater();
        }
        rowWidgets.clear();
        groups.clear();
        minHeights.clear();
        QPointer<ZdTable> table = table_;
        auto relayout = [table] {
            if (table) {
                table->updateGeometry();
                table->arrange();
            }
        };
        for (const TRow &r : rows) {
            QWidget *w;
            if (r.group) {
                w = new GroupRow(*r.group, this);
                // A heading's cells are ignored: they go with it.
                for (QWidget *c : r.cells)
                    if (c) {
                        c->setParent(w);
                        c->hide();
                    }
            } else {
                w = new DataRow(r, int(table_->columns_.size()), relayout, this);
            }
            w->show();
            rowWidgets.append(w);
            groups.append(r.group.has_value());
            minHeights.append(qMax(0, qRound(r.height)));
        }
    }

    int rowHeight(int index, const QList<QPair<int, int>> &spans) const {
        if (groups[index])
            return minHeights[index];
        const auto *row = static_cast<const DataRow *>(rowWidgets[index]);
        int h = 0;
        for (int c = 0; c < row->cells.size(); ++c) {
            const QWidget *cell = row->cells[c];
            if (cell && !cell->isHidden())
                h = qMax(h, cellHeight(cell, cellWidth(cell, spans[c].second)));
        }
        return qMax(minHeights[index], h + 12);
    }

    int heightFor(int width) const {
        const auto spans = table_->columnSpans(width);
        int h = 1 + ZdTable::headerHeight;
        for (int i = 0; i < rowWidgets.size(); ++i)
            h += 1 + rowHeight(i, spans);
        return h + 1;
    }

    void arrange() {
        const auto spans = table_->columnSpans(width());
        // Children stand inside the 1 px border; spans count from the card's edge.
        header->setGeometry(1, 1, width() - 2, ZdTable::headerHeight);
        for (int c = 0; c < spans.size(); ++c) {
            const int top = (ZdTable::headerHeight - 16) / 2;
            header->labels[c]->setGeometry(spans[c].first - 1, top, spans[c].second, 16);
        }
        int y = 1 + ZdTable::headerHeight;
        dividers.clear();
        for (int i = 0; i < rowWidgets.size(); ++i) {
            dividers.append(y);
            y += 1;
            const int h = rowHeight(i, spans);
            QWidget *w = rowWidgets[i];
            w->setGeometry(1, y, width() - 2, h);
            if (!groups[i]) {
                const auto *row = static_cast<const DataRow *>(w);
                for (int c = 0; c < row->cells.size(); ++c) {
                    QWidget *cell = row->cells[c];
                    if (!cell || cell->isHidden())
                        continue;
                    const int cw = cellWidth(cell, spans[c].second);
                    const int ch = qMin(h, cellHeight(cell, cw));
                    const int x = table_->columns_[c].right ? spans[c].first + spans[c].second - cw : spans[c].first;
                    cell->setGeometry(x - 1, (h - ch) / 2, cw, ch);
                }
            }
            y += h;
        }
        update();
    }

    HeaderRow *header;
    QList<QWidget *> rowWidgets;
    QList<bool> groups;
    QList<int> minHeights;
    QList<int> dividers;

protected:
    void paintEvent(QPaintEvent *) override {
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
        for (int y : std::as_const(dividers))
            p.fillRect(QRect(0, y, width(), 1), z.line);
    }

private:
    ZdTable *table_;
};

} // namespace table_detail

// ---------------------------------------------------------------- ZdTable

using table_detail::Card;

ZdTable::ZdTable(QList<TCol> columns, QList<TRow> rows, qreal flexMin, QWidget *parent)
    : QWidget(parent), columns_(std::move(columns)), flexMin_(flexMin) {
    strip_ = new QScrollArea(this);
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setWidgetResizable(false);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip_->viewport()->setAutoFillBackground(false);
    strip_->setAutoFillBackground(false);
    card_ = new Card(this, nullptr);
    strip_->setWidget(card_);
    card_->setRows(rows);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    arrange();
}

ZdTable::~ZdTable() = default;

void ZdTable::setRows(QList<TRow> rows) {
    card_->setRows(rows);
    updateGeometry();
    arrange();
}

int ZdTable::minWidth() const {
    qreal sum = 0;
    for (const TCol &c : columns_)
        sum += c.width ? *c.width : flexMin_;
    return int(std::ceil(sum + columnGap * qMax<qsizetype>(0, columns_.size() - 1) + 2 * sidePadding));
}

QList<QPair<int, int>> ZdTable::columnSpans(int cardWidth) const {
    QList<QPair<int, int>> out;
    qreal fixed = 0;
    int flexible = 0;
    for (const TCol &c : columns_) {
        if (c.width)
            fixed += *c.width;
        else
            ++flexible;
    }
    const qreal inner = cardWidth - 2 * sidePadding - columnGap * qMax<qsizetype>(0, columns_.size() - 1);
    const qreal share = flexible ? qMax<qreal>(0, inner - fixed) / flexible : 0;
    qreal x = sidePadding;
    for (const TCol &c : columns_) {
        const qreal w = c.width ? *c.width : share;
        const int left = qRound(x);
        out.append({left, qMax(0, qRound(x + w) - left)});
        x += w + columnGap;
    }
    return out;
}

QWidget *ZdTable::card() const { return card_; }
QWidget *ZdTable::header() const { return card_->header; }
QList<ZdText *> ZdTable::headerLabels() const { return card_->labels(); }
int ZdTable::rowCount() const { return int(card_->rowWidgets.size()); }
QWidget *ZdTable::rowWidget(int index) const { return card_->rowWidgets.value(index); }

QString ZdTable::groupText(int index) const {
    if (index < 0 || index >= card_->rowWidgets.size() || !card_->groups[index])
        return {};
    return static_cast<table_detail::GroupRow *>(card_->rowWidgets[index])->text();
}

int ZdTable::stripBarHeight() const { return strip_->horizontalScrollBar()->sizeHint().height(); }

int ZdTable::heightForWidth(int width) const {
    const int cardWidth = cardWidthFor(width);
    return card_->heightFor(cardWidth) + (width < minWidth() ? stripBarHeight() : 0);
}

QSize ZdTable::sizeHint() const { return {minWidth(), heightForWidth(minWidth())}; }
QSize ZdTable::minimumSizeHint() const { return {0, heightForWidth(minWidth())}; }

void ZdTable::resizeEvent(QResizeEvent *) { arrange(); }

void ZdTable::arrange() {
    strip_->setGeometry(rect());
    const int cardWidth = cardWidthFor(width());
    card_->resize(cardWidth, card_->heightFor(cardWidth));
    card_->arrange();
}
