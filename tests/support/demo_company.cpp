#include "demo_company.h"

#include "ui/kit/plain_text_guard.h"
#include "ui/scaffold/fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <ctime>

namespace testing_support {

QString demoEmail(const QString &nameOrEmail) {
    return nameOrEmail.contains('@') ? nameOrEmail : nameOrEmail + QStringLiteral("@demo.zandrel.test");
}

void prepareScreenTests() {
    // The demo company keeps India's time and the stand-in's "today" is its day;
    // the tests read dates in the same zone, so they agree at any hour of the run.
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }
    loadFonts();
    installPlainTextGuard();
}

void DemoPerson::closeWindows() {
    w.reset();
    window.reset();
}

DemoPerson::~DemoPerson() {
    closeWindows();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    c.reset();
}

namespace detail {
void signInPerson(DemoPerson &person, DemoStandin &server, const QString &nameOrEmail, ClientFakes fakes) {
    const QString email = demoEmail(nameOrEmail);
    person.id = server.userId(email);
    if (!fakes.filePicker) fakes.filePicker = person.picker;
    person.c = signedInClient(server.baseUrl(), email, demoPassword, std::move(fakes));
    EXPECT_EQ(person.c->myIdProvider().value(), person.id) << email.toStdString();
}
} // namespace detail

} // namespace testing_support
