#pragma once
// The in-process stand-in started on a fresh folder with its demo company, for
// tests that read its store directly (db()) as well as through the client.
#include "standin.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

// Every demo person signs in with `password`; `adjust` may change the options
// before the server starts. None when it could not start (the test has failed).
inline std::unique_ptr<StandinServer> startDemoServer(const QString &dataDir, const QString &password,
                                                      const std::function<void(StandinOptions &)> &adjust = {}) {
    StandinOptions o;
    o.dataDir = dataDir;
    o.passwordCost = PasswordCost::lowest(); // the store's hashing, cheap enough for tests
    o.demo = true;
    o.demoPassword = password;
    if (adjust) adjust(o);
    auto server = std::make_unique<StandinServer>(o);
    if (!server->start()) {
        ADD_FAILURE() << "the stand-in did not start";
        return nullptr;
    }
    return server;
}

} // namespace testing_support
