#pragma once
// The in-process stand-in with its demo company, behind a face of its own:
// its headers name a Router of their own.
#include <QString>
#include <memory>

class DemoFace {
public:
    static constexpr const char *owner = "owner@demo.zandrel.test";
    static constexpr const char *password = "demo-password-1";

    explicit DemoFace(const QString &dataDir);
    ~DemoFace();
    QString baseUrl() const;

    // Search requests seen so far, and the query text of the last one as sent.
    int searches() const;
    QString lastSearchQuery() const;
    void failNextSearch(int status);
    // Every answer comes this late (0: at once).
    void setDelay(int ms);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
