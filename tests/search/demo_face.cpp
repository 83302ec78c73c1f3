#include "demo_face.h"

#include "standin.h"

#include <stdexcept>

namespace {
const QString kSearch = QStringLiteral("/orgs/");
bool isSearch(const LoggedRequest &r) { return r.method == "GET" && r.path.endsWith(QLatin1String("/search/")); }
} // namespace

struct DemoFace::Impl {
    std::unique_ptr<StandinServer> server;
};

DemoFace::DemoFace(const QString &dataDir) : d(std::make_unique<Impl>()) {
    StandinOptions o;
    o.dataDir = dataDir;
    o.passwordIterations = 1000;
    d->server = std::make_unique<StandinServer>(o);
    if (!d->server->start()) throw std::runtime_error("stand-in did not start");
    seedDemo(*d->server, QString::fromLatin1(password));
}

// Defaulted here, where Impl is complete, because unique_ptr needs the whole type to delete it.
DemoFace::~DemoFace() = default;

QString DemoFace::baseUrl() const { return d->server->baseUrl().toString(); }

int DemoFace::searches() const {
    int n = 0;
    for (const LoggedRequest &r : d->server->faults().log())
        if (isSearch(r)) ++n;
    return n;
}

QString DemoFace::lastSearchQuery() const {
    QString q;
    // Walks the log to its end, so the last match wins; without any search the result is a null
    // string.
    for (const LoggedRequest &r : d->server->faults().log())
        if (isSearch(r)) q = r.query;
    return q;
}

void DemoFace::failNextSearch(int status) { d->server->faults().failNext("GET", kSearch, status); }

void DemoFace::setDelay(int ms) { d->server->faults().setDelay(ms); }
