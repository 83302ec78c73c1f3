/*
 * Lays out the gate screens as a centred card in a wide window and as a full page in a narrow one,
 * with a line that shows and changes the server address. The content sits in one body widget that
 * outlasts the chrome around it. Window events lead to follow(), which compares what was built
 * with what is needed now and calls rebuild() when they differ; new content goes into the body
 * without touching the chrome. guardFields() runs a form's request, shows a refusal on the form
 * and passes it on when no field there can carry it.
 */
#include "screens/auth/auth_frame.h"

#include "core/server_address.h"
#include "screens/auth/gate_services.h"
#include "ui/kit/layout.h"
#include "ui/kit/text.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/screen_scope.h"
#include "ui/scaffold/screen_style.h"
#include "ui/prompts/sheets.h"
#include "ui/scaffold/theme_apply.h"
#include "ui/scaffold/window_size.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A plain face in one palette colour, optionally rounded with a border.
class Face : public QWidget {
public:
    Face(ColorFn fill, qreal radius = 0, ColorFn border = {}, QWidget *parent = nullptr)
        : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)), radius_(radius) {
        // Square, it covers every pixel with an opaque role colour: the page
        // under it is not filled first.
        if (radius_ <= 0) setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZdColors &z = zdc(this);
        // Half a pixel in on each side, so the 1 px border falls on whole pixels and inside the
        // widget.
        QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(border_ ? QPen(border_(z), 1) : Qt::NoPen);
        p.setBrush(fill_(z));
        // The square face fills the full rect(), not the inset one, because its opaque attribute
        // promises that every pixel is painted. A border given without a radius is not drawn.
        if (radius_ > 0) p.drawRoundedRect(r, radius_, radius_);
        else p.fillRect(rect(), fill_(z));
    }

private:
    ColorFn fill_, border_;
    qreal radius_;
};

// The wide page around the card: 32 above and below it when there is room;
// in a short window that room gives way (down to 16) before the page scrolls,
// so a card that fits never shows a scroll bar beside it.
class CardPage : public QWidget {
public:
    static constexpr int room = 32, leastRoom = 16;
    // The layout counts 32 above and 32 below; this takes off 2 * (32 - 16) = 32. A card 400 high
    // needs 464 with full room and is reported as 432, so scrolling starts below 432.
    int heightForWidth(int width) const override { return QWidget::heightForWidth(width) - 2 * (room - leastRoom); }
};

QScrollArea *scroller(QWidget *inner) {
    auto *area = new QScrollArea;
    // Its size hint is bounded by its font's line height: with a face the
    // screen already loads, the system's default face is not loaded at start.
    // Everything inside sets its own font.
    area->setFont(zdFont(15));
    area->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's size, which lets the stretches inside it centre the
    // content and makes a horizontal bar needless.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(inner);
    // After setWidget, which turns the fill on: the frame's own face shows through.
    inner->setAutoFillBackground(false);
    return area;
}

} // namespace

// Makes the body and an empty outer layout, but no chrome: which one fits depends on the window,
// so follow() builds it on the first show, polish or parent change. The body stays hidden until
// then.
AuthFrame::AuthFrame(std::optional<QString> title, QWidget *parent) : QWidget(parent), title_(std::move(title)) {
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(gap::wide);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    body_->hide();
}

// Replaces the content and keeps widgets that are in both lists, with their state. Going from {a,
// b} to {b, c} deletes a and puts b first, then c. Null entries are dropped, and widgets left out
// are deleted here, so a caller must not use them again.
void AuthFrame::setChildren(const QList<QWidget *> &children) {
    QList<QPointer<QWidget>> next;
    for (QWidget *c : children)
        if (c) next.append(c);
    for (const auto &old : children_)
        if (old && !next.contains(old)) {
            bodyLayout_->removeWidget(old);
            // Hidden at once, since deleteLater() acts only when control is back in the event
            // loop.
            old->hide();
            old->deleteLater();
        }
    // All are taken out before any is added, so that the layout ends up in the order of the new
    // list.
    for (const auto &c : next) bodyLayout_->removeWidget(c);
    for (const auto &c : next) {
        bodyLayout_->addWidget(c);
        c->show();
    }
    children_ = next;
}

// Showing, polishing and a new parent are the moments when the frame may find itself in another
// window or route.
bool AuthFrame::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::Polish:
        follow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void AuthFrame::follow() {
    WindowSize *w = WindowSize::of(this);
    if (w != window_) {
        // The old link is cut first, so a window the frame has left cannot trigger a rebuild.
        disconnect(windowLink_);
        window_ = w;
        if (w) windowLink_ = connect(w, &WindowSize::classChanged, this, [this] { rebuild(); });
    }
    // Repeated show events with the same width class and back button leave the chrome alone.
    if (!built_ || wide_ != wideWindow(this) || backShown_ != canGoBack()) rebuild();
}

