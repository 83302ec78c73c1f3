#pragma once
// One sample screen used by the scaffold and router tests: a title, a few
// list children with a text field, a header action, a foot bar and a create button.
#include "ui/router/router.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

struct SampleScreen {
    Screen *screen = nullptr;
    QLineEdit *field = nullptr;
    QList<QWidget *> rows;
    FootBar *foot = nullptr;
    NewButton *newButton = nullptr;
    int created = 0;
};

inline SampleScreen makeSampleScreen(bool withNewButton = true, bool withFooter = true, int rowCount = 3) {
    SampleScreen s;
    ScreenParams p;
    p.title = "Site visit";
    p.subtitle = "North yard";
    s.field = new QLineEdit;
    s.field->setPlaceholderText("Note");
    s.field->setMinimumHeight(44);
    p.children.append(s.field);
    for (int i = 0; i < rowCount; ++i) {
        auto *l = new QLabel(QString("Row %1 of the sample list").arg(i + 1));
        l->setMinimumHeight(48);
        s.rows.append(l);
        p.children.append(l);
    }
    p.actions.append(new QPushButton("Edit"));
    if (withFooter) {
        s.foot =
            new FootBar({new QPushButton("Save"), nullptr, new QPushButton("Hand in")}, QString("Saved a minute ago"));
        p.footer = s.foot;
    }
    if (withNewButton) {
        s.newButton = new NewButton("New task", [] {});
        p.newButton = s.newButton;
    }
    s.screen = new Screen(p);
    return s;
}

// Every route of the table as a screen titled with its screen's name that
// shows its location: enough for tests that move between routes.
inline void addTitledScreens(ScreenRegistry &screens) {
    for (const RouteDef &def : routes::table()) {
        screens.add(def.screen, [](const RouteMatch &m) {
            ScreenParams p;
            p.title = m.def->screen;
            p.children = {new QLabel(m.location)};
            return new Screen(p);
        });
    }
}
