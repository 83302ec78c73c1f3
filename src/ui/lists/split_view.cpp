/*
 * Places a list and a detail pane side by side and decides whether a row's path opens in the pane
 * or is pushed as a route. openPath asks the nearest Opener above the row; when that declines,
 * Navigation takes the path. The Opener also holds the path now open, and its pathChanged makes
 * each OpenWatch connected to it check its row again. SplitView has no layout: arrange() sets both
 * geometries, so a change of size or of detail has to pass through it.
 */
#include "ui/lists/split_view.h"

#include "ui/kit/action_area.h"
#include "ui/kit/layout.h"
#include "ui/kit/notes.h"
#include "ui/kit/press_grace.h"
#include "ui/scaffold/theme_apply.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

// ---------------------------------------------------------------- idIn

std::optional<QString> idIn(const QString &location, const QString &prefix) {
    if (!location.startsWith(prefix)) return std::nullopt;
    // For the prefix "/items/", "/items/42" gives "42", while "/items/42/edit" gives none because
    // of the slash in the rest.
    const QString rest = location.mid(prefix.size());
    if (rest.isEmpty() || rest == u"new" || rest == u"." || rest == u"..") return std::nullopt;
    for (const QChar c : rest) {
        if (c == u'/' || c == u'?' || c == u'#' || c == u'\\' || c == u'%') return std::nullopt;
    }
    return rest;
}

// ---------------------------------------------------------------- Opener

Opener::Opener(OpenFn open, std::optional<QString> path, QWidget *parent)
    : QWidget(parent), open_(std::move(open)), path_(std::move(path)) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
}

// Without an open function every path is declined, so openPath falls through to a push.
bool Opener::open(const QString &path) const { return open_ && open_(path); }

void Opener::setPath(std::optional<QString> path) {
    // No path and an empty path are different values here, so going from one to the other does
    // notify.
    if (path == path_) return;
    path_ = std::move(path);
    emit pathChanged();
}

void Opener::setContent(QWidget *content) {
    // Must come first: handing in the current content again would otherwise delete the very widget
    // being kept.
    if (content_ == content) return;
    if (content_) {
        layout()->removeWidget(content_);
        // Deferred, so a handler of the old content that is still running can finish before its
        // widget goes.
        content_->deleteLater();
    }
    content_ = content;
    if (!content) return;
    layout()->addWidget(content);
    content->show();
}

Opener *Opener::nearest(const QWidget *widget) {
    // Starts at the widget itself and ends after its topmost parent; a null widget gives null at
    // once.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *o = qobject_cast<Opener *>(const_cast<QWidget *>(w))) return o;
    }
    return nullptr;
}

void openPath(const QWidget *context, const QString &path) {
    // Only the nearest Opener is asked. When it declines, the path goes to the navigator, not to
    // an Opener further up.
    if (Opener *o = Opener::nearest(context); o && o->open(path)) return;
    if (Navigation *nav = Navigation::of(context)) nav->push(path);
}

bool isOpenHere(const QWidget *context, const QString &path) {
    const Opener *o = Opener::nearest(context);
    // An unset path equals no string, so no row counts as open until the Opener has a path.
    return o && o->path() == path;
}

namespace {
// Follows the Opener above one row. Rows are usually built before they are
// placed, so the Opener is looked up again whenever the row moves or shows.
class OpenWatch : public QObject {
public:
    OpenWatch(QWidget *row, QString path, std::function<void(bool)> apply)
        : QObject(row), row_(row), path_(std::move(path)), apply_(std::move(apply)) {
        // The watch is a child of the row it filters, so row_ stays valid for as long as the watch
        // receives events.
        row->installEventFilter(this);
        follow();
        report();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        // ParentChange reaches only the widget that was itself moved. When an ancestor is placed
        // under an Opener instead, the row learns of it at its next Show.
        if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) {
            if (follow()) report();
        }
        return false;
    }

private:
    bool follow() {
        Opener *o = Opener::nearest(row_);
        if (o == opener_) return false;
        // Without this, a row moved to another Opener would still answer to the path changes of
        // the one it left.
        if (opener_) disconnect(opener_, nullptr, this, nullptr);
        opener_ = o;
        if (o) connect(o, &Opener::pathChanged, this, [this] { report(); });
        return true;
    }
    void report() {
        const bool open = isOpenHere(row_, path_);
        // last_ starts unset and so equals neither value: the first report always calls apply_,
        // later ones only on a change.
        if (open == last_) return;
        last_ = open;
        apply_(open);
    }

