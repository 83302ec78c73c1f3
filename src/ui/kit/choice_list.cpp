#include "ui/kit/choice_list.h"

#include "ui/kit/icon.h"
#include "ui/kit/row.h"
#include "ui/kit/text.h"

#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>

namespace {
// The kit row's heights: with a subtitle, and without.
constexpr int kTwoLines = 64;
constexpr int kOneLine = 56;
} // namespace

ChoiceList::ChoiceList(QList<Item> items, int selected, std::function<void(int)> onPick, QWidget *parent)
    : QAbstractScrollArea(parent), items_(std::move(items)), selected_(selected), onPick_(std::move(onPick)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    tops_.reserve(items_.size() + 1);
    tops_.append(0);
    for (Item &item : items_) {
        tops_.append(tops_.last() + (item.subtitle ? kTwoLines : kOneLine));
        // Held until its row comes into view.
        if (item.leading) {
            item.leading->hide();
            item.leading->setParent(this);
        }
    }
    verticalScrollBar()->setSingleStep(kOneLine / 2);
}

ChoiceList::~ChoiceList() = default;

QSize ChoiceList::sizeHint() const { return {320, contentHeight()}; }

// Room for a row and a half at least, so that it shows there is more.
QSize ChoiceList::minimumSizeHint() const { return {0, qMin(contentHeight(), kOneLine * 3 / 2)}; }

QList<ZdRow *> ChoiceList::rowsInView() const {
    QList<ZdRow *> out;
    const int from = verticalScrollBar()->value(), to = from + viewport()->height();
    for (auto it = rows_.begin(); it != rows_.end(); ++it)
        if (tops_[it.key() + 1] > from && tops_[it.key()] < to) out.append(it.value());
    std::sort(out.begin(), out.end(), [](ZdRow *a, ZdRow *b) { return a->y() < b->y(); });
    return out;
}

void ChoiceList::scrollToRow(int i) {
    if (i < 0 || i >= count()) return;
    QScrollBar *bar = verticalScrollBar();
    const int top = tops_[i], bottom = tops_[i + 1], h = viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + h)
        bar->setValue(bottom - h);
}

void ChoiceList::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    keeping_ = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, qMax(0, contentHeight() - viewport()->height()));
    // Until the user scrolls, the chosen row stays in view while the sheet settles its size.
    if (!userScrolled_ && selected_ >= 0) scrollToRow(selected_);
    keeping_ = false;
    place();
}

void ChoiceList::scrollContentsBy(int, int) {
    if (!keeping_) userScrolled_ = true;
    place();
}

bool ChoiceList::viewportEvent(QEvent *e) {
    // A scroll bar coming or going narrows the rows.
    if (e->type() == QEvent::Resize) place();
    return QAbstractScrollArea::viewportEvent(e);
}

ZdRow *ChoiceList::build(int i) {
    const Item &item = items_[i];
    RowOptions o;
    o.subtitle = item.subtitle;
    o.leading = item.leading;
    o.chevron = false;
    o.titleWeight = 500;
    if (i == selected_) o.trailing = new ZdIcon(QStringLiteral("check"), 22, role(&ZdColors::accent));
    QPointer<ChoiceList> self(this);
    o.onTap = [self, i] {
        if (self && self->onPick_) self->onPick_(i);
    };
    auto *row = new ZdRow(item.label, o, viewport());
    // One line each, ellipsised: every row keeps its height whatever the name.
    for (ZdText *t : row->findChildren<ZdText *>()) t->setWrap(false);
    if (item.leading) item.leading->show();
    row->show();
    return row;
}

void ChoiceList::drop(int i) {
    ZdRow *row = rows_.take(i);
    if (QWidget *lead = items_[i].leading) {
        lead->hide();
        lead->setParent(this);
    }
    row->hide();
    row->deleteLater();
}

void ChoiceList::place() {
    const int h = viewport()->height(), w = viewport()->width();
    const int from = verticalScrollBar()->value(), to = from + h;
    // The rows that reach into the view: found by halving, built on demand.
    const int first = qMax(0, int(std::upper_bound(tops_.begin(), tops_.end(), from) - tops_.begin()) - 1);
    int last = first;
    while (last < count() && tops_[last] < to) ++last;
    for (const int i : rows_.keys())
        if (i < first || i >= last) drop(i);
    for (int i = first; i < last && i < count(); ++i) {
        ZdRow *row = rows_.value(i);
        if (!row) rows_.insert(i, row = build(i));
        row->setGeometry(0, tops_[i] - from, w, rowHeight(i));
    }
}
