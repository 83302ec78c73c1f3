#pragma once
#include "live_credentials.h"
#include "live_event.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class LiveSocket;

struct RealtimeSettings {
    std::chrono::milliseconds heartbeat{25000};
    // Reconnect delays by attempt; the last one repeats.
    std::vector<std::chrono::milliseconds> retryDelays{std::chrono::seconds(1), std::chrono::seconds(2),
                                                       std::chrono::seconds(4), std::chrono::seconds(8),
                                                       std::chrono::seconds(15)};
    // A socket that neither opens nor gets "ready" within this time is lost.
    std::chrono::milliseconds readyTimeout{10000};
    // A connection counts as stable once it stayed up this long (one heartbeat).
    // "ready" starts the delays over, but connections lost before they got
    // stable climb a ladder of their own, so a server that says "ready" and
    // drops is not called every second; a stable one sets it back.
    std::optional<std::chrono::milliseconds> stableAfter{}; // none: the heartbeat
    // A 4401 this long or longer after "ready" is the token's end: renewed and
    // reconnected at once. One sooner is a server that refuses at once, and
    // waits its turn like any connection lost before it got stable.
    std::chrono::milliseconds tokenEndAfter{1000};
    // After a reconnect to a connection that did not get stable, resyncs come
    // at most this often; one that is due sooner waits.
    std::chrono::milliseconds resyncSpacing{15000};
};

// The one live WebSocket of a REST client. It authenticates with the access
// token, keeps reference-counted topics subscribed, answers silence with a
// heartbeat, reconnects with growing delays and reacts to the close codes by
// which the server refuses the token. Its failures reach the views only as
// `connected`.
class Realtime : public QObject {
    Q_OBJECT
public:
    explicit Realtime(std::shared_ptr<LiveCredentials> credentials, RealtimeSettings settings = {},
                      QObject *parent = nullptr);
    ~Realtime() override;

    void start();
    // Closes the connection; the held topics stay and go out with the next one.
    void stop();
    void wake(); // the app came back to the foreground
    void subscribe(const QString &topic);
    void unsubscribe(const QString &topic);
    void reauth(const QString &token); // the REST client's onTokens

    bool isConnected() const { return connected_; }
    bool isStarted() const { return started_; }
    QStringList topics() const; // held topics, in the order they were added
    int topicCount(const QString &topic) const;

    // The live address for a REST server address: ws (wss for https) on the
    // same host and port, path "/ws/".
    static QUrl liveUrl(const QString &server);

signals:
    void event(const LiveEvent &event);
    void connectedChanged(bool connected); // only on change
    void retryScheduled(std::chrono::milliseconds delay);

private:
    void connectSocket();
    // The held token was refused: a new one, asked for right before the socket
    // that sends it, so no wait lets it expire first.
    QCoro::Task<void> renewThenConnect();
    void openSocket(bool freshToken);
    void hear(quint64 gen, const QString &frame);
    void beat();
    QCoro::Task<void> lost(std::optional<int> code);
    void drop();
    void say(QStringView type, const std::vector<std::pair<QString, QString>> &fields = {});
    void sayTopics(QStringView type);
    void scheduleRetry();
    void setConnected(bool on);
    void resync();

    std::shared_ptr<LiveCredentials> creds_;
    RealtimeSettings settings_;
    std::vector<std::pair<QString, int>> topics_;
    LiveSocket *socket_ = nullptr; // discarded, never deleted, when replaced or dropped
    quint64 gen_ = 0; // bumped whenever the current socket is replaced or dropped
    quint64 runs_ = 0; // bumped at every start and stop
    QTimer heartbeat_;
    QTimer retry_;
    QTimer readyTimeout_;
    QTimer stable_; // runs from "ready" until the connection counts as stable
    QTimer resyncLater_; // a resync held back by the spacing
    QElapsedTimer lastResync_;
    bool wasStable_ = true; // the connection before this one got stable
    QElapsedTimer upSince_; // from the current socket's "ready"
    bool connected_ = false;
    bool started_ = false;
    bool readySeen_ = false;
    bool renewFirst_ = false; // the held token was refused
    QString sentToken_; // what the current socket's "auth" carried
    QString refusedToken_;
    bool renewing_ = false;
    bool freshToken_ = false; // the current socket's token was renewed right before it opened
    // The socket on its way replaces one whose token ended: its "ready" goes on
    // with that connection (its time towards stable, `stableLeft_` ms of it
    // still to go or -1 when it got there; its resync not held back).
    bool resumes_ = false;
    int stableLeft_ = -1;
    int attempt_ = 0;
    int flaps_ = 0; // connections lost in a row before they got stable
    int missed_ = 0;
};
