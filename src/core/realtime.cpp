#include "realtime.h"
#include "live_socket.h"
#include "network_module.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A JSON string literal for `s` (quotes and escapes included).
QString jsonString(const QString &s) {
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

QString textOf(const QJsonValue &v) {
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return QString::number(v.toDouble());
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default: return QStringLiteral("null");
    }
}

} // namespace

Realtime::Realtime(std::shared_ptr<LiveCredentials> credentials, RealtimeSettings settings, QObject *parent)
    : QObject(parent), creds_(std::move(credentials)), settings_(std::move(settings)) {
    if (settings_.retryDelays.empty()) settings_.retryDelays.push_back(std::chrono::seconds(15));
    heartbeat_.setInterval(settings_.heartbeat);
    connect(&heartbeat_, &QTimer::timeout, this, &Realtime::beat);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &Realtime::connectSocket);
    stable_.setSingleShot(true);
    stable_.setInterval(settings_.stableAfter.value_or(settings_.heartbeat));
    connect(&stable_, &QTimer::timeout, this, [this] {
        flaps_ = 0;
        wasStable_ = true;
    });
    resyncLater_.setSingleShot(true);
    connect(&resyncLater_, &QTimer::timeout, this, [this] {
        if (connected_) resync();
    });
    readyTimeout_.setSingleShot(true);
    readyTimeout_.setInterval(settings_.readyTimeout);
    connect(&readyTimeout_, &QTimer::timeout, this, [this] {
        if (socket_ && !connected_) lost(std::nullopt);
    });
}

Realtime::~Realtime() {
    started_ = false;
    topics_.clear();
    drop();
}

