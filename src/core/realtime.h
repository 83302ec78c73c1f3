#pragma once
#include "live_credentials.h"
#include "live_event.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWebSocket;

struct RealtimeSettings {
    std::chrono::milliseconds heartbeat{25000};
    // Reconnect delays by attempt; the last one repeats.
    std::vector<std::chrono::milliseconds> retryDelays{std::chrono::seconds(1), std::chrono::seconds(2),
                                                       std::chrono::seconds(4), std::chrono::seconds(8),
                                                       std::chrono::seconds(15)};
    // A socket that neither opens nor gets "ready" within this time is lost.
    std::chrono::milliseconds readyTimeout{10000};
    // A connection counts as stable once it stayed up this long (one heartbeat):
    // only then do the delays start again from the first.
    std::optional<std::chrono::milliseconds> stableAfter{};  // none: the heartbeat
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
    void wake();                      // the app came back to the foreground
    void subscribe(const QString &topic);
    void unsubscribe(const QString &topic);
    void reauth(const QString &token); // the REST client's onTokens

    bool isConnected() const { return connected_; }
    bool isStarted() const { return started_; }
    QStringList topics() const;       // held topics, in the order they were added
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
    QPointer<QWebSocket> socket_;
    quint64 gen_ = 0;      // bumped whenever the current socket is replaced or dropped
    quint64 runs_ = 0;     // bumped at every start and stop
    QTimer heartbeat_;
    QTimer retry_;
    QTimer readyTimeout_;
    QTimer stable_;        // runs from "ready" until the connection counts as stable
    QTimer resyncLater_;   // a resync held back by the spacing
    QElapsedTimer lastResync_;
    bool wasStable_ = true; // the connection before this one got stable
    bool connected_ = false;
    bool started_ = false;
    bool readySeen_ = false;
    int attempt_ = 0;
    int missed_ = 0;
};
