/*
 * Gives the kit's surfaces their tap, paint and screen reader behaviour. Mouse, Space, Enter and
 * the accessible press all end in clicked, which runs the stored action through tap(). Painting
 * puts the subclass's face down first and the hover, press and focus looks over it. An
 * application-wide filter notes on each window whether Tab or the pointer was used last, and
 * focusInEvent reads that to decide on the ring. The first tappable made installs the
 * accessibility factory, which also serves ZdText.
 */
#include "ui/kit/tappable.h"

#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <functional>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Whether the user last moved around a window with the keyboard (Tab) rather
// than the pointer, kept on the window. Qt also hands focus on with the Tab
// reason when the focused widget is hidden (a resize moving the pages between
// frames) and puts focus back after a rebuild with the Other reason; those
// show the ring only after Tab.
const char *const kKeyboardNavigation = "zdKeyboardNavigation";

// A window that has seen neither Tab nor a press has no such property, which reads as false.
bool keyboardNavigation(const QWidget *widget) {
    const QWidget *window = widget ? widget->window() : nullptr;
    return window && window->property(kKeyboardNavigation).toBool();
}

// Sits on the application, so it sees a Tab press before the widget handles it; the mark is set by
// the time the focus moves. It returns false throughout and so holds no event back.
class NavigationWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *widget = qobject_cast<QWidget *>(watched);
        // An application filter is also handed events of objects that are not widgets.
        if (!widget) return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) widget->window()->setProperty(kKeyboardNavigation, true);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin: widget->window()->setProperty(kKeyboardNavigation, false); break;
        default: break;
        }
        return false;
    }
};

void watchNavigation() {
    static bool installed = false;
    // Without an application nothing is installed and the flag stays false, so the next tappable
    // tries again.
    if (installed || !QCoreApplication::instance()) return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new NavigationWatch(QCoreApplication::instance()));
}

} // namespace

namespace {
// Once a tappable has a layout, and its policy is still the kit's default, it
// takes its height at its width from that layout.
class LaidOutTappable : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *w = static_cast<QWidget *>(watched);
        // A layout request that comes before there is a layout leaves the filter in place for a
        // later one.
        if (event->type() == QEvent::LayoutRequest && w->layout()) {
            const QSizePolicy p = w->sizePolicy();
            if (p.horizontalPolicy() == QSizePolicy::Preferred && p.verticalPolicy() == QSizePolicy::Fixed)
                w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            // The work is done once, so a policy set afterwards is left alone. deleteLater is used
            // because this object's own method is still running.
            w->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};
} // namespace

// Starts inert: no focus until setOnTap() supplies an action.
ZdTappable::ZdTappable(QWidget *parent) : QAbstractButton(parent) {
    installKitAccessibility();
    watchNavigation();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // A button's own policy keeps it at least as wide as its hint: a row of a
    // long text would push its figures out of the window.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // One that lays out what it holds is as tall as that is at its width (a
    // wrapped title), not its one-line hint.
    installEventFilter(new LaidOutTappable(this));
    connect(this, &QAbstractButton::clicked, this, [this] { tap(); });
}

QSize ZdTappable::minimumSizeHint() const {
    // With a layout, the base class's answer lets the content shrink to its own minimum; otherwise
    // the full hint is the floor.
    if (layout()) return QAbstractButton::minimumSizeHint();
    return sizeHint();
}

// An empty function makes the surface inert again, taking back the focus policy and the hand
// cursor.
void ZdTappable::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void ZdTappable::tap() {
    // clicked can also arrive on an inert surface, for instance from a click() in code.
    if (!tappable()) return;
    // Nothing may escape into the event loop from a tap.
    try {
        auto action = onTap_; // the action may replace itself
        action();
    } catch (const std::exception &e) {
        qWarning("Unhandled error in a tap action: %s", e.what());
    } catch (...) {
        qWarning("Unhandled error in a tap action");
    }
}

