/*
 * Builds the search layer of a window and turns typed text into grouped rows. Each edit restarts a
 * timer; when it runs out, settle() takes the trimmed text as the query and showResults() replaces
 * the reader and the results view, whose rows buildAnswer() makes from searchGroups(). A tapped
 * row goes through choose(), which starts the closing and then pushes the route. close() runs
 * progress back to 0, and finish() drops the reader, emits closed() and gives up the layer. The
 * flags closing_ and finished_ keep late timers, taps and repeated calls from acting again.
 */
#include "ui/search/search_panel.h"
#include "ui/router/router_table.h"

#include "core/container.h"
#include "core/format.h"
#include "core/session_values.h"
#include "data/readers.h"
#include "ui/scaffold/fonts.h"
#include "ui/kit/button.h"
#include "ui/kit/card.h"
#include "ui/kit/icon.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/marks.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/row.h"
#include "ui/kit/text.h"
#include "ui/scaffold/presentations.h"
#include "ui/router/router.h"
#include "ui/rows/status.h"
#include "ui/scaffold/theme_apply.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// Empty parts are left out so that no separator stands alone: an empty client and "Running" give
// just "Running".
QString joined(const QStringList &parts) {
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(kDot);
}

// Trimming and skipping empty parts make " Ann  Lee " give "Ann"; a blank name gives an empty
// string, because value(0) tolerates an empty list.
QString firstWord(const QString &name) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return name.trimmed().split(space, Qt::SkipEmptyParts).value(0);
}

// The card of the field and the results. It takes every press inside it, so
// only presses on the barrier close the panel.
class SearchCard : public QWidget {
public:
    SearchCard(bool wide, QWidget *parent) : QWidget(parent), wide_(wide) {}

    QPainterPath shape() const {
        QPainterPath path;
        const QRectF r(rect());
        if (wide_) {
            path.addRoundedRect(r, 14, 14);
            return path;
        }
        // The phone card sits flush with the top of the window, so only its bottom corners are
        // rounded. Negative sweeps run clockwise: the first arc goes from the right edge to the
        // bottom, the second from the bottom to the left edge.
        const qreal k = 16;
        path.moveTo(r.topLeft());
        path.lineTo(r.topRight());
        path.lineTo(r.right(), r.bottom() - k);
        path.arcTo(QRectF(r.right() - 2 * k, r.bottom() - 2 * k, 2 * k, 2 * k), 0, -90);
        path.lineTo(r.left() + k, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * k, 2 * k, 2 * k), -90, -90);
        path.closeSubpath();
        return path;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZdColors &z = zdc(this);
        p.fillPath(shape(), wide_ ? z.surface : z.page);
    }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }

private:
    bool wide_;
};