    QWidget *row_;
    QString path_;
    std::function<void(bool)> apply_;
    QPointer<Opener> opener_;
    std::optional<bool> last_;
};
} // namespace

void watchOpenHere(QWidget *row, const QString &path, std::function<void(bool open)> apply) {
    if (row && apply) new OpenWatch(row, path, std::move(apply));
}

// ---------------------------------------------------------------- Detail

Detail::Detail(const QString &key, QWidget *screen, std::function<void()> onClose, QWidget *parent)
    : PaneScope(PaneKind::pane, std::move(onClose), parent), key_(key) {
    press_grace::markArrivalArea(this);
    ActionArea::mark(this);
    setContent(screen);
}

void Detail::setGone(bool gone) {
    if (gone == this->gone()) return;
    if (!gone) {
        goneNote_->deleteLater();
        // Cleared at once although the deletion is deferred, so gone() is right immediately and a
        // new note can be made in the same turn.
        goneNote_ = nullptr;
        return;
    }
    auto *box = new QWidget(this);
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(gap::wide, gap::wide, gap::wide, 0);
    lay->addWidget(new InfoBox(QStringLiteral("info_outline"), goneText(), {}, QStringLiteral("grey")));
    // As tall as its line; the screen under it keeps the rest.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    goneNote_ = box;
    // Holds only while the layout that PaneScope installs is a QVBoxLayout; the note goes in at
    // index 0, above the screen.
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->insertWidget(0, box);
    if (content()) column->setStretchFactor(content(), 1);
    box->show();
}

void Detail::setShownName(const QString &name) {
    const QString spoken = name.isEmpty() ? QString() : QStringLiteral("Now showing ") + name;
    if (spoken == accessibleName()) return;
    setAccessibleName(spoken);
    // The record renamed while shown is still the same record: no second alert.
    if (announced_) return;
    // A pane not visible yet stays silent here; showEvent raises the alert once it appears.
    if (isVisible()) announce();
}

void Detail::showEvent(QShowEvent *e) {
    PaneScope::showEvent(e);
    // announced_ is never reset, so hiding and showing the same pane does not repeat the alert.
    if (!announced_) announce();
}

void Detail::announce() {
    // Leaves announced_ false: a pane shown before its record's name is known is announced when
    // setShownName brings the name.
    if (accessibleName().isEmpty()) return;
    announced_ = true;
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// ---------------------------------------------------------------- NothingOpen

NothingOpen::NothingOpen(const QString &text, const QString &icon, QWidget *parent) : QWidget(parent) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    note_ = new EmptyNote(text, icon, this);
    note_->setMaximumWidth(noteWidth);
    // Centred in a row of its own: a column would measure the note's wrapped
    // height at the column's width, not at the note's, and cut its lines.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The weight of 100 against 1 and 1 lets the note reach its maximum before the sides gain
    // much. In a pane 500 px wide it stops at 320 and each side gets 90.
    row->addWidget(note_, 100);
    row->addStretch(1);
    col->addStretch(1);
    col->addLayout(row);
    col->addStretch(1);
}

// ---------------------------------------------------------------- SplitView

SplitView::SplitView(QWidget *list, QWidget *detail, qreal width, QWidget *parent)
    : SplitView(list, detail, width, Keeps::detail, parent) {}