void ZdTappable::setAccessibleRole(QAccessible::Role role) { role_ = role; }

void ZdTappable::setSelectedState(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    if (QAccessible::isActive()) {
        QAccessible::State s;
        // The event's state names the flag that changed, not its new value, so it is true on
        // deselecting too; a reader then asks state() for the value.
        s.selected = true;
        QAccessibleStateChangeEvent ev(this, s);
        QAccessible::updateAccessibility(&ev);
    }
    update();
}

// An empty value means the surface is not checkable at all, which differs from false, an unticked
// box.
void ZdTappable::setCheckedState(std::optional<bool> checked) {
    checked_ = checked;
    if (QAccessible::isActive()) {
        QAccessible::State s;
        s.checked = true;
        QAccessibleStateChangeEvent ev(this, s);
        QAccessible::updateAccessibility(&ev);
    }
    update();
}

void ZdTappable::mousePressEvent(QMouseEvent *e) {
    if (!tappable()) {
        // An ignored press goes on to the parent widget, so an inert piece inside a tappable row
        // leaves the tap to the row unless inertSwallows_ is set.
        e->setAccepted(inertSwallows_);
        return;
    }
    // Pressing a widget that already has focus brings no focusInEvent, so the ring has to be
    // dropped here.
    keyboardFocus_ = false;
    QAbstractButton::mousePressEvent(e);
}

void ZdTappable::mouseReleaseEvent(QMouseEvent *e) {
    if (!tappable()) {
        e->setAccepted(inertSwallows_);
        return;
    }
    QAbstractButton::mouseReleaseEvent(e);
}

void ZdTappable::keyPressEvent(QKeyEvent *e) {
    // QAbstractButton handles Space itself; Return and Enter are added here and go through
    // click(), so they reach the same action.
    if (tappable() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void ZdTappable::focusInEvent(QFocusEvent *e) {
    const Qt::FocusReason r = e->reason();
    // A shortcut always shows the ring. Tab, Backtab and Other show it only when the window's last
    // input was Tab, and remaining reasons, such as the mouse, don't.
    keyboardFocus_ = r == Qt::ShortcutFocusReason ||
                     (keyboardNavigation(this) &&
                      (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::OtherFocusReason));
    QAbstractButton::focusInEvent(e);
    update();
}

void ZdTappable::focusOutEvent(QFocusEvent *e) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(e);
    update();
}

void ZdTappable::enterEvent(QEnterEvent *e) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void ZdTappable::leaveEvent(QEvent *e) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void ZdTappable::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintFace(p);
    // The states go on last, so their translucent ink tints the finished face.
    paintStates(p, ZdContext::c(this).ink);
}

void ZdTappable::paintStates(QPainter &p, const QColor &ink) {
    if (!tappable()) return;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    // Pressing wins over hovering: the two are not added together, and at 0 the fill is skipped.
    const qreal alpha = isDown() ? 0.12 : hovered_ ? 0.06 : 0.0;
    if (alpha > 0) {
        QColor c = ink;
        c.setAlphaF(alpha);
        p.fillPath(shape, c);
    }
    if (hasFocus() && keyboardFocus_) {
        QPen pen(ZdContext::c(this).ink, 2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The pen is 2 px wide, so a path 1 px inside keeps the whole ring within the widget. The
        // radius shrinks along with it, from 10 to 9 by default.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), qMax<qreal>(0, radius_ - 1),
                          qMax<qreal>(0, radius_ - 1));
    }
}

