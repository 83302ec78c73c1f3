/*
 * Keeps one list view and moves it between a phone slot and a wide slot as the form changes.
 * Entering a form sets the chrome and the slot, then arrange() builds the wide side: the list
 * alone, or an Opener that stands inside a SplitView at full width. Reader changes, choices and
 * layout changes all end in redraw(), which asks PaneChoice for the record and replaces the pane
 * only when that record differs. setLoaded() supplies the list state, and until then redraw() does
 * nothing.
 */
#include "ui/lists/list_detail.h"

#include "ui/kit/card.h"
#include "ui/kit/holder.h"
#include "ui/lists/split_view.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/window_size.h"

#include <QVBoxLayout>

namespace {

ScreenParams withWideHost(ScreenParams p, ListDetailScreen::Views views) {
    // One view stands in one body in every form.
    QWidget *&host = views == ListDetailScreen::Views::one ? p.body : p.wideBody;
    if (!host) host = contentHolder();
    return p;
}

} // namespace

ListDetailScreen::ListDetailScreen(ScreenParams params, std::optional<Pane> pane, QWidget *parent, Views views)
    : Screen(withWideHost(std::move(params), views), parent), pane_(std::move(pane)), views_(views) {
    // Read through the base, because the constructor's own params has been moved from by now.
    wideHost_ = views_ == Views::one ? this->params().body : this->params().wideBody;
    phoneSlot_ = contentHolder();
    wideSlot_ = contentHolder();
    // A record that left the list stays in the pane, as it is now.
    choice_.setReadAgain([this](const QString &id) { readAgain(id); });
    connect(&choice_, &PaneChoice::changed, this, &ListDetailScreen::redraw);
    connect(this, &Screen::formChanged, this, &ListDetailScreen::enterForm);
}

ListDetailScreen::~ListDetailScreen() = default;

void ListDetailScreen::redrawOn(const QList<ReaderBase *> &readers) {
    for (ReaderBase *r : readers) {
        if (!r || redrawsOn(r)) continue;
        // Followed for good from now on, also while it is not the list shown.
        if (const qsizetype at = lists_.indexOf(r); at >= 0) disconnect(listLinks_[at]);
        // A reader that is both a list and an extra one keeps a single link, so one change redraws
        // once; setLoaded() checks this list for the same reason.
        redrawOn_ << QPointer<ReaderBase>(r);
        connect(r, &ReaderBase::changed, this, &ListDetailScreen::redraw);
    }
}

bool ListDetailScreen::redrawsOn(const ReaderBase *reader) const {
    for (const auto &r : redrawOn_)
        if (r == reader) return true;
    return false;
}

QList<LoadedSource> ListDetailScreen::sources(QList<LoadedSource> also) {
    also << LoadedSource::value(QStringLiteral("open"), open_) << LoadedSource::value(QStringLiteral("full"), full_)
         << LoadedSource::value(QStringLiteral("phone"), phone_);
    return also;
}

Loaded::Builder ListDetailScreen::builder() {
    QPointer<ListDetailScreen> self(this);
    // The view is picked when the builder runs, not when it is made, so one Loaded serves both
    // forms.
    return [self]() -> QWidget * {
        if (!self) return nullptr;
        return self->phone_.value() ? self->phoneView() : self->wideView();
    };
}

void ListDetailScreen::setLoaded(Loaded *loaded, const QList<ReaderBase *> &lists, Loaded::StateFn state) {
    for (const auto &link : std::as_const(listLinks_)) disconnect(link);
    listLinks_.clear();
    lists_.clear();
    for (ReaderBase *r : lists) {
        lists_ << QPointer<ReaderBase>(r);
        // An empty connection still takes a place, keeping listLinks_ and lists_ at matching
        // indexes, which redrawOn() relies on.
        listLinks_ << (redrawsOn(r) ? QMetaObject::Connection()
                                    : connect(r, &ReaderBase::changed, this, &ListDetailScreen::redraw));
    }
    listState_ = std::move(state);
    choice_.setLists(lists);
    QPointer<ListDetailScreen> self(this);
    loaded->setUpdater([self](QWidget *view) { return self && self->updateView(view); });
    if (loaded_) {
        // Deletion waits for the event loop; hiding keeps the old list from showing beside the new
        // one until then.
        loaded_->hide();
        loaded_->deleteLater();
    }
    loaded_ = loaded;
    placeList();
    redraw();
}

void ListDetailScreen::placeList() {
    QWidget *slot = phone_.value() ? phoneSlot_ : wideSlot_;
    if (!loaded_ || !slot || loaded_->parentWidget() == slot) return;
    slot->layout()->addWidget(loaded_);
    loaded_->show();
}

// The phone view's form: its rows push their record, no pane stands beside it.
bool ListDetailScreen::phoneForm() const { return views_ == Views::phoneAndWide && form() == Form::phone; }

void ListDetailScreen::enterForm() {
    if (entered_ && *entered_ == form()) return;
    entered_ = form();
    const bool phone = phoneForm();
    if (phone) {
        // The pane starts again when a wide form comes back.
        open_.set(std::nullopt);
        // This emits changed and so runs redraw(), which stops at phoneForm() before it touches
        // the pane.
        choice_.close();
    }
    formEntered(form());
    phone_.set(phone);
    placeList();
    if (phone) {
        redraw();
        return;
    }
    // Connected at most once. If no WindowSize is found, the flag stays false and the next wide
    // form entered tries again.
    if (!followsWidth_) {
        if (WindowSize *size = WindowSize::of(this)) {
            followsWidth_ = true;
            connect(size, &WindowSize::classChanged, this, [this] {
                if (!phoneForm()) arrange();
            });
        }
    }
    arrange();
}

