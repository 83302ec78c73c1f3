#pragma once
// Fault injection and the request log of the stand-in, for tests: the next requests
// that match a method and a path prefix can answer a given status, stall, drop the
// connection or come late; the log keeps the raw headers and body of what came in.
#include "http_util.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class LiveHub;

struct LoggedRequest {
    QByteArray method;
    QString path;
    QString query;
    HeaderList headers;
    QByteArray body;
    QByteArray raw; // headers and body as received (no request line)
    QByteArray header(const QByteArray &name) const;
};

class Faults {
public:
    enum class Kind { Status, Stall, Drop, Delay, Trickle, DropAfter, BodyAfter, AnswerAfter };
    struct Action {
        Kind kind = Kind::Status;
        int status = 500;
        QByteArray body; // empty: the standard error body for the status
        int delayMs = 0;
    };

    // method: "GET", "POST" ... or "*" / empty for any. pathPrefix: a full path
    // ("/api/v1/me/") or one relative to /api/v1 ("/me/"). times: how many requests.
    void failNext(const QByteArray &method, const QString &pathPrefix, int status, const QByteArray &body = {},
                  int times = 1);
    void stallNext(const QByteArray &method, const QString &pathPrefix, int times = 1);
    void dropNext(const QByteArray &method, const QString &pathPrefix, int times = 1);
    // The server does the request, then the answer is lost (the connection drops).
    void dropAfterNext(const QByteArray &method, const QString &pathPrefix, int times = 1);
    // The server does the request and answers its own status with this body.
    void bodyAfterNext(const QByteArray &method, const QString &pathPrefix, const QByteArray &body, int times = 1);
    void delayNext(const QByteArray &method, const QString &pathPrefix, int delayMs, int times = 1);
    // The server does the request at once (and sends its live events); its own
    // answer goes out after the delay.
    void holdAnswerNext(const QByteArray &method, const QString &pathPrefix, int delayMs, int times = 1);
    // The answer's head goes out at once, then its body one byte every msPerByte:
    // a slow body, which a client sees chunk by chunk (a trickled head shows it nothing).
    void trickleNext(const QByteArray &method, const QString &pathPrefix, int msPerByte, int times = 1);
    // After the delay, answers the status and body instead of the server's own answer.
    void answerLate(const QByteArray &method, const QString &pathPrefix, int delayMs, int status,
                    const QByteArray &body, int times = 1);
    void setDelay(int delayMs) { m_delayMs = delayMs; } // every request, until set back to 0
    int delay() const { return m_delayMs; }
    void clear(); // forgets every rule and the delay (not the log)

    int count(const QByteArray &method, const QString &pathPrefix) const;
    std::optional<LoggedRequest> last(const QByteArray &method, const QString &pathPrefix) const;
    QList<LoggedRequest> log() const { return m_log; }
    void clearLog();
    // On by default (tests read the log); the executable keeps no log unless it runs
    // with --test-control, so request bodies (passwords among them) are not kept around.
    void setRecording(bool on) { m_recording = on; }

    // Live channel faults.
    void dropLive(); // closes every live socket (no close code)
    void setLivePingsAnswered(bool answer);
    void refuseLiveFor(int ms); // new live connections are closed at once
    void dropLiveAfterReady(int ms); // every live socket is dropped ms after "ready" (0: never)

    // Used by the server.
    void setLiveHub(LiveHub *hub) { m_live = hub; }
    void record(const HttpRequest &request);
    std::optional<Action> take(const QByteArray &method, const QString &path);
    // Qt's HTTP client silently sends a request once more when its connection closes
    // before any answer. Right after a drop that repeat is dropped as well, and not
    // logged, so that one dropped call is one failure the caller sees. Whether Qt
    // repeats depends on how far it got when the close came, so a caller's own
    // retry within the second can be taken for it: a drop that can instead cut an
    // answer short (a lost answer with a body) does that, which Qt never repeats.
    void expectRepeatOfDropped(const QByteArray &method, const QString &path);
    bool isRepeatOfDropped(const QByteArray &method, const QString &path);
    static QString fullPrefix(const QString &pathPrefix);

private:
    struct Rule {
        QByteArray method;
        QString prefix;
        int remaining = 1;
        Action action;
    };
    static bool matches(const QByteArray &method, const QString &prefix, const QByteArray &reqMethod,
                        const QString &path);
    void addRule(const QByteArray &method, const QString &pathPrefix, int times, const Action &action);

    QList<Rule> m_rules;
    QList<LoggedRequest> m_log;
    qint64 m_logBytes = 0;
    bool m_recording = true;
    int m_delayMs = 0;
    LiveHub *m_live = nullptr;
    struct Dropped {
        QByteArray method;
        QString path;
        int repeats = 0;
        qint64 untilMs = 0;
    } m_dropped;
};