namespace {

// Gathers the names under `iface` (its own too, when `own`) into `parts`.
void gatherNames(QAccessibleInterface *iface, bool skipControls, bool own, QStringList &parts) {
    if (!iface) return;
    // A hidden widget is left out along with everything under it.
    if (auto *w = qobject_cast<QWidget *>(iface->object()); w && w->isHidden()) return;
    if (own) {
        const QAccessible::Role r = iface->role();
        // Returning here drops the control's children as well, so its label isn't read as part of
        // the surface.
        if (skipControls && (r == QAccessible::Button || r == QAccessible::CheckBox || r == QAccessible::Link ||
                             r == QAccessible::RadioButton))
            return;
        const QString name = iface->text(QAccessible::Name).simplified();
        if (!name.isEmpty()) {
            // A name already contained in an earlier one is dropped, and earlier ones contained in
            // the new name give way to it. With "Total" and "Paid" gathered, "Total 5" leaves
            // "Paid", "Total 5"; a following "5" adds nothing.
            for (const QString &p : std::as_const(parts))
                if (p.contains(name)) return;
            parts.removeIf([&](const QString &p) { return name.contains(p); });
            parts << name;
            return;
        }
    }
    // Reached for a nameless part, or for the starting one when its own name is not wanted; the
    // children are then asked for theirs.
    for (int i = 0; i < iface->childCount(); ++i) gatherNames(iface->child(i), skipControls, true, parts);
}

class TappableAccessible : public QAccessibleWidget {
public:
    explicit TappableAccessible(ZdTappable *w) : QAccessibleWidget(w, w->accessibleRole()) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }
    ZdTappable *tappable() const { return static_cast<ZdTappable *>(widget()); }

    // Read afresh each time, since setAccessibleRole() may be called after this interface was
    // made.
    QAccessible::Role role() const override { return tappable()->accessibleRole(); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            // Without a name or text of its own, a tappable surface (a card, a
            // row) is read as what it shows.
            const QString spoken = tappable()->spokenName();
            if (!spoken.isEmpty()) return spoken;
            QStringList parts;
            // Starts with the children only: asking this interface for its own name would lead
            // back into this function without end.
            gatherNames(const_cast<TappableAccessible *>(this), true, false, parts);
            return parts.join(QStringLiteral(", "));
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // A selected surface must also count as selectable; an unselected one keeps what the base
        // class says.
        s.selectable = s.selectable || tappable()->selectedState();
        s.selected = tappable()->selectedState();
        if (const auto checked = tappable()->checkedState()) {
            s.checkable = true;
            s.checked = *checked;
        }
        // An inert surface is announced as disabled only in the button role; with another role, a
        // plain row for example, it is just content.
        if (!tappable()->tappable()) s.disabled = s.disabled || tappable()->accessibleRole() == QAccessible::Button;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // The press action is offered only while a tap would do something.
        if (tappable()->tappable()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override {
        // Toggle is taken as a press, so a check box surface answers to either name, and click()
        // leads to the same tap().
        if (name == pressAction() || name == toggleAction()) {
            tappable()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

class TextAccessible : public QAccessibleWidget {
public:
    explicit TextAccessible(ZdText *w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QAccessible::Role role() const override { return static_cast<ZdText *>(widget())->spokenRole(); }
    QString text(QAccessible::Text t) const override {
        // The text shown now is the name, even when an accessible name was set on the widget.
        if (t == QAccessible::Name) return static_cast<ZdText *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// The casts also match subclasses, and the class name passed in is not needed. Null tells Qt to go
// on to its other factories.
QAccessibleInterface *kitFactory(const QString &, QObject *object) {
    if (auto *t = qobject_cast<ZdTappable *>(object)) return new TappableAccessible(t);
    if (auto *t = qobject_cast<ZdText *>(object)) return new TextAccessible(t);
    return nullptr;
}

} // namespace

QString accessibleContentName(QWidget *widget, bool skipControls) {
    QStringList parts;
    // The widget's own name comes first here: if it has one, that alone is returned. With
    // skipControls, a widget that is itself a control gives an empty string.
    gatherNames(QAccessible::queryAccessibleInterface(widget), skipControls, true, parts);
    return parts.join(QStringLiteral(", "));
}

// Called from every tappable's constructor, so the flag limits the registration to the first call.
void installKitAccessibility() {
    static bool done = false;
    if (done) return;
    done = true;
    QAccessible::installFactory(kitFactory);
}
