/*
 * Keeps an ordered list of rules for disturbing matching requests, and a bounded log of the
 * requests received. The calls that set up a fault append a rule; take() returns the action of the
 * first rule that fits and uses up one of its times, without carrying the action out. Rules and
 * log searches share one matcher, so a prefix means the same in both. Taking a drop also opens a
 * short window in which isRepeatOfDropped() recognises the same request coming again. The live
 * channel calls go straight to the hub and do nothing until one is set.
 */
#include "faults.h"

#include "live_hub.h"

namespace {
// Enough for any test; older entries go so that a long run does not grow without end.
constexpr int kLogLimit = 2000;
// Counts body and raw bytes together; record() adds them and takes them off again in the same way.
constexpr qint64 kLogByteLimit = 128LL * 1024 * 1024;
} // namespace

// The first header of that name wins. An absent header and an empty one both give an empty result.
QByteArray LoggedRequest::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

// "/me/" becomes "/api/v1/me/", while "/api/v1/me/" stays as it is. An empty prefix becomes
// "/api/v1" and so fits every path below it.
QString Faults::fullPrefix(const QString &pathPrefix) {
    if (pathPrefix.startsWith("/api/") || pathPrefix.startsWith("/__test__/") || pathPrefix == "/api")
        return pathPrefix;
    return "/api/v1" + pathPrefix;
}

// The path needs only to start with the prefix, so a rule for "/me/" also catches "/me/photo/".
bool Faults::matches(const QByteArray &method, const QString &prefix, const QByteArray &reqMethod,
                     const QString &path) {
    if (!method.isEmpty() && method != "*" && method.compare(reqMethod, Qt::CaseInsensitive) != 0) return false;
    return path.startsWith(fullPrefix(prefix));
}

// A count of 0 or less still makes a rule for one request.
void Faults::addRule(const QByteArray &method, const QString &pathPrefix, int times, const Action &action) {
    m_rules.append(Rule{method, pathPrefix, qMax(1, times), action});
}

void Faults::failNext(const QByteArray &method, const QString &pathPrefix, int status, const QByteArray &body,
                      int times) {
    addRule(method, pathPrefix, times, Action{Kind::Status, status, body, 0});
}

void Faults::stallNext(const QByteArray &method, const QString &pathPrefix, int times) {
    addRule(method, pathPrefix, times, Action{Kind::Stall, 0, {}, 0});
}

void Faults::dropNext(const QByteArray &method, const QString &pathPrefix, int times) {
    addRule(method, pathPrefix, times, Action{Kind::Drop, 0, {}, 0});
}

void Faults::dropAfterNext(const QByteArray &method, const QString &pathPrefix, int times) {
    addRule(method, pathPrefix, times, Action{Kind::DropAfter, 0, {}, 0});
}

void Faults::bodyAfterNext(const QByteArray &method, const QString &pathPrefix, const QByteArray &body, int times) {
    addRule(method, pathPrefix, times, Action{Kind::BodyAfter, 0, body, 0});
}

void Faults::delayNext(const QByteArray &method, const QString &pathPrefix, int delayMs, int times) {
    addRule(method, pathPrefix, times, Action{Kind::Delay, 0, {}, delayMs});
}

void Faults::trickleNext(const QByteArray &method, const QString &pathPrefix, int msPerByte, int times) {
    addRule(method, pathPrefix, times, Action{Kind::Trickle, 0, {}, msPerByte});
}

void Faults::holdAnswerNext(const QByteArray &method, const QString &pathPrefix, int delayMs, int times) {
    addRule(method, pathPrefix, times, Action{Kind::AnswerAfter, 0, {}, delayMs});
}

// Shares the Delay kind with delayNext; the status tells them apart, as delayNext leaves it at 0.
void Faults::answerLate(const QByteArray &method, const QString &pathPrefix, int delayMs, int status,
                        const QByteArray &body, int times) {
    addRule(method, pathPrefix, times, Action{Kind::Delay, status, body, delayMs});
}

void Faults::dropLiveAfterReady(int ms) {
    if (m_live) m_live->setDropAfterReady(ms);
}

void Faults::clear() {
    m_rules.clear();
    m_delayMs = 0;
}

int Faults::count(const QByteArray &method, const QString &pathPrefix) const {
    int n = 0;
    for (const auto &r : m_log)
        if (matches(method, pathPrefix, r.method, r.path)) ++n;
    return n;
}

// Searches from the newest entry backwards.
std::optional<LoggedRequest> Faults::last(const QByteArray &method, const QString &pathPrefix) const {
    for (auto it = m_log.crbegin(); it != m_log.crend(); ++it)
        if (matches(method, pathPrefix, it->method, it->path)) return *it;
    return std::nullopt;
}

// The byte count goes back with the list; left standing, it would make record() throw out new
// entries too early.
void Faults::clearLog() {
    m_log.clear();
    m_logBytes = 0;
}

void Faults::dropLive() {
    if (m_live) m_live->dropAll();
}

void Faults::setLivePingsAnswered(bool answer) {
    if (m_live) m_live->setPingsAnswered(answer);
}

void Faults::refuseLiveFor(int ms) {
    if (m_live) m_live->refuseConnectionsFor(ms);
}

void Faults::record(const HttpRequest &request) {
    if (!m_recording) return;
    m_log.append(LoggedRequest{request.method, request.path, request.query.toString(QUrl::FullyEncoded),
                               request.headers, request.body, request.rawHead()});
    m_logBytes += m_log.last().body.size() + m_log.last().raw.size();
    // Drops the oldest entries until both limits hold, but never the newest, so a single request
    // above the byte limit is still there for last().
    while (m_log.size() > 1 && (m_log.size() > kLogLimit || m_logBytes > kLogByteLimit)) {
        m_logBytes -= m_log.first().body.size() + m_log.first().raw.size();
        m_log.removeFirst();
    }
}

std::optional<Faults::Action> Faults::take(const QByteArray &method, const QString &path) {
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        Rule &rule = m_rules[i];
        if (!matches(rule.method, rule.prefix, method, path)) continue;
        // Copied before removeAt, which leaves the reference to the rule invalid.
        const Action action = rule.action;
        if (--rule.remaining <= 0) m_rules.removeAt(i);
        if (action.kind == Kind::Drop) expectRepeatOfDropped(method, path);
        return action;
    }
    // The standing delay applies only when no rule fits, so a rule's action is not delayed on top.
    if (m_delayMs > 0) return Action{Kind::Delay, 0, {}, m_delayMs};
    return std::nullopt;
}

void Faults::expectRepeatOfDropped(const QByteArray &method, const QString &path) {
    // There is one slot: a second drop replaces the first. It allows one repeat within 1000 ms.
    m_dropped = Dropped{method, path, 1, QDateTime::currentMSecsSinceEpoch() + 1000};
}

// Asking uses the repeat up, so a second call for the same request gives false.
bool Faults::isRepeatOfDropped(const QByteArray &method, const QString &path) {
    if (m_dropped.repeats <= 0 || m_dropped.method != method || m_dropped.path != path ||
        QDateTime::currentMSecsSinceEpoch() > m_dropped.untilMs)
        return false;
    --m_dropped.repeats;
    return true;
}
