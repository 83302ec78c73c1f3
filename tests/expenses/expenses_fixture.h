#pragma once
// The demo stand-in with people signed in to it: a client in a window for the
// screens, and bare clients for writing to the stand-in as someone else.
#include "demo_company.h"

#include "core/api.h"
#include "core/api_error.h"
#include "core/container.h"
#include "core/file_picker.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "test_support.h"
#include "ui/kit/kit.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router.h"
#include "ui/router/router_table.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/presentations.h"
#include "print_qstring.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace expenses_test {

using testing_support::await;
using testing_support::waitUntil;

inline const QString kPassword = testing_support::demoPassword;
inline const QString kOwner = QStringLiteral("owner@demo.zandrel.test");
inline const QString kAsha = QStringLiteral("asha@demo.zandrel.test");
inline const QString kRavi = QStringLiteral("ravi@demo.zandrel.test");
inline const QString kKabir = QStringLiteral("kabir@demo.zandrel.test");
inline const QString kMeera = QStringLiteral("meera@demo.zandrel.test");

using testing_support::FakePicker;
using testing_support::settle;

// A client signed in as one person; the screens' window is `w`.
struct Person : testing_support::DemoPerson {
    QString org() const { return c->orgIdProvider().value(); }
    Api &api() { return c->apiProvider(); }
    QJsonValue post(const QString &path, const QJsonValue &body) { return await(api().post(path, body)); }
    // The status of a refusal (0 when it went through) and its field messages.
    std::pair<int, QVariantMap> refusal(std::function<QCoro::Task<QJsonValue>()> call) {
        try {
            await(call());
            return {0, {}};
        } catch (const ApiError &e) {
            return {e.status, e.fields};
        }
    }
};

class ExpensesBase : public testing_support::DemoCompanyTest<Person> {
protected:
    void TearDown() override {
        closeClient();
        DemoCompanyTest::TearDown();
    }

    void closeClient() {
        w = nullptr;
        c = nullptr;
        me.reset();
    }

    // A client of its own for someone writing to the stand-in beside the screens.
    Person &person(const QString &email) { return as(email); }

    QString idOf(const QString &description) const {
        return server->scalar("SELECT id FROM expenses WHERE description = ?", {description}).toString();
    }
    QString statusOf(const QString &id) const {
        return server->scalar("SELECT status FROM expenses WHERE id = ?", {id}).toString();
    }

    // The company's day and the time by the client's own clock, which the screens read too.
    QDate today() { return (me ? *me : person(kOwner)).c->today(); }
    QDateTime now() { return (me ? *me : person(kOwner)).c->now(); }

    // The person whose screens the window shows.
    std::unique_ptr<Person> me;
    Container *c = nullptr;
    testing_support::RoutedWindow *w = nullptr;
};

} // namespace expenses_test
