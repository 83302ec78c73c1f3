/*
 * Builds a form's bottom bar and keeps its height matched to its width. The constructor adopts the
 * buttons and the note and stacks them; each resize then asks fitsRow which arrangement the width
 * allows, lets arrange rebuild the layouts when that changes, and fixes the height from
 * heightForWidth. That method repeats the margins and gaps of arrange as plain numbers, so the two
 * must be changed together.
 */
#include "ui/scaffold/foot_bar.h"

#include "ui/kit/toast.h"
#include "ui/scaffold/screen_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The narrowest note a row accepts; with less left for it, fitsRow picks the stack.
constexpr int kRowNoteLeast = 160;

QColor muted(const ZdColors &c) { return c.muted; }

QLabel *plainLabel(const QString &text, qreal size, int weight, std::function<QColor(const ZdColors &)> role,
                   QWidget *parent = nullptr) {
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(screen_style::font(size, weight));
    screen_style::followRole(l, std::move(role));
    return l;
}

} // namespace

FootBar::FootBar(QList<QWidget *> buttons, std::optional<QString> note, QWidget *parent) : QWidget(parent) {
    markSnackFloor(this);
    for (QWidget *b : buttons)
        if (b) {
            b->setParent(this);
            buttons_.append(b);
        }
    if (note) {
        note_ = plainLabel(*note, 14, 400, muted, this);
        note_->setWordWrap(true);
        note_->setMinimumHeight(20);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    arrange(false);
}

QWidget *FootBar::noteLabel() const { return note_; }

void FootBar::arrange(bool row) {
    // Resizes come often, so layouts are rebuilt only on a real change; arranged_ lets the
    // constructor's first call through, though row_ already is false.
    if (arranged_ && row == row_) return;
    arranged_ = true;
    row_ = row;
    // A widget holds one layout at a time, so the old one goes first; deleting a layout leaves its
    // widgets alive.
    delete layout();
    if (row) {
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(24, 12, 24, 12);
        lay->setSpacing(0);
        if (note_) {
            note_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            lay->addWidget(note_, 1);
        } else {
            lay->addStretch(1);
        }
        for (QWidget *b : buttons_) {
            lay->addSpacing(10);
            // A button never narrows below its label; the note wraps instead.
            b->setMinimumWidth(rowButtonWidth(b));
            // The cap gives way to a long label: a hint of 500 makes both limits 500, so the
            // minimum never exceeds the maximum.
            b->setMaximumWidth(qMax(420, rowButtonWidth(b)));
            b->setSizePolicy(QSizePolicy::Preferred, b->sizePolicy().verticalPolicy());
            lay->addWidget(b);
        }
    } else {
        auto *outer = new QHBoxLayout(this);
        outer->setContentsMargins(16, 12, 16, 16);
        auto *col = new QWidget(this);
        col->setMaximumWidth(640);
        col->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *lay = new QVBoxLayout(col);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(8);
        if (note_) {
            note_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            note_->setParent(col);
            lay->addWidget(note_);
        }
        for (QWidget *b : buttons_) {
            b->setParent(col);
            // Undoes the limits a row may have set; with them a button could neither shrink nor
            // fill the column.
            b->setMinimumWidth(0);
            b->setMaximumWidth(QWIDGETSIZE_MAX);
            b->setSizePolicy(QSizePolicy::Expanding, b->sizePolicy().verticalPolicy());
            lay->addWidget(b);
        }
        outer->addWidget(col);
    }
    // Children moved out of a deleted column come back to the bar itself.
    for (QWidget *b : buttons_) b->show();
    if (note_) note_->show();
    // Old stacked column, if any, is empty now.
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // Moving the children out emptied the column's layout. Deletion is deferred because
        // deleting here would change the list this loop walks.
        if (w && w != note_ && !buttons_.contains(w) && w->layout() && w->layout()->count() == 0) w->deleteLater();
    }
    updateGeometry();
}

int FootBar::rowButtonWidth(const QWidget *button) { return qMax(150, button->sizeHint().width()); }

bool FootBar::fitsRow(int width) const {
    if (width < rowWidth) return false;
    // The buttons at their full labels, and room for a note to wrap in.
    int needed = 48 + (note_ ? kRowNoteLeast : 0);
    for (QWidget *b : buttons_) needed += 10 + rowButtonWidth(b);
    return needed <= width;
}

int FootBar::heightForWidth(int width) const {
    const bool row = fitsRow(width);
    if (row) {
        // What the side margins, the buttons and their gaps leave for the note: at 800 with two
        // buttons of 150, 752 - 320 = 432.
        int noteWidth = width - 48;
        for (QWidget *b : buttons_) noteWidth -= 10 + rowButtonWidth(b);
        int h = note_ ? note_->heightForWidth(qMax(0, noteWidth)) : 0;
        for (QWidget *b : buttons_) h = qMax(h, b->sizeHint().height());
        return h + 24;
    }
    // Mirrors the stack: 16 at each side and a 640 cap on the column. A note of 20 and two buttons
    // of 48 give 28 + 116 + 2 * 8 = 160.
    const int inner = qMin(640, qMax(0, width - 32));
    int h = 12 + 16;
    int items = 0;
    if (note_) {
        h += note_->heightForWidth(inner);
        ++items;
    }
    for (QWidget *b : buttons_) {
        h += b->sizeHint().height();
        ++items;
    }
    return h + qMax(0, items - 1) * 8;
}

QSize FootBar::sizeHint() const {
    const int w = width() > 0 ? width() : rowWidth;
    return {w, heightForWidth(w)};
}

QSize FootBar::minimumSizeHint() const { return {0, heightForWidth(width() > 0 ? width() : rowWidth)}; }

void FootBar::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    const bool row = fitsRow(width());
    if (row != row_ || !arranged_) arrange(row);
    // The height depends on the width alone, so the resize this may cause settles at once.
    setFixedHeight(heightForWidth(width()));
}

void FootBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ZdColors &c = screen_style::colors(this);
    p.fillRect(rect(), c.surface);
    p.fillRect(QRect(0, 0, width(), 1), c.line);
}