// Without a title there is no row to hold the button. A frame on a route needs both a route before
// its own and a navigation that can pop; route 0 counts as no route, and then canPop() alone
// decides.
bool AuthFrame::canGoBack() const {
    if (!title_) return false;
    Navigation *nav = Navigation::of(this);
    if (!nav) return false;
    const quint64 route = nav->routeOf(this);
    return route != 0 ? !nav->isFirstRoute(route) && nav->canPop() : nav->canPop();
}

void AuthFrame::goBack() {
    Navigation *nav = Navigation::of(this);
    // Asked again at the press, as the routes may have changed since the button was built.
    if (!nav || !nav->canPop()) return;
    if (const quint64 route = nav->routeOf(this)) nav->close(route);
}

// Swaps the chrome around the same body. It first records the state that follow() compares
// against, then frees the body, drops the old chrome, builds the wide or narrow one and shows the
// body inside it.
void AuthFrame::rebuild() {
    built_ = true;
    wide_ = wideWindow(this);
    backShown_ = canGoBack();
    // Keep the content: take it out of the old chrome before that goes.
    body_->setParent(this);
    body_->hide();
    if (chrome_) {
        // A hidden widget takes no room in the layout, so the old chrome does not sit beside the
        // new one until it is deleted.
        chrome_->hide();
        chrome_->deleteLater();
    }
    // Both pointed into the old chrome. They stay null when the new one has no back button or no
    // app bar, as the wide one never has.
    back_ = nullptr;
    appBar_ = nullptr;

    QWidget *chrome = nullptr;
    if (wide_) {
        auto *page = new Face(role(&ZdColors::page));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto *inner = new CardPage;
        auto *innerLayout = new QVBoxLayout(inner);
        innerLayout->setContentsMargins(gap::block, 0, gap::block, 0);
        auto *card = new Face(role(&ZdColors::surface), 16, role(&ZdColors::line));
        card->setMaximumWidth(440);
        // As tall as its content at its width (a field error may add lines): never squeezed.
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(32, 32, 32, 32);  // the square face's wide padding
        cardLayout->setSpacing(gap::wide);
        if (title_) {
            auto *row = new QWidget;
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(0);
            if (backShown_) {
                auto *back = new screen_style::IconButton(screen_style::Glyph::back, QStringLiteral("Back"));
                connect(back, &QAbstractButton::clicked, this, [this] { goBack(); });
                back_ = back;
                rowLayout->addWidget(back);
                rowLayout->addSpacing(gap::tight);
            }
            auto *title = new ZdText(*title_, styles::paneTitle());
            rowLayout->addWidget(title, 1, Qt::AlignVCenter);
            cardLayout->addWidget(row);
        }
        cardLayout->addWidget(body_);
        // Centred by stretches (an alignment would shrink the card to its size
        // hint) that are the room above and below it, and give way when short.
        auto room = [] { return new QSpacerItem(0, CardPage::room, QSizePolicy::Minimum, QSizePolicy::Expanding); };
        innerLayout->addSpacerItem(room());
        // The card gets 100 of 102 shares until it reaches its 440 limit, and the side stretches
        // take the rest. In a row of 306 it is 300 wide; in one of 1020 it stops at 440, with 290
        // on each side.
        auto *cardRow = new QHBoxLayout;
        cardRow->addStretch(1);
        cardRow->addWidget(card, 100);
        cardRow->addStretch(1);
        innerLayout->addLayout(cardRow);
        innerLayout->addSpacerItem(room());
        // Items 0 and 2 are the spacers, item 1 the card's row. Equal stretches share the spare
        // height: a card of 400 in a page of 600 gets 100 above and 100 below. Adding an item
        // before them shifts these indexes.
        innerLayout->setStretch(0, 1);
        innerLayout->setStretch(2, 1);
        pageLayout->addWidget(scroller(inner));
        chrome = page;
    } else {
        auto *page = new Face(role(&ZdColors::surface));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->setSpacing(0);
        if (title_) {
            auto *bar = new QWidget;
            bar->setFixedHeight(56);
            auto *barLayout = new QHBoxLayout(bar);
            barLayout->setContentsMargins(backShown_ ? 4 : 16, 0, 16, 0);
            barLayout->setSpacing(gap::tight);
            if (backShown_) {
                auto *back = new screen_style::IconButton(screen_style::Glyph::back, QStringLiteral("Back"));
                connect(back, &QAbstractButton::clicked, this, [this] { goBack(); });
                back_ = back;
                barLayout->addWidget(back);
            }
            barLayout->addWidget(new ZdText(*title_, styles::paneTitle()), 1, Qt::AlignVCenter);
            appBar_ = bar;
            pageLayout->addWidget(bar);
        }
        auto *inner = new QWidget;
        auto *innerLayout = new QHBoxLayout(inner);
        innerLayout->setContentsMargins(gap::section, gap::wide, gap::section, gap::wide);
        auto *column = new QWidget;
        column->setMaximumWidth(440);
        auto *columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->addWidget(body_);
        // Takes the height left over, so the body stays at the top and its rows are not pulled
        // apart.
        columnLayout->addStretch(1);
        innerLayout->addStretch(1);
        innerLayout->addWidget(column, 100);
        innerLayout->addStretch(1);
        // The stretch gives the scroll area all the height under the fixed bar, so the title stays
        // in place while the content scrolls.
        pageLayout->addWidget(scroller(inner), 1);
        chrome = page;
    }
    layout()->addWidget(chrome);
    chrome_ = chrome;
    // Needed because the body was hidden above, and placing it in a layout does not undo that.
    body_->show();
}