QWidget *ListDetailScreen::nothingOpen() const { return new NothingOpen(pane_->nothingText, pane_->nothingIcon); }

void ListDetailScreen::rearrange() {
    if (!entered_ || phoneForm()) return;
    if (split_) {
        // The opener is kept for reuse, so it must leave the split view before that is deleted
        // with its children. With the split gone and the opener without a parent, arrange() no
        // longer takes the layout as placed and builds it again.
        opener_->setParent(nullptr);
        split_->deleteLater();
        split_ = nullptr;
        detail_ = nullptr;
    }
    if (opener_) opener_->setParent(nullptr);
    if (wideList_) {
        wideList_->setParent(nullptr);
        wideList_->deleteLater();
        wideList_ = nullptr;
    }
    arrange();
}

// Full width puts the list beside the pane; narrower, the list alone, whose
// rows then open their record as a route.
void ListDetailScreen::arrange() {
    const bool full = WideContext::isFull(this);
    auto *lay = static_cast<QVBoxLayout *>(wideHost_->layout());
    if (!pane_) {
        const bool changed = !wideList_ || full != full_.value();
        full_.set(full);
        if (changed) {
            QWidget *list = wideList(full);
            // wideList() may hand back the widget already standing here; deleting that one would
            // remove the list in use.
            if (list != wideList_) {
                if (wideList_) wideList_->deleteLater();
                wideList_ = list;
                lay->addWidget(list);
                list->show();
            }
        }
        redraw();
        return;
    }
    // Comparing full alone is not enough: full_ starts false, so a first narrow layout would look
    // finished before any opener exists.
    const bool placed = opener_ && (full ? split_ != nullptr : opener_->parentWidget() == wideHost_);
    if (placed && full == full_.value()) {
        redraw();
        return;
    }
    full_.set(full);
    if (!opener_) {
        QPointer<ListDetailScreen> self(this);
        opener_ = new Opener([self](const QString &path) {
            // False leaves the path unhandled here: when narrower, or when it does not carry the
            // pane's prefix.
            if (!self || !self->full_.value()) return false;
            const std::optional<QString> id = idIn(path, self->pane_->prefix);
            if (!id) return false;
            self->choice_.choose(*id);
            return true;
        });
    }
    opener_->setContent(wideList(full));
    // Taken out of the old split view before that is deleted, as in rearrange().
    opener_->setParent(nullptr);
    if (split_) {
        split_->deleteLater();
        split_ = nullptr;
        // The record went with the split view; cleared, so the redraw() below builds it anew at
        // full width.
        detail_ = nullptr;
    }
    if (full) {
        split_ = pane_->listWidth ? new SplitView(opener_, nothingOpen(), *pane_->listWidth, SplitView::Keeps::list)
                                  : new SplitView(opener_, nothingOpen(), pane_->width);
        lay->addWidget(split_);
    } else {
        lay->addWidget(opener_);
        // Narrower, no row is open here.
        opener_->setPath(std::nullopt);
    }
    opener_->show();
    redraw();
}

std::optional<QString> ListDetailScreen::openId() const {
    if (!pane_ || !full_.value() || phoneForm()) return std::nullopt;
    const std::optional<QStringList> ids = listedIds();
    if (!ids) return std::nullopt;
    // pick() only looks; follow() in redraw() is what commits the choice, so asking here moves
    // nothing.
    const QString id = choice_.pick(*ids);
    if (id.isEmpty()) return std::nullopt;
    return id;
}

void ListDetailScreen::showInPane(QWidget *shown, Detail *detail) {
    // Kept apart from shown, which may be a card around the record; null when no record is shown.
    detail_ = detail;
    split_->setDetail(shown);
}

void ListDetailScreen::redraw() {
    // Nothing to draw before the screen shows its first list.
    if (!listState_) return;
    // Runs on phones and without a pane too, hence before the return below.
    aroundList();
    if (!split_ || phoneForm()) return;
    const std::optional<QStringList> ids = listedIds();
    // Until the list is in, the pane stays as it is; a list that failed before
    // it came shows no record beside it.
    if (!ids) {
        if (detail_ && listState_().error) showInPane(nothingOpen(), nullptr);
        return;
    }
    const QString key = choice_.follow(*ids);
    const std::optional<QString> open = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    open_.set(open);
    opener_->setPath(open ? std::optional<QString>(routes::pathWith(pane_->prefix, *open)) : std::nullopt);
    // The same record keeps its Detail and whatever state it holds. When nameOf() has no name, as
    // for a record that left the list, the last one set stays.
    if (detail_ && detail_->key() == key && open) {
        detail_->setGone(choice_.gone());
        // The same record, perhaps renamed.
        if (const std::optional<QString> name = nameOf(key)) detail_->setShownName(*name);
        return;
    }
    if (!open) {
        if (detail_) showInPane(nothingOpen(), nullptr);
        return;
    }
    QPointer<ListDetailScreen> self(this);
    std::function<void()> onClose;
    if (pane_->closes)
        onClose = [self] {
            if (self) self->choice_.close();
        };
    auto *detail = new Detail(*open, recordScreen(*open), std::move(onClose));
    if (const std::optional<QString> name = nameOf(*open)) detail->setShownName(*name);
    detail->setGone(choice_.gone());
    // A success in this record's action area now reaches the choice, which may then move on once
    // the record leaves the list.
    choice_.watch(detail);
    // A record beside a list that keeps its width stands on a card.
    showInPane(pane_->listWidth ? static_cast<QWidget *>(new ZdCard(detail, QMargins())) : detail, detail);
}
