#pragma once
// The base of every tappable kit surface: a button (mouse, Space/Enter,
// keyboard focus, accessible press action) that paints its own hover, pressed
// and focus looks over a rounded shape. Without a tap action it is inert and
// takes no focus.
#include <QAbstractButton>
#include <QAccessible>
#include <functional>

class ZdTappable : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZdTappable(QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    bool tappable() const { return bool(onTap_) && isEnabled(); }

    // Accessibility: the role and the selected / checked states.
    void setAccessibleRole(QAccessible::Role role);
    QAccessible::Role accessibleRole() const { return role_; }
    void setSelectedState(bool selected);
    bool selectedState() const { return selected_; }
    void setCheckedState(std::optional<bool> checked);
    std::optional<bool> checkedState() const { return checked_; }

    // The name a screen reader hears when no accessible name is set: the
    // button's text, or what a subclass works out from what it shows. When
    // that is empty too, the names of what it shows are read (controls
    // inside it left out: they are named on their own).
    virtual QString spokenName() const { return text(); }

    // Whether it draws the focus ring now (keyboard focus, not a click's).
    bool showsFocusRing() const { return hasFocus() && keyboardFocus_; }

    // Corner radius of the shape that the hover, pressed and focus looks follow.
    void setShapeRadius(qreal radius) { radius_ = radius; }

    // A tappable that lays out what it holds (a row of texts) gives way down to
    // what its content needs at least, as any container does; one that draws
    // itself keeps its size.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    // Paint the face under the state layer; the default paints nothing.
    virtual void paintFace(QPainter &) {}
    // The ink layer of hover and press over the face, and the keyboard focus ring.
    void paintStates(QPainter &p, const QColor &ink);

    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

    qreal radius_ = 10;
    // An inert button still takes its clicks so they don't reach a tappable parent.
    bool inertSwallows_ = false;

private:
    void tap();
    std::function<void()> onTap_;
    QAccessible::Role role_ = QAccessible::Button;
    bool selected_ = false;
    std::optional<bool> checked_;
    bool keyboardFocus_ = false;
    bool hovered_ = false;
};

// Registers the accessibility interfaces of the kit's widgets (once).
void installKitAccessibility();

// A name for a piece of the screen, from what it shows: the accessible names
// of the parts under it, in order (a named part speaks for the parts inside
// it; a name already said within a longer one is said once), joined with ", ".
// With `skipControls`, buttons, tick boxes and links under it are left out:
// they are named on their own.
QString accessibleContentName(QWidget *widget, bool skipControls = false);