// ---------------------------------------------------------------- server line

ServerLine::ServerLine(GateServices services, QWidget *parent) : ZdTappable(parent), services_(std::move(services)) {
    setShapeRadius(8);
    label_ = new ZdText(text(), styles::caption(), this);
    label_->setAlignment(Qt::AlignHCenter);
    // Presses pass through the label to the tappable line under it.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text());
    // The server may be null: the line then shows the default address, and change() stores
    // nothing.
    if (services_.server)
        connect(services_.server, &ServerController::changed, this, [this] {
            label_->setText(text());
            setAccessibleName(text());
            // A new address changes the size hint, so the parent layout has to measure again.
            updateGeometry();
        });
    // The task is dropped, not awaited, so change() runs on alone and nobody would receive its
    // exceptions; it catches them itself.
    setOnTap([this] { change(); });
}

QString ServerLine::text() const {
    const QString address = services_.server ? services_.server->address() : ServerController::defaultAddress();
    return QStringLiteral("Server: ") + address + QStringLiteral("  \u00B7  Change");
}

QSize ServerLine::sizeHint() const {
    // The 16 and 20 are twice the insets of 8 and 10 in resizeEvent(); heightForWidth() uses the
    // same sums, so these must change together.
    const QSize s = label_->sizeHint();
    return {s.width() + 16, s.height() + 20};
}

QSize ServerLine::minimumSizeHint() const { return {16, 18 + 20}; }

// A width of 216 asks the label for its height at 200. A width under 17 would give zero or less,
// so the label is asked for at least 1.
int ServerLine::heightForWidth(int width) const { return label_->heightForWidth(qMax(1, width - 16)) + 20; }

void ServerLine::resizeEvent(QResizeEvent *e) {
    ZdTappable::resizeEvent(e);
    label_->setGeometry(rect().adjusted(8, 10, -8, -10));
}

QCoro::Task<void> ServerLine::change() {
    // The line may be destroyed while the sheet is open, so after the wait no member is touched
    // before this pointer is checked.
    QPointer<ServerLine> self(this);
    try {
        AskTextOptions options;
        options.about = QStringLiteral("Where the Zandrel server runs. On the office network this is the PC\u2019s "
                                       "address, for example http://192.168.1.20:8000");
        options.initial = services_.server ? services_.server->address() : ServerController::defaultAddress();
        auto asked = askText(this, QStringLiteral("Use this server"), QStringLiteral("Address"),
                             QStringLiteral("Server address"), options);
        const std::optional<QString> typed = co_await std::move(asked);
        // An empty optional means no address was given, and the stored one stays.
        if (!self || !typed) co_return;
        if (services_.server) services_.server->set(*typed);
    } catch (const std::exception &e) {
        qWarning("Changing the server address failed: %s", e.what());
    }
}

// ---------------------------------------------------------------- helpers

QWidget *gateGroup(qreal gap, const QList<QWidget *> &children) { return new Col(gap, children); }

QWidget *brandMark() {
    // The brand word: body size on 20 px lines, so the mark stays one short line.
    auto *mark = new ZdText(QStringLiteral("ZANDREL"), ts(role(&ZdColors::accent), 20, 15, 600));
    return mark;
}

// Returns true when the action succeeded and false when its refusal was shown on a field. A
// refusal that fits none of the keys is thrown to the caller, and so is an exception other than
// ApiError. The action is held by value, so what it captured lives as long as the run.
QCoro::Task<bool> guardFields(QPointer<QObject> alive, std::function<void(const std::optional<ApiError> &)> show,
                              QStringList keys, Action action) {
    // Clears the messages of the last try before the new one starts.
    show(std::nullopt);
    std::optional<ApiError> refused;
    try {
        auto task = action();
        co_await std::move(task);
    } catch (const ApiError &e) {
        // Copied, because the exception object ends with the catch block and the refusal is used
        // after it.
        refused = e;
    }
    if (!refused) co_return true;
    // The screen may have closed during the wait, and show would then reach widgets that are gone.
    if (alive) show(refused);
    bool placed = false;
    // With keys "email" and "code", a refusal that names "code" counts as placed; one that names
    // only "phone" does not and is thrown below.
    for (const QString &k : keys)
        if (refused->field(k)) placed = true;
    // Messages for fields this screen lacks would vanish: show the sentence instead.
    if (!placed) throw *refused;
    co_return false;
}
