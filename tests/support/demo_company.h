#pragma once
// The fixture of the screen tests: the in-process stand-in with its demo
// company, and people of it each signed in on a client of their own, with the
// window that shows their screens. An area's fixture derives from it and adds
// only what its screens need.
#include "demo_standin.h"
#include "screen_testing.h"

#include "core/container.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

struct StandinOptions;

namespace testing_support {

// Every demo person's password.
inline const QString demoPassword = QStringLiteral("demo-pass-2026");

// "asha" -> "asha@demo.zandrel.test"; an e-mail address stays as it is.
QString demoEmail(const QString &nameOrEmail);

// Fonts and the plain-text guard: what every screen test binary sets once.
// (Each test window skips its transitions: showInForm, RoutedWindow and showsClient.)
void prepareScreenTests();

// One person of the demo company on a client of their own, and the window
// that shows their screens: a routed window (`w`) or screens shown alone
// (`window`, with `nav` standing for the router).
struct DemoPerson {
    QString id;
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    std::unique_ptr<Container> c;
    std::unique_ptr<RoutedWindow> w;
    std::unique_ptr<QWidget> window;
    FakeNavigation nav;

    DemoPerson() = default;
    DemoPerson(const DemoPerson &) = delete;
    DemoPerson &operator=(const DemoPerson &) = delete;
    // The windows go first, then the readers they held (one turn after their
    // last handle), then the client.
    virtual ~DemoPerson();
    void closeWindows();
};

namespace detail {
// Signs `person` in as the demo person; the test has failed when it could not.
void signInPerson(DemoPerson &person, DemoStandin &server, const QString &nameOrEmail, ClientFakes fakes);
} // namespace detail

template <typename P = DemoPerson> class DemoCompanyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { prepareScreenTests(); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<DemoStandin>(demoPassword, [this](StandinOptions &o) { adjust(o); });
    }
    void TearDown() override {
        for (auto &[name, p] : people) p->closeWindows();
        people.clear();
        server.reset();
    }
    // An area's fixture may change the stand-in's options before it starts.
    virtual void adjust(StandinOptions &) {}

    // A new client signed in as the demo person ("asha", or an e-mail address),
    // the picker of the person as its file picker unless `fakes` names one.
    std::unique_ptr<P> signIn(const QString &nameOrEmail, ClientFakes fakes = {}) {
        fakes.motion = motion;
        auto p = std::make_unique<P>();
        detail::signInPerson(*p, *server, nameOrEmail, std::move(fakes));
        return p;
    }
    // The person's client, signed in on first use and kept until the test ends.
    P &as(const QString &nameOrEmail, ClientFakes fakes = {}) {
        auto &slot = people[demoEmail(nameOrEmail)];
        if (!slot) slot = signIn(nameOrEmail, std::move(fakes));
        return *slot;
    }
    QString userId(const QString &nameOrEmail) const { return server->userId(demoEmail(nameOrEmail)); }

    // The people's clients' transitions (skipped) and snack bars; a fixture may keep these longer.
    MotionSettings motion{.durationScale = 0};
    // A scratch folder for the test's own files.
    QTemporaryDir dir;
    std::unique_ptr<DemoStandin> server;
    std::map<QString, std::unique_ptr<P>> people;
};

} // namespace testing_support