QUrl Realtime::liveUrl(const QString &server) {
    QUrl u(server);
    u.setScheme(u.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    u.setPath(QStringLiteral("/ws/"));
    return u;
}

QStringList Realtime::topics() const {
    QStringList out;
    for (const auto &t : topics_) out << t.first;
    return out;
}

int Realtime::topicCount(const QString &topic) const {
    for (const auto &t : topics_)
        if (t.first == topic) return t.second;
    return 0;
}

void Realtime::start() {
    if (started_) return;
    started_ = true;
    ++runs_;
    attempt_ = 0;
    flaps_ = 0;
    wasStable_ = true;
    renewFirst_ = false;
    resumes_ = false;
    connectSocket();
}

void Realtime::stop() {
    started_ = false;
    ++runs_;
    drop();
}

void Realtime::wake() {
    if (!started_) return;
    if (connected_) {
        say(u"ping");
        return;
    }
    retry_.stop();
    attempt_ = 0;
    connectSocket();
}

void Realtime::subscribe(const QString &topic) {
    for (auto &t : topics_) {
        if (t.first == topic) {
            ++t.second;
            return;
        }
    }
    topics_.emplace_back(topic, 1);
    if (connected_) say(u"subscribe", {{QStringLiteral("topic"), topic}});
}

void Realtime::unsubscribe(const QString &topic) {
    auto it = std::find_if(topics_.begin(), topics_.end(), [&](const auto &t) { return t.first == topic; });
    const int n = (it == topics_.end() ? 0 : it->second) - 1;
    if (n > 0) {
        it->second = n;
        return;
    }
    if (it != topics_.end()) topics_.erase(it);
    if (connected_) say(u"unsubscribe", {{QStringLiteral("topic"), topic}});
}

void Realtime::reauth(const QString &token) {
    if (connected_) say(u"auth", {{QStringLiteral("token"), token}});
}

void Realtime::connectSocket() {
    if (!started_ || socket_ || renewing_) return;
    if (renewFirst_ && creds_->access() == refusedToken_) {
        renewThenConnect();
        return;
    }
    // A token that came since the refusal (another renewal, a new pair) is new enough.
    const bool fresh = std::exchange(renewFirst_, false);
    openSocket(fresh);
}

QCoro::Task<void> Realtime::renewThenConnect() {
    QPointer<Realtime> self(this);
    const quint64 run = runs_;
    renewFirst_ = false;
    renewing_ = true;
    bool renewed = false;
    try {
        renewed = co_await creds_->renew();
    } catch (const std::exception &e) {
        qWarning("Live connection: renewing a refused token failed: %s", e.what());
    } catch (...) {}
    if (!self) co_return;
    renewing_ = false;
    if (!started_ || socket_) co_return;
    if (run != runs_) {
        // Stopped and started again meanwhile: the new run's connect waited for this.
        connectSocket();
        co_return;
    }
    if (renewed) {
        openSocket(true);
        co_return;
    }
    if (!creds_->refresh()) {
        started_ = false; // refused: the REST client has signed the user out
        resumes_ = false;
        co_return;
    }
    // No answer: the held token goes out after the next delay.
    resumes_ = false;
    scheduleRetry();
}

void Realtime::openSocket(bool freshToken) {
    const std::optional<QString> token = creds_->access();
    if (!token) {
        resumes_ = false;
        return; // idle until woken or started again
    }
    freshToken_ = freshToken;
    const quint64 gen = ++gen_;
    LiveSocket *ws = networkModule().newLiveSocket(this);
    socket_ = ws;
    LiveSocket::Handlers on;
    on.connected = [this, gen, t = *token] {
        if (gen != gen_) return;
        missed_ = 0;
        // The token held now: one renewed while the socket opened is newer.
        sentToken_ = creds_->access().value_or(t);
        say(u"auth", {{QStringLiteral("token"), sentToken_}});
    };
    on.text = [this, gen](const QString &frame) { hear(gen, frame); };
    on.binary = [this, gen] {
        if (gen == gen_) missed_ = 0; // not ours to read, but a sign of life
    };
    on.disconnected = [this, gen, ws] {
        if (gen != gen_) return;
        // The normal code when the server sent none; only the two refusal
        // codes matter here.
        lost(ws->closeCode());
    };
    on.failed = [this, gen, ws] {
        // A close frame may still be on its way with the socket's end: let the
        // disconnect (and its close code) win when it follows at once.
        QTimer::singleShot(0, this, [this, gen, ws] {
            if (gen == gen_ && socket_ == ws) lost(ws->closeCode());
        });
    };
    readyTimeout_.start();
    ws->open(liveUrl(creds_->server()), std::move(on));
}

void Realtime::hear(quint64 gen, const QString &frame) {
    if (gen != gen_) return;
    missed_ = 0;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(frame.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return;
    const QJsonObject msg = doc.object();
    const QString type = textOf(msg.value(QStringLiteral("type")));
    if (type == u"ready") {
        if (connected_) return;
        readyTimeout_.stop();
        attempt_ = 0;
        upSince_.start();
        const bool resumes = std::exchange(resumes_, false);
        if (!resumes)
            stable_.start();
        else if (stableLeft_ >= 0)
            stable_.start(stableLeft_);
        connected_ = true;
        sayTopics(u"subscribe");
        heartbeat_.start();
        const bool again = readySeen_;
        readySeen_ = true;
        // After a token's end the gap was short and its events are missed now:
        // that resync is never held back.
        const bool spaced = !resumes && !wasStable_;
        if (!resumes) wasStable_ = false;
        QPointer<Realtime> self(this);
        emit connectedChanged(true);
        if (!self || gen != gen_) return;
        if (!again) return;
        const qint64 since = lastResync_.isValid() ? lastResync_.elapsed() : -1;
        const qint64 spacing = settings_.resyncSpacing.count();
        if (spaced && since >= 0 && since < spacing) {
            if (!resyncLater_.isActive()) resyncLater_.start(int(spacing - since));
            return;
        }
        resync();
        return;
    }
    if (type == u"pong" || type == u"subscribed" || type == u"unsubscribed" || type == u"error") return;
    const QJsonValue d = msg.value(QStringLiteral("data"));
    LiveEvent e{type, d.isObject() ? d.toObject() : QJsonObject{}};
    if (type == u"membership.changed" && e.data.value(QStringLiteral("resubscribe")) == QJsonValue(true))
        sayTopics(u"subscribe");
    emit event(e);
}

void Realtime::resync() {
    resyncLater_.stop();
    lastResync_.start();
    emit event(LiveEvent{QStringLiteral("resync"), {}});
}

void Realtime::beat() {
    if (!socket_) return;
    if (missed_ < 2) {
        ++missed_;
        say(u"ping");
    } else {
        lost(std::nullopt);
    }
}

QCoro::Task<void> Realtime::lost(std::optional<int> code) {
    const bool wasUp = connected_;
    const qint64 upFor = wasUp && upSince_.isValid() ? upSince_.elapsed() : -1;
    // Still running: the connection had not got stable yet.
    const int stableLeft = wasUp && stable_.isActive() ? stable_.remainingTime() : -1;
    const bool freshToken = freshToken_;
    drop();
    resumes_ = false;
    if (!started_) co_return;
    if (code == 4403) {
        QPointer<Realtime> self(this);
        started_ = false;
        try {
            co_await creds_->clearTokens();
        } catch (const std::exception &e) {
            qWarning("Live connection: clearing a refused user's tokens failed: %s", e.what());
        } catch (...) {}
        if (self) creds_->signedOut();
        co_return;
    }
    if (code == 4401) {
        renewFirst_ = true;
        refusedToken_ = sentToken_;
        // The token ran out on a connection that served, or a token from before a
        // wait was refused: a new one at once. A token renewed just now and
        // refused, or a "ready" taken back at once, waits its turn below.
        const bool tokenEnded = wasUp ? upFor >= qint64(settings_.tokenEndAfter.count()) : !freshToken;
        if (tokenEnded) {
            resumes_ = wasUp;
            stableLeft_ = stableLeft;
            connectSocket();
            co_return;
        }
    }
    if (stableLeft >= 0) attempt_ = flaps_++; // lost before it got stable: one step up that ladder
    scheduleRetry();
}

void Realtime::scheduleRetry() {
    const auto &d = settings_.retryDelays;
    const auto delay = d[std::min<size_t>(size_t(attempt_), d.size() - 1)];
    ++attempt_;
    retry_.start(delay);
    emit retryScheduled(delay);
}

void Realtime::drop() {
    heartbeat_.stop();
    stable_.stop();
    retry_.stop();
    readyTimeout_.stop();
    ++gen_;
    if (LiveSocket *ws = std::exchange(socket_, nullptr)) ws->discard();
    setConnected(false);
}

void Realtime::setConnected(bool on) {
    if (connected_ == on) return;
    connected_ = on;
    emit connectedChanged(on);
}

void Realtime::sayTopics(QStringView type) {
    // A copy: sending never changes the map, but keep the walk independent of it.
    const auto held = topics_;
    for (const auto &t : held) say(type, {{QStringLiteral("topic"), t.first}});
}

void Realtime::say(QStringView type, const std::vector<std::pair<QString, QString>> &fields) {
    if (!socket_) return;
    // `type` first, as the server expects; QJsonObject would sort the keys.
    QString text = QStringLiteral("{\"type\":") + jsonString(type.toString());
    for (const auto &[k, v] : fields) text += QLatin1Char(',') + jsonString(k) + QLatin1Char(':') + jsonString(v);
    text += QLatin1Char('}');
    socket_->sendText(text); // nothing is queued or retried
}
