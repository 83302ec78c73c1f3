#pragma once
// The demo company of the in-process stand-in, with people of it signed in on
// clients of their own, to run the people, more and profile screens.
#include "core/container.h"
#include "core/theme.h"
#include "demo_company.h"
#include "standin.h"
#include "ui/scaffold/screen_scope.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using testing_support::buttonIn;
using testing_support::shows;

// Stands for the router: records the routes pushed.
class PushedRoutes : public Navigation {
public:
    quint64 routeOf(const QWidget *) const override { return 3; }
    bool isOnStack(quint64) const override { return true; }
    bool isFirstRoute(quint64) const override { return true; }
    bool canPop() const override { return false; }
    void close(quint64) override {}
    void go(const QString &location) override { went.append(location); }
    void push(const QString &location) override { pushed.append(location); }
    QStringList went, pushed;
};

struct Member : testing_support::DemoPerson {
    std::unique_ptr<ThemeModeController> theme;
    PushedRoutes nav;

    // Shows `screen` alone in a new window of the given size.
    void show(QWidget *screen, QSize size, bool dark = false);
};

class PeopleFixture : public testing_support::DemoCompanyTest<Member> {
public:
    static void settle() { testing_support::settle(4); }

protected:
    // Signs a demo person in ("owner", "asha", "kabir" ...).
    Member &as(const QString &name);
    void save(Member &m, const QString &name);

    static QStringList texts(const QWidget *root) { return testing_support::shownTexts(root); }
};
