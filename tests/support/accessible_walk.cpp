/*
 * Finds the shown controls of a widget tree that have no accessible name, and counts the shown
 * controls. Both entry points query the root's accessibility interface and give a lambda to one
 * recursive walk, which calls it for each shown element. The lambdas ask the same predicate what a
 * control is, so the count and the list speak of the same elements: an empty list means something
 * when the count is above zero.
 */
#include "accessible_walk.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMetaEnum>
#include <QWidget>
#include <functional>

namespace testing_support {

namespace {

bool interactive(QAccessibleInterface *iface) {
    switch (iface->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ListItem:
    case QAccessible::Row:
    case QAccessible::Cell:
    case QAccessible::ColumnHeader:
    case QAccessible::RowHeader:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::PageTabList: return true;
    default: break;
    }
    // Anything else that can be pressed or ticked (a scroll area taking focus
    // is a place, not a control).
    if (iface->state().checkable) return true;
    if (QAccessibleActionInterface *actions = iface->actionInterface()) {
        const QStringList names = actions->actionNames();
        if (names.contains(QAccessibleActionInterface::pressAction()) ||
            names.contains(QAccessibleActionInterface::toggleAction()))
            return true;
    }
    return false;
}

// A value with no key in the enum is printed as its number, so the report line still tells the
// role.
QString roleName(QAccessible::Role role) {
    const QMetaEnum e = QMetaEnum::fromType<QAccessible::Role>();
    const char *key = e.valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(role);
}

// What stands near an element: its nearest named ancestors, for a readable report.
QString whereIs(QAccessibleInterface *iface) {
    QStringList around;
    // Unnamed parents are passed over without using up one of the three places; the nearest name
    // comes first.
    for (QAccessibleInterface *p = iface->parent(); p && around.size() < 3; p = p->parent()) {
        const QString name = p->text(QAccessible::Name).simplified();
        if (!name.isEmpty()) around << name.left(40);
    }
    return around.join(QStringLiteral(" < "));
}

// Visits a parent before its children. A hidden element ends the walk there, so its whole subtree
// is left out; the depth limit ends a tree that loops back on itself.
void walk(QAccessibleInterface *iface, const std::function<void(QAccessibleInterface *)> &visit, int depth = 0) {
    if (!iface || depth > 200) return;
    if (iface->state().invisible) return;
    // An element without a widget is judged by its state alone.
    if (QWidget *w = qobject_cast<QWidget *>(iface->object()); w && !w->isVisible()) return;
    visit(iface);
    const int n = iface->childCount();
    for (int i = 0; i < n; ++i) walk(iface->child(i), visit, depth + 1);
}

} // namespace

QStringList unnamedControls(QWidget *root) {
    QStringList out;
    walk(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface *iface) {
        // A name of spaces counts as no name.
        if (!interactive(iface) || !iface->text(QAccessible::Name).trimmed().isEmpty()) return;
        QObject *o = iface->object();
        // An element may have no QObject; its class and object name are then left empty. Giving
        // all four texts to one arg() call keeps a "%1" inside an object name from being filled
        // in.
        out << QStringLiteral("%1 %2 '%3' in [%4]")
                   .arg(roleName(iface->role()), o ? QString::fromLatin1(o->metaObject()->className()) : QString(),
                        o ? o->objectName() : QString(), whereIs(iface));
    });
    return out;
}

int interactiveCount(QWidget *root) {
    int n = 0;
    walk(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface *iface) {
        if (interactive(iface)) ++n;
    });
    return n;
}

} // namespace testing_support
