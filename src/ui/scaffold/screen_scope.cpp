/*
 * Lets a widget learn its surroundings from its ancestors. Lookups start at the widget itself and
 * climb to the nearest PaneScope, InShell or stored Navigation pointer. PaneScope also keeps a
 * margin-free layout with one content widget, which can be swapped or handed back.
 */
#include "ui/scaffold/screen_scope.h"

#include <QVBoxLayout>

PaneScope::PaneScope(PaneKind kind, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), kind_(kind), onClose_(std::move(onClose)) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
}

void PaneScope::setKind(PaneKind kind) {
    if (kind == kind_) return;
    // Stored before the signal, so slots that ask kind() get the new value.
    kind_ = kind;
    emit kindChanged(kind);
}

void PaneScope::setContent(QWidget *content) {
    if (content_ == content) return;
    if (content_) takeContent();
    content_ = content;
    if (!content) return;
    layout()->addWidget(content);
    // takeContent hides explicitly, and the layout alone would not show such a widget again.
    content->show();
}

QWidget *PaneScope::takeContent() {
    QWidget *c = content_;
    // Cleared first, so code run by the reparenting already sees an empty scope.
    content_ = nullptr;
    if (c) {
        layout()->removeWidget(c);
        c->hide();
        c->setParent(nullptr);
    }
    return c;
}

PaneScope *PaneScope::nearest(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *scope = qobject_cast<PaneScope *>(const_cast<QWidget *>(w))) return scope;
    }
    return nullptr;
}

PaneKind PaneScope::kindOf(const QWidget *widget) {
    auto *scope = nearest(widget);
    return scope ? scope->kind() : PaneKind::page;
}

InShell::InShell(QWidget *parent) : QWidget(parent) {}

bool InShell::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const InShell *>(w)) return true;
    }
    return false;
}

static const char *kNavigationProperty = "zdNavigation";

void Navigation::attach(QWidget *host, Navigation *navigation) {
    // A null navigation is still a valid value: the climb stops here and returns null instead of
    // trying an outer host.
    host->setProperty(kNavigationProperty, QVariant::fromValue(static_cast<void *>(navigation)));
}

Navigation *Navigation::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kNavigationProperty);
        if (v.isValid()) return static_cast<Navigation *>(v.value<void *>());
    }
    return nullptr;
}