// The search field's frame: a 2 px ink outline with the search icon before
// the text.
class FieldBox : public QWidget {
public:
    explicit FieldBox(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZdColors &z = zdc(this);
        p.setPen(QPen(z.ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
    }
};

// The height depends on the width once text wraps, so the layout's answer for this width comes
// first and the plain size hint is only the last resort.
int heightFor(QWidget *w, int width) {
    if (QLayout *l = w->layout(); l && l->hasHeightForWidth()) return l->totalHeightForWidth(width);
    if (w->hasHeightForWidth()) return w->heightForWidth(width);
    return w->sizeHint().height();
}

} // namespace

QList<SearchGroup> searchGroups(const SearchResults &r, const QString &myId, const QDateTime &now) {
    QList<SearchGroup> groups;
    // Drops a kind without hits, so an answer with nothing in it gives an empty list, which
    // buildAnswer() tests for.
    auto add = [&groups](const QString &title, const QString &icon, QList<SearchHit> hits) {
        if (!hits.isEmpty()) groups.append({title, icon, std::move(hits)});
    };

    QList<SearchHit> hits;
    for (const FoundProject &p : r.projects) {
        // Only "closed" is told apart; every other status reads as "Running".
        const QString state =
            p.status == QLatin1String("closed") ? QStringLiteral("Closed") : QStringLiteral("Running");
        hits.append({p.name, joined({p.client, state}), routes::pathWith(QStringLiteral("/project/"), p.id), {}});
    }
    // std::exchange hands over the collected rows and leaves `hits` empty for the next kind.
    // Without it the tasks would be added after the projects in the same list.
    add(QStringLiteral("Projects"), QStringLiteral("folder_open"), std::exchange(hits, {}));

    for (const FoundTask &t : r.tasks) {
        // An empty myId must not match, or a task without an assignee id would be called "yours"
        // while the user's own id is not known.
        const QString who =
            !myId.isEmpty() && t.assignee.id == myId ? QStringLiteral("yours") : firstWord(t.assignee.fullName);
        hits.append(
            {t.title, taskLampOf(t.status).label + kDot + who, routes::pathWith(QStringLiteral("/task/"), t.id), {}});
    }
    add(QStringLiteral("Tasks"), QStringLiteral("checklist"), std::exchange(hits, {}));

    for (const FoundPurchase &p : r.purchases) {
        hits.append(
            {p.title,
             joined({QStringLiteral("P-") + QString::number(p.number), p.vendor, purchaseLampOf(p.status).label}),
             routes::pathWith(QStringLiteral("/purchase/"), p.id),
             {}});
    }
    add(QStringLiteral("Purchase requests"), QStringLiteral("shopping_cart"), std::exchange(hits, {}));

    for (const FoundQuotation &q : r.quotations) {
        hits.append({q.title + QStringLiteral(", Q-") + QString::number(q.number),
                     q.client,
                     routes::pathWith(QStringLiteral("/quotation/"), q.id),
                     {}});
    }
    add(QStringLiteral("Quotations"), QStringLiteral("description"), std::exchange(hits, {}));

    for (const FoundMeeting &m : r.meetings) {
        const QString held = fmt::day(m.heldOn, now);
        // A meeting without a title is named by its day, which also stands in the second line
        // after the project.
        const QString title = m.title.isEmpty() ? QStringLiteral("Meeting, ") + held : m.title;
        // The row leads to the meetings page of the project, not to the single meeting, so two
        // meetings of one project share a path.
        hits.append({title,
                     m.project.name + kDot + held,
                     routes::pathWith(QStringLiteral("/project/"), m.project.id, QStringLiteral("/meetings")),
                     {}});
    }
    add(QStringLiteral("Meeting notes"), QStringLiteral("event_note"), std::exchange(hits, {}));

    // People get an empty path and carry their id instead; the email stands in where there is no
    // job title.
    for (const FoundPerson &p : r.people)
        hits.append({p.fullName, p.jobTitle.isEmpty() ? p.email : p.jobTitle, {}, p.id});
    add(QStringLiteral("People"), {}, std::exchange(hits, {}));
    return groups;
}

// --- opening and closing ----------------------------------------------------------

// The window's search layer is its open panel: one per window, and a closing
// panel counts as open until its fade is over.
SearchPanel *SearchPanel::current(const QWidget *window) {
    OverlayHost *host = window ? OverlayHost::existing(window->window()) : nullptr;
    if (!host) return nullptr;
    for (QWidget *layer : host->layers(OverlayHost::Search))
        if (auto *panel = qobject_cast<SearchPanel *>(layer); panel && !panel->finished_) return panel;
    return nullptr;
}

SearchPanel *SearchPanel::open(QWidget *window, const SearchServices &services, bool wide) {
    if (!window || current(window)) return nullptr;
    OverlayHost *host = OverlayHost::of(window->window());
    if (!host) return nullptr;
    auto *panel = new SearchPanel(host, services, wide);
    // The layer takes the whole rectangle it is offered, so the panel can act as the barrier
    // around the card.
    host->addLayer(panel, OverlayHost::Search, [](const QRect &r, QWidget *) { return r; });
    panel->placeCard();
    panel->field_->setFocus(Qt::PopupFocusReason);

    // Kept so that close() can stop the opening fade while it is still running.
    panel->anim_ = presentations::fadeIn(panel, 140);
    return panel;
}

SearchPanel::SearchPanel(QWidget *host, const SearchServices &services, bool wide)
    : QWidget(host), services_(services), wide_(wide) {
    // The panel itself is the barrier, so its name says what a press on it does.
    setAccessibleName(QStringLiteral("Close search"));
    // A press on the barrier must not take the keyboard focus away from the field.
    setFocusPolicy(Qt::NoFocus);

    card_ = new SearchCard(wide, this);
    auto *cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(card_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    cardLayout->addWidget(scroll_);

    // The field row is the first item of this scrolled column and the results follow it, so a long
    // answer scrolls together with the field.
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(gap::block, gap::group, gap::block, gap::block);
    contentLayout_->setSpacing(gap::block);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *box = new FieldBox(content_);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(gap::group, 14, gap::group, 14); // 14: the field box's own height around one line
    boxRow->setSpacing(0);
    boxRow->addWidget(new ZdIcon(QStringLiteral("search"), 20, role(&ZdColors::inkSoft), box), 0, Qt::AlignVCenter);
    boxRow->addSpacing(gap::row);
    field_ = new QLineEdit(box);
    field_->setFrame(false);
    field_->setPlaceholderText(QStringLiteral("Search tasks, projects, people"));
    field_->setAccessibleName(QStringLiteral("Search"));
    field_->setTextMargins(0, 0, 0, 0);
    // A line edit draws from its own palette and font, so both are set again when the theme
    // changes. The transparent base keeps it from painting a box of its own inside the frame.
    onThemeChange(field_, [f = field_] {
        const ZdColors &z = zdc(f);
        QPalette pal = f->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, z.ink);
        pal.setColor(QPalette::PlaceholderText, z.muted);
        pal.setColor(QPalette::Highlight, zdTheme(z.isDark).scheme.primaryContainer);
        pal.setColor(QPalette::HighlightedText, zdTheme(z.isDark).scheme.onPrimaryContainer);
        f->setPalette(pal);
        f->setFont(zdFont(16));
    });
    // The field holds the focus while typing, so Escape is caught here before the line edit sees
    // it.
    field_->installEventFilter(this);
    boxRow->addWidget(field_, 1);
    row->addWidget(box, 1);
    // The wide form has no Cancel button and cancel_ stays null there; Escape and the barrier
    // close it.
    if (!wide) {
        row->addSpacing(gap::item);
        auto *cancel = new ZdButton(
            QStringLiteral("Cancel"), [this] { close(); }, Btn::text, {}, content_);
        cancel->setFixedButtonHeight(48);
        cancel_ = cancel;
        row->addWidget(cancel, 0, Qt::AlignVCenter);
    }
    contentLayout_->addLayout(row);
    scroll_->setWidget(content_);
    // Results change the height the content wants; watching its layout requests lets the card
    // follow.
    content_->installEventFilter(this);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    // Without a container the default delay applies, so the timer has a valid interval in either
    // case.
    timer_->setInterval(services_.container ? services_.container->viewSettings().search.typingDelay
                                            : SearchSettings{}.typingDelay);
    connect(timer_, &QTimer::timeout, this, &SearchPanel::settle);
    connect(field_, &QLineEdit::textChanged, this, &SearchPanel::textEdited);
}

bool SearchPanel::awaitingPause() const { return timer_->isActive(); }

SearchPanel::~SearchPanel() = default;

// Progress drives the opacity and, through placeCard(), the card's vertical offset, so each
// animation step also places the card again.
void SearchPanel::setProgress(qreal p) {
    progress_ = qBound<qreal>(0, p, 1);
    presentations::setFadeOpacity(this, progress_);
    placeCard();
}

void SearchPanel::close() {
    if (closing_) return;
    closing_ = true;
    // An edit still waiting for its pause must not start a search during the fade.
    timer_->stop();
    // The opening fade is stopped first, so that it does not run on beside the closing one, which
    // starts from the progress reached so far.
    if (anim_) anim_->stop();
    // A scale of 0.5 gives 70 ms; a scale of 0 gives 0 and the panel finishes within this call,
    // without an animation.
    const int ms = int(140 * presentations::durationScale(this));
    if (ms <= 0) {
        finish();
        return;
    }
    anim_ = presentations::animateProgress(this, progress_, 0, ms);
    connect(anim_, &QPropertyAnimation::finished, this, &SearchPanel::finish);
}

void SearchPanel::finish() {
    if (finished_) return;
    // Set before closed() is emitted: current() then no longer reports this panel, so a slot of
    // that signal can already open a new one.
    finished_ = true;
    reader_.reset();
    emit closed();
    if (auto *host = qobject_cast<OverlayHost *>(parentWidget()))
        host->removeLayer(this);
    else
        deleteLater();
}

void SearchPanel::choose(const QString &path) {
    // A second tap on a row during the fade is ignored, so a route is pushed only once.
    if (closing_) return;
    // The router is taken before close(), which may run finish() and the slots of closed() within
    // the call. The QPointer turns null if the router is destroyed meanwhile.
    QPointer<Router> router = services_.router;
    close();
    if (router) router->push(path);
}

// --- typing delay and results -----------------------------------------------------

void SearchPanel::textEdited() {
    if (closing_) return;
    // Starting a running timer restarts its interval, so a steady typist triggers nothing until
    // the first pause.
    timer_->start();
}

void SearchPanel::settle() {
    if (closing_) return;
    const QString q = field_->text().trimmed();
    // Compared after trimming: a space typed after "ab" leaves the query at "ab" and keeps the
    // results shown.
    if (q == query_) return;
    query_ = q;
    // The view is replaced before the signal, so slots of queryChanged find results() already
    // matching the new query.
    showResults();
    emit queryChanged(query_);
}

void SearchPanel::showResults() {
    // Remembers the place of the old view so that the new one goes to the same spot; -1 means
    // there was none and the new one is appended.
    const int at = results_ ? contentLayout_->indexOf(results_) : -1;
    if (results_) {
        contentLayout_->removeWidget(results_);
        delete results_;
    }
    // Dropped only after the view built over it has been deleted.
    reader_.reset();
    // With fewer than two characters nothing is asked: "a" leaves the field alone, and the card is
    // placed again because its content has shrunk.
    if (query_.size() < minQueryLength || !services_.container) {
        placeCard();
        return;
    }
    // The view below takes the user's id as a second source, because buildAnswer() reads it to
    // mark the user's own tasks.
    reader_ = searchProvider(*services_.container, query_);
    // No retry: a failed search is asked again by typing on.
    auto *loaded = loadedOver<SearchResults>(
        reader_, [this](const SearchResults &r) { return buildAnswer(r); }, {},
        {LoadedSource::value(QStringLiteral("me"), services_.container->myIdProvider())}, content_);
    results_ = loaded;
    contentLayout_->insertWidget(at >= 0 ? at : contentLayout_->count(), loaded);
    placeCard();
}

QWidget *SearchPanel::buildAnswer(const SearchResults &results) {
    // Shown only over a reader, so there is a container.
    const QList<SearchGroup> groups =
        searchGroups(results, services_.container->myIdProvider().value(), services_.container->now());
    if (groups.isEmpty()) {
        auto *box = new QWidget;
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(0, gap::wide, 0, gap::wide);
        auto *none = new Muted(QStringLiteral("Nothing found for \u201C") + query_ + QStringLiteral("\u201D"), box);
        none->setAlignment(Qt::AlignHCenter);
        none->setObjectName(QStringLiteral("searchNothing"));
        col->addWidget(none);
        return box;
    }
    auto *answer = new Col(gap::block);
    for (const SearchGroup &g : groups) {
        // Made as the card wants them: a long group makes the rows near the view.
        const auto row = [this, icon = g.icon](const SearchHit &hit) -> QWidget * {
            RowOptions o;
            o.subtitle = hit.line;
            o.titleWeight = 500;
            // An empty icon marks the people group: its rows lead with an avatar and get neither a
            // chevron nor a tap.
            if (icon.isEmpty()) {
                o.leading = new Avatar(hit.title, hit.personId, 40);
                o.chevron = false;
            } else {
                o.leading = new IconTile(icon, QStringLiteral("grey"), 40);
                // The path is copied into the handler, so a tap does not depend on the hit still
                // being there.
                o.onTap = [this, path = hit.path] { choose(path); };
            }
            return new ZdRow(hit.title, std::move(o));
        };
        auto *title = new ZdText(g.title, styles::bodySmall({}, 600));
        // Rows may be made after this function has returned, when `groups` is gone, so the row
        // maker keeps its own copy of the hits.
        const QList<SearchHit> hits = g.hits;
        auto *group = new Col(
            gap::item, {title, new ListCard(RowMaker{int(hits.size()), [row, hits](int i) { return row(hits[i]); }})});
        group->setObjectName(g.title);
        answer->add(group);
    }
    return answer;
}

// --- placement --------------------------------------------------------------------

QRect SearchPanel::cardRect() const { return card_->geometry(); }

void SearchPanel::placeCard() {
    // Setting the card's geometry can lead back here through its layout; the flag turns such a
    // nested call away.
    if (placing_) return;
    placing_ = true;
    const QSize host = size();
    int x = 0, y = 0, w = host.width(), maxH = int(host.height() * 0.85);
    if (wide_) {
        // Keeps 32 px free on the right and at least 24 on the left, up to 600 wide. A 1280 x 800
        // window gives a width of 600 at x 648 and a height limit of 600; a window 500 wide would
        // give 444 at x 24.
        w = qMax(0, qMin(600, host.width() - 32 - 24));
        x = host.width() - 32 - w;
        y = 86;
        maxH = qMax(0, qMin(int(host.height() * 0.75), host.height() - 86 - 24));
    }
    // The card is as high as its content until the limit is reached; beyond that the scroll area
    // takes over.
    const int h = qMin(heightFor(content_, w), maxH);
    // The card rests at y and starts up to 3 % of its height above it: 400 high at progress 0, it
    // sits 12 px higher and slides down as progress grows.
    const int lift = int((1 - progress_) * 0.03 * h);
    card_->setGeometry(x, y - lift, w, h);
    // The shadow is painted by the panel around the card, so moving the card alone would leave it
    // behind.
    update();
    placing_ = false;
}

void SearchPanel::resizeEvent(QResizeEvent *) { placeCard(); }

bool SearchPanel::eventFilter(QObject *watched, QEvent *event) {
    // Queued, so the card is measured after the layout request has been handled and not in the
    // middle of it.
    if (watched == content_ && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &SearchPanel::placeCard, Qt::QueuedConnection);
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        // Escape is used up here and goes no further to the field.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchPanel::mousePressEvent(QMouseEvent *e) {
    e->accept();
    close();
}

void SearchPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), barrier());
    // The card's shadow: a soft edge that grows with the elevation.
    const int elevation = wide_ ? 16 : 12;
    // The shadow falls downwards by half the elevation: 8 px in the wide form, 6 px on the phone.
    const QRectF r = QRectF(card_->geometry()).translated(0, elevation / 2.0);
    const qreal radius = wide_ ? 14 : 16;
    const int steps = elevation;
    // Paints from the largest outline inwards. The shapes overlap, so the colour builds up towards
    // the card. With 16 steps the outermost gets about 0.7 % of the shadow's alpha and the
    // innermost about 11.8 %; the shares of all steps add up to 1.
    for (int i = steps; i > 0; --i) {
        QColor c = fixedColors::shadow(0x55);
        c.setAlphaF(c.alphaF() * 2.0 / steps * (1.0 - qreal(i) / (steps + 1)));
        QPainterPath path;
        // The radius grows with the outline, which keeps the corners concentric with the card's.
        path.addRoundedRect(r.adjusted(-i, -i, i, i), radius + i, radius + i);
        p.fillPath(path, c);
    }
}