SplitView::SplitView(QWidget *list, QWidget *detail, qreal width, Keeps keeps, QWidget *parent)
    : QWidget(parent), list_(list), detail_(detail), width_(qMax(0, qRound(width))), keeps_(keeps) {
    for (QWidget *w : {list, detail}) {
        if (w) {
            w->setParent(this);
            // setParent hides a widget, so it has to be shown again.
            w->show();
        }
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The line, or the room between the list and a detail on its own card.
int SplitView::gap() const { return keeps_ == Keeps::detail ? 1 : gap::hair; }

// The kept width is returned even when the view is narrower than that; only the computed rest is
// clamped at zero.
int SplitView::detailWidth() const { return keeps_ == Keeps::detail ? width_ : qMax(0, width() - width_ - gap()); }

void SplitView::setDetail(QWidget *detail) {
    if (detail == detail_) return;
    if (detail_) {
        // Hidden now because the deletion comes later; otherwise the old pane would remain visible
        // beside its replacement.
        detail_->hide();
        detail_->deleteLater();
    }
    detail_ = detail;
    if (detail) {
        detail->setParent(this);
        detail->show();
    }
    // Swapping the detail causes no resize of the view, so the new one gets its geometry here.
    arrange();
}

QString SplitView::detailKey() const {
    const auto *d = qobject_cast<const Detail *>(detail_.data());
    // Looks one level down only: a Detail nested deeper in the card gives an empty key.
    if (!d && detail_) d = detail_->findChild<Detail *>(QString(), Qt::FindDirectChildrenOnly);
    return d ? d->key() : QString();
}

QSize SplitView::sizeHint() const {
    if (keeps_ == Keeps::list) return {width_ + gap() + (detail_ ? detail_->sizeHint().width() : 0), 600};
    const int listWidth = list_ ? list_->sizeHint().width() : 0;
    return {listWidth + 1 + width_, 600};
}

QSize SplitView::minimumSizeHint() const {
    if (keeps_ == Keeps::list) return {width_ + gap() + (detail_ ? detail_->minimumSizeHint().width() : 0), 0};
    // The list's own minimum is left out, so the view may shrink until just the line and the pane
    // remain.
    return {width_ + 1, 0};
}

void SplitView::resizeEvent(QResizeEvent *) { arrange(); }

void SplitView::arrange() {
    if (keeps_ == Keeps::list) {
        if (list_) list_->setGeometry(0, 0, qMin(width_, width()), height());
        if (detail_) detail_->setGeometry(width_ + gap(), 0, detailWidth(), height());
        return;
    }
    // With a view of 1000 and a width of 440 the list gets 559, the line stands at x 559 and the
    // detail starts at 560. In a view of 400 the list gets 0 and the detail, still 440 wide,
    // starts at -40.
    const int listWidth = qMax(0, width() - width_ - 1);
    if (list_) list_->setGeometry(0, 0, listWidth, height());
    if (detail_) detail_->setGeometry(width() - width_, 0, width_, height());
}

void SplitView::paintEvent(QPaintEvent *) {
    if (keeps_ == Keeps::list) return;
    QPainter p(this);
    // The one column arrange() leaves uncovered; its x has to match the list width computed there.
    p.fillRect(QRect(width() - width_ - 1, 0, 1, height()), zdc(this).line);
}

// ---------------------------------------------------------------- PaneList

PaneList::PaneList(QList<QWidget *> children, qreal gap, QMargins padding, QWidget *parent) : QWidget(parent) {
    // Done before items_ is set, so neither items() nor the layout ever meets a null child.
    children.removeAll(nullptr);
    items_ = children;
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The box follows the viewport's width, and with the horizontal bar off the children have to
    // fit that width.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    lay->addWidget(scroll_);

    box_ = new QWidget;
    box_->setAutoFillBackground(false);
    // The gap stands between children only; the stretch keeps them at the top.
    auto *outer = new QVBoxLayout(box_);
    outer->setContentsMargins(padding);
    outer->setSpacing(0);
    auto *col = new QVBoxLayout;
    col->setSpacing(qRound(gap));
    for (QWidget *c : std::as_const(items_)) col->addWidget(c);
    outer->addLayout(col);
    outer->addStretch(1);
    // Comes last because a scroll area expects its widget to have its layout already; it also
    // takes ownership of the box.
    scroll_->setWidget(box_);
}
