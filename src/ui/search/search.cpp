/*
 * Opens the search panel and paints the two controls that lead to it. SearchBox, SearchIcon and
 * the keyboard shortcut all go through openSearch(), which picks the wide or phone form from the
 * window's size and leaves the rest to SearchPanel. The controls carry their own copy of the
 * services, whose pointers are checked at each opening and not when the control is built.
 */
#include "ui/search/search.h"

#include "core/container.h"
#include "core/session_values.h"
#include "ui/kit/icon.h"
#include "ui/kit/metrics.h"
#include "ui/kit/text_style.h"
#include "ui/router/router.h"
#include "ui/scaffold/screen.h"
#include "ui/search/search_panel.h"
#include "ui/scaffold/theme_apply.h"
#include "ui/scaffold/window_size.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QString kHint = QStringLiteral("Search tasks, projects, people");
const QString kKeyCap = QStringLiteral("Ctrl K");
} // namespace

bool openSearch(QWidget *context, const SearchServices &services) {
    if (!context || SearchPanel::current(context) || !services.container || !services.router) return false;
    QWidget *window = context->window();
    return SearchPanel::open(window, services, WideContext::isWide(window)) != nullptr;
}

SearchPanel *openSearchPanel(const QWidget *window) { return SearchPanel::current(window); }

bool searchShortcut(QWidget *window, const SearchServices &services) {
    if (!window || !services.container) return false;
    // Width alone decides here, while openSearch() also looks at the height: a 1000 x 400 window
    // takes the key and gets the phone form.
    if (window->window()->width() < WindowSize::wideWidth) return false;
    if (services.container->sessionProvider().status() != SessionStatus::ready) return false;
    // A false result, as when a panel is already open, still leaves the key taken.
    openSearch(window, services);
    return true;
}

void installSearchIcon(ScreenRegistry &screens, const SearchServices &services) {
    // The services are captured by value because the factory is called later, when the caller's
    // reference may be gone.
    screens.chrome().searchIcon = [services](QWidget *parent) { return new SearchIcon(services, parent); };
}

// --- SearchBox -----------------------------------------------------------------

SearchBox::SearchBox(SearchServices services, QWidget *parent) : ZdTappable(parent), services_(services) {
    setShapeRadius(10);
    setFixedHeight(metric::control);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One button for screen readers; the hint and key cap are not read.
    setAccessibleName(QStringLiteral("Search"));
    setText(QStringLiteral("Search"));
    setOnTap([this] { openSearch(this, services_); });
}

QSize SearchBox::sizeHint() const { return {360, 44}; }
// Room for the left padding, the icon, its gap and the right padding; at this width the hint gets
// 0 px.
QSize SearchBox::minimumSizeHint() const { return {12 + 20 + 8 + 10, 44}; }

void SearchBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = zdc(this);
    // Half of the 1.5 px pen lies outside the path, so the inset keeps the whole outline within
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(z.outline, 1.5));
    p.setBrush(z.surface);
    p.drawRoundedRect(box, 10, 10);

    const qreal mid = height() / 2.0;
    paintIcon(p, QRectF(12, mid - 10, 20, 20), QStringLiteral("search"), 20, z.inkSoft);

    // The right end of the room for the hint. At a width of 360 it starts at 350; a key cap 50 px
    // wide would span 300 to 350 and move it to 294.
    qreal right = width() - 10;
    if (showsKeyCap()) {
        const Ts capStyle = ts(role(&ZdColors::muted), std::nullopt, 11, 500); // painted in a 22 px key cap
        const QFont capFont = capStyle.font();
        const qreal capW = QFontMetricsF(capFont).horizontalAdvance(kKeyCap) + 12;
        const QRectF cap(right - capW, mid - 11, capW, 22);
        p.setPen(QPen(z.outline, 1));
        p.setBrush(z.surfaceSoft);
        p.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.setFont(capFont);
        p.setPen(z.muted);
        p.drawText(cap, Qt::AlignCenter, kKeyCap);
        right = cap.left() - 6;
    }

    const QFont hintFont = ts({}, std::nullopt, 15).font(); // painted: only the font counts
    p.setFont(hintFont);
    p.setPen(z.muted);
    const qreal left = 12 + 20 + 8;
    // The hint begins at 40 and is elided to what is left; qMax keeps the width from going
    // negative in a very narrow box.
    const QRectF hintRect(left, 0, qMax<qreal>(0, right - left), height());
    p.drawText(hintRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(hintFont).elidedText(kHint, Qt::ElideRight, hintRect.width()));
    paintStates(p, z.ink);
}

// --- SearchIcon ----------------------------------------------------------------

SearchIcon::SearchIcon(SearchServices services, QWidget *parent) : ZdTappable(parent), services_(services) {
    setShapeRadius(20);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Search"));
    setAccessibleName(QStringLiteral("Search"));
    setText(QStringLiteral("Search"));
    setOnTap([this] { openSearch(this, services_); });
}

QSize SearchIcon::sizeHint() const { return {40, 40}; }

void SearchIcon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = zdc(this);
    paintIcon(p, QRectF(rect()), QStringLiteral("search"), 24, z.ink);
    paintStates(p, z.ink);
}
