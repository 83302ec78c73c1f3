#include "people_fixture.h"

#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/reader.h"
#include "demo_server.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/text.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using testing_support::await;
using testing_support::outputPath;
using testing_support::waitUntil;

namespace {
const char *kDemoPassword = "demo-password-1";
}

void PeopleFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    presentations::setDurationScale(0);
    server = testing_support::startDemoServer(dir.path(), kDemoPassword);
    ASSERT_TRUE(server);
}

void PeopleFixture::TearDown() {
    for (auto &[name, m] : people) {
        m->window.reset();
        m->theme.reset();
        m->c.reset();
    }
    people.clear();
    server.reset();
}

QString PeopleFixture::userId(const QString &name) {
    return server->db().scalar("SELECT id FROM users WHERE email = ?", {name + "@demo.zandrel.test"}).toString();
}

Member &PeopleFixture::as(const QString &name) {
    auto &slot = people[name];
    if (slot) return *slot;
    slot = std::make_unique<Member>();
    Member &m = *slot;
    m.id = userId(name);
    m.c = testing_support::signedInClient(server->baseUrl().toString(), name + "@demo.zandrel.test", kDemoPassword);
    m.theme = std::make_unique<ThemeModeController>(m.c->prefsProvider(), [] { return false; });
    return m;
}

void Member::show(QWidget *screen, QSize size, bool dark) {
    window = std::make_unique<QWidget>();
    setThemeScope(window.get(), dark);
    auto *lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(screen);
    window->resize(size);
    Navigation::attach(window.get(), &nav);
    window->show();
    PeopleFixture::settle();
}

void PeopleFixture::save(Member &m, const QString &name) {
    settle();
    QTest::qWait(200);
    settle();
    const QImage img = m.window->grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.save(outputPath(name + ".png"))) << name.toStdString();
}
