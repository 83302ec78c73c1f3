/*
 * Puts a demo person's screen in a window of its own and saves pictures of it. as() comes first,
 * since it makes the theme controller, then show() builds the window that save() grabs.
 */
#include "people_fixture.h"

#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/reader.h"
#include "database.h"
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

Member &PeopleFixture::as(const QString &name) {
    Member &m = DemoCompanyTest::as(name);
    // Made only when missing, so a mode already chosen survives another call for the same member.
    if (!m.theme) m.theme = std::make_unique<ThemeModeController>(m.c->prefsProvider(), [] { return false; });
    return m;
}

void Member::show(QWidget *screen, QSize size, bool dark) {
    // Frees the previous window, along with the screen in it.
    window = std::make_unique<QWidget>();
    testing_support::showsClient(window.get(), *c);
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
    testing_support::settleForPicture(m.window.get());
    const QImage img = m.window->grab().toImage();
    // Ends save() alone; the calling test runs on.
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.save(outputPath(name + ".png"))) << name.toStdString();
}
