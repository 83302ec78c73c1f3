#include "api.h"
#include "file_types.h"
#include "token_store.h"
#include <QCoreApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QCoroTimer>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>
#include <coroutine>
#include <stdexcept>
#include <utility>
#include <vector>

struct Api::Body {
    QByteArray data;
    QByteArray contentType;
    bool present = false;
    std::unique_ptr<QHttpMultiPart> multipart;
    Api::Headers headers;
};

struct Api::Outcome {
    int status = 0; // 0: no answer (refused, dropped, timed out)
    QByteArray body;
    bool ok() const { return status >= 200 && status <= 299; }
};

struct Api::Renewal {
    std::optional<bool> result;
    std::vector<std::coroutine_handle<>> waiters;
};

// Waits for the last hold to go.
struct Api::HoldEnd {
    Api *api;
    bool await_ready() const noexcept { return api->holds_ == 0; }
    void await_suspend(std::coroutine_handle<> h) { api->holdWaiters_.push_back(h); }
    void await_resume() const noexcept {}
};

// The connect, send and receive limits of one call, its answer as it comes, and
// its end. One object per call, a child of the reply; the client's one limit timer looks after every
// call's deadline, and aborts the reply of a phase that stalled. A phase that
// begins only records its deadline; the timer is restarted only when it would
// fire too late, so calls that end in time leave it alone. It resumes the
// awaiting call when the reply finishes, or (queued) when the reply is destroyed
// unfinished, which happens when the Api and its network manager go away mid-call.
class Api::CallWatch final : public QObject {
public:
    // wholeAnswer: the receive limit runs once from the request's sending to the
    // answer's end (a JSON call); otherwise it restarts with every chunk (files).
    CallWatch(Api &api, QNetworkReply *reply, bool wholeAnswer, bool sendsBody, Sink sink)
        : QObject(reply), api_(api), reply_(reply), limits_(api.timeouts_), wholeAnswer_(wholeAnswer),
          sink_(std::move(sink)) {
        connect(reply, &QNetworkReply::finished, this, [this] { end(); });
        if (reply->url().scheme() == QLatin1String("https"))
            connect(reply, &QNetworkReply::encrypted, this, [this] {
                if (phase_ == Connecting) sending();
            });
        if (sendsBody)
            connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
                if (phase_ == Receiving || sent <= 0) return;
                if (total > 0 && sent >= total)
                    receiving();
                else
                    sending();
            });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            if (phase_ != Receiving) receiving();
        });
        // The answer's head comes before any of its bytes; a whole-answer limit
        // needs no word of the chunks after it.
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            receiving();
            headArrived();
        });
        if (!wholeAnswer_) {
            connect(reply, &QNetworkReply::downloadProgress, this, [this] { receiving(); });
            connect(reply, &QNetworkReply::readyRead, this, [this] {
                chunkArrived();
                receiving();
            });
            taking_ = true;
        }
        api_.watched_.push_back(this);
        arm(limits_.connect);
    }

    ~CallWatch() override {
        forget();
        if (!waiter_) return;
        *gone_ = true;
        const auto h = std::exchange(waiter_, {});
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }

    bool ended() const { return ended_ || reply_->isFinished(); }
    bool timedOut() const { return timedOut_; }
    void resumeAtEnd(std::coroutine_handle<> h, bool *gone) {
        waiter_ = h;
        gone_ = gone;
    }

    // The limit timer's look: true when this call's phase has stalled.
    bool overdue(LimitClock::time_point now) const { return !ended_ && now >= deadline_; }
    LimitClock::time_point deadline() const { return deadline_; }
    void expire() {
        if (ended_) return;
        timedOut_ = true;
        reply_->abort();
    }

    // Takes what has come of the answer: into the answer's buffer, or to the
    // download's sink.
    void take() {
        if (!streams_) {
            const qint64 available = reply_->bytesAvailable();
            const qint64 ready = qMin(available, part);
            if (ready <= 0) return;
            // Nothing reserved: the reply's buffer as it reads it out.
            if (received_.isEmpty() && received_.capacity() < ready && available <= part) {
                received_ = reply_->readAll();
                return;
            }
            // Else straight into the answer, not through a chunk of its own copied again.
            const qsizetype at = received_.size();
            // Past a megabyte the buffer grows in big steps: the allocator maps blocks
            // that large and grows them in place (their pages taken as they are written),
            // where a smaller block would be copied whole within one turn at each doubling.
            constexpr qsizetype longAnswer = qsizetype(1) << 20, mapped = qsizetype(64) << 20;
            if (at + ready > received_.capacity() && at + ready > longAnswer)
                received_.reserve(qMax<qsizetype>(2 * (at + ready), mapped));
            received_.resize(at + ready);
            const qint64 got = reply_->read(received_.data() + at, ready);
            received_.resize(at + qMax<qint64>(got, 0));
            return;
        }
        const QByteArray chunk = reply_->readAll();
        if (stopped_ || chunk.isEmpty()) return;
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (sink_(chunk, length.isValid() ? length.toLongLong() : -1)) return;
        stopped_ = true;
        // Not from inside the reply's own signal.
        QMetaObject::invokeMethod(reply_, &QNetworkReply::abort, Qt::QueuedConnection);
    }
    // A download its sink stopped came to no answer, even when the rest of it
    // had already arrived.
    bool stopped() const { return stopped_; }
    // More of an answer is waiting than one turn takes.
    bool moreThanAPart() const { return !streams_ && reply_->bytesAvailable() > part; }
    QByteArray takeAnswer() { return std::move(received_); }

private:
    enum Phase { Connecting, Sending, Receiving };
    // At most this much of an answer is copied in one turn: a long one that arrives
    // faster than it is taken waits in the reply, a part taken each turn.
    static constexpr qint64 part = qint64(2) << 20;

    // A download's chunk goes to its sink as it comes; an answer's parts are taken
    // a turn apart until none is left.
    void chunkArrived() {
        if (streams_) return take();
        if (!nextPart_) {
            nextPart_ = new QTimer(this);
            nextPart_->setSingleShot(true);
            nextPart_->setInterval(0);
            connect(nextPart_, &QTimer::timeout, this, [this] {
                take();
                if (reply_->bytesAvailable() > 0) nextPart_->start();
            });
        }
        if (!nextPart_->isActive()) nextPart_->start();
    }

    void sending() {
        phase_ = Sending;
        arm(limits_.send);
    }
    void receiving() {
        if (wholeAnswer_ && phase_ == Receiving) return;
        phase_ = Receiving;
        arm(limits_.receive);
    }
    // A successful answer to a download goes to its sink; an error's body is
    // kept as any other, for its message. An answer that may be long is taken as
    // it comes, so it is copied chunk by chunk between other work, not all at once
    // when it ends; its buffer is reserved for the length it gives. A short one is
    // taken whole at its end, as one read.
    void headArrived() {
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        streams_ = sink_ && status >= 200 && status <= 299;
        // Reserved room is only mapped, not yet memory, so a false length costs little.
        constexpr qint64 longAnswer = qint64(64) << 10, mostReserved = qint64(256) << 20;
        const QVariant given = reply_->header(QNetworkRequest::ContentLengthHeader);
        const qint64 length = given.isValid() ? given.toLongLong() : -1;
        if (!streams_ && length > received_.capacity() && length >= longAnswer && length <= mostReserved)
            received_.reserve(length);
        if (taking_ || (!streams_ && length >= 0 && length < longAnswer)) return;
        taking_ = true;
        connect(reply_, &QNetworkReply::readyRead, this, [this] { chunkArrived(); });
    }
    void arm(std::chrono::milliseconds limit) {
        deadline_ = LimitClock::now() + limit;
        api_.limitBy(deadline_);
    }
    void forget() {
        if (!listed_) return;
        listed_ = false;
        auto &all = api_.watched_;
        if (const auto it = std::find(all.begin(), all.end(), this); it != all.end()) {
            *it = all.back();
            all.pop_back();
        }
    }
    void end() {
        if (ended_) return;
        ended_ = true;
        forget();
        if (const auto h = std::exchange(waiter_, {})) h.resume();
    }

    Api &api_;
    QNetworkReply *reply_;
    const Api::Timeouts limits_;
    const bool wholeAnswer_;
    Phase phase_ = Connecting;
    LimitClock::time_point deadline_{};
    bool listed_ = true;
    bool ended_ = false;
    bool timedOut_ = false;
    std::coroutine_handle<> waiter_;
    bool *gone_ = nullptr;
    const Sink sink_;
    bool streams_ = false;
    bool taking_ = false; // readyRead takes each chunk
    bool stopped_ = false;
    QTimer *nextPart_ = nullptr;
    QByteArray received_;
};

void Api::limitBy(LimitClock::time_point deadline) {
    // A timer due before the deadline looks again when it fires.
    if (limitTimer_ && limitDue_ <= deadline) return;
    if (limitTimer_) killTimer(limitTimer_);
    const auto in = std::chrono::ceil<std::chrono::milliseconds>(deadline - LimitClock::now());
    limitTimer_ = startTimer(std::max(in, std::chrono::milliseconds(0)), Qt::PreciseTimer);
    limitDue_ = deadline;
}

void Api::timerEvent(QTimerEvent *event) {
    if (event->timerId() != limitTimer_) return QObject::timerEvent(event);
    killTimer(limitTimer_);
    limitTimer_ = 0;
    const auto now = LimitClock::now();
    std::vector<QPointer<CallWatch>> overdue;
    for (CallWatch *watch : watched_)
        if (watch->overdue(now)) overdue.emplace_back(watch);
    // An aborted reply ends its call at once, and what the call does next may
    // start other calls or even drop this client.
    QPointer<Api> self(this);
    for (const QPointer<CallWatch> &watch : overdue) {
        if (watch) watch->expire();
        if (!self) return;
    }
    if (watched_.empty()) return;
    auto next = watched_.front()->deadline();
    for (CallWatch *watch : watched_) next = std::min(next, watch->deadline());
    limitBy(next);
}

namespace {

// Waits for the end of a call's reply; *gone is set when the reply was destroyed
// unfinished. The flag lives in the caller's frame: GCC 12 may await a copy of
// the awaiter, so nothing is read back from it.
struct ApiCallEnd {
    Api::CallWatch *watch;
    bool *gone;
    bool await_ready() const noexcept { return watch->ended(); }
    void await_suspend(std::coroutine_handle<> h) { watch->resumeAtEnd(h, gone); }
    void await_resume() const noexcept {}
};

// Errors below 200 are the transport's (refused, dropped, cancelled): no answer,
// even when a status line had already arrived. The redirect refusals keep the
// status of the answer that asked for the redirect.
bool transportFailure(QNetworkReply::NetworkError e) {
    if (e == QNetworkReply::NoError || e == QNetworkReply::InsecureRedirectError ||
        e == QNetworkReply::TooManyRedirectsError)
        return false;
    return e < 200;
}

bool apiUnreserved(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool apiHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Where a path ends and its query begins (its size when it has none), for a
// path made only of what reads the same in every URL: unreserved characters,
// "/", whole %-escapes and, in the query, "=&+,". -1 for anything else (a
// space, "#", a second "?", an escaped dot in the path): that path is parsed
// with the whole URL.
qsizetype apiPlainPathEnd(QStringView path) {
    qsizetype query = -1;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        if (apiUnreserved(c) || (query < 0 && c == '/')) continue;
        if (c == '%') {
            if (i + 2 >= path.size() || !apiHexDigit(path[i + 1].unicode()) || !apiHexDigit(path[i + 2].unicode()))
                return -1;
            if (query < 0 && path[i + 1] == u'2' && (path[i + 2] == u'E' || path[i + 2] == u'e')) return -1;
            i += 2;
            continue;
        }
        if (query < 0 && c == '?') {
            query = i;
            continue;
        }
        if (query >= 0 && (c == '=' || c == '&' || c == '+' || c == ',' || c == '/')) continue;
        return -1;
    }
    return query < 0 ? path.size() : query;
}

bool apiClimbs(QStringView path) {
    for (const QStringView segment : path.tokenize(QLatin1Char('/')))
        if (segment == QLatin1String(".") || segment == QLatin1String("..")) return true;
    return false;
}

bool apiBodyBlank(const QByteArray &raw) {
    // The white space QByteArray::trimmed() takes away, without the copy.
    return std::all_of(raw.cbegin(), raw.cend(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

QJsonValue decodeBody(const QByteArray &raw) {
    if (apiBodyBlank(raw)) return QJsonValue(QJsonValue::Null);
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(raw, &err);
    if (err.error == QJsonParseError::NoError)
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    // A bare scalar ("ok", 3, true) is valid JSON that QJsonDocument will not take alone.
    const auto wrapped = QJsonDocument::fromJson("[" + raw + "]", &err);
    if (err.error == QJsonParseError::NoError && wrapped.array().size() == 1) return wrapped.array().at(0);
    return QString::fromUtf8(raw);
}

QByteArray encodeJson(const QJsonValue &v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

Api::Body jsonBody(const QJsonValue &v) {
    Api::Body b;
    b.data = encodeJson(v);
    b.contentType = "application/json";
    b.present = true;
    return b;
}

ApiError errorFrom(int status, const QByteArray &raw) {
    if (status == 0) return ApiError(0, ApiError::noAnswerMessage());
    const QJsonValue body = decodeBody(raw);
    if (body.isObject() && body.toObject().value(QLatin1String("error")).isObject()) {
        const QJsonObject error = body.toObject().value(QLatin1String("error")).toObject();
        const QJsonValue message = error.value(QLatin1String("message"));
        const QJsonValue fields = error.value(QLatin1String("fields"));
        return ApiError(status,
                        message.isString() && !message.toString().isEmpty() ? message.toString()
                                                                            : ApiError::somethingWrongMessage(),
                        fields.isObject() ? fields.toObject().toVariantMap() : QVariantMap{});
    }
    if (status == 413) return ApiError(413, ApiError::tooBigMessage());
    return ApiError(status, ApiError::serverProblemMessage());
}

ApiError refusedPath() { return ApiError(0, ApiError::somethingWrongMessage()); }

bool isAuthPath(const QString &path) {
    return path.startsWith(QLatin1String("/auth/")) || path.startsWith(QLatin1String("/api/v1/auth/"));
}

std::optional<QString> nonEmpty(const QString &s) {
    if (s.isEmpty()) return std::nullopt;
    return s;
}

// Quoting of names inside Content-Disposition as browsers do it: the quote and
// line breaks are percent-encoded, so a file name cannot end the header.
QByteArray dispositionName(const QString &name) {
    QByteArray out = name.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

} // namespace

QJsonValue decodeAnswer(const QByteArray &raw) { return decodeBody(raw); }

Api::Api(QString server, std::shared_ptr<TokenStore> store, QObject *parent)
    : QObject(parent), server_(std::move(server)), base_(server_), store_(std::move(store)),
      network_(new QNetworkAccessManager(this)) {
    plainBase_ = base_.isValid() && !base_.host().isEmpty() && !base_.hasQuery() && !base_.hasFragment() &&
                 base_.toString(QUrl::FullyEncoded) == server_;
    basePath_ = base_.path(QUrl::FullyEncoded);
    // The bearer token goes only to the configured server, also across redirects.
    network_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    network_->setAutoDeleteReplies(false);
}

// The replies, and with them the watches of calls under way, go while the
// client they report to is still whole.
Api::~Api() {
    delete network_;
    network_ = nullptr;
    // Renewals waiting for a hold end now: they find the client gone.
    for (std::coroutine_handle<> h : std::exchange(holdWaiters_, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

QByteArray Api::contentTypeFor(const QString &fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return "application/octet-stream";
    const QString ext = fileName.mid(dot + 1).toLower();
    if (const auto known = fileTypeByExtension(ext)) return known->contentType;
    if (ext.isEmpty()) return "application/octet-stream";
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + ext, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return "application/octet-stream";
    return type.name().toLatin1();
}

QUrl Api::urlFor(const QString &path, const QVariantMap &query) const {
    // Only a path on this server: "//host/x" or a whole URL would send the
    // bearer token elsewhere.
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//"))) throw refusedPath();
    const bool rooted = path.startsWith(QLatin1String("/api/"));
    const qsizetype pathEnd = plainBase_ ? apiPlainPathEnd(path) : -1;
    QUrl url;
    QString pathQuery;
    bool hasQuery = false;
    if (pathEnd >= 0) {
        // Nothing in the path can change how the server's part reads, so the
        // URL is the server's with this path and query, and no parse of the whole.
        const QStringView own = QStringView(path).left(pathEnd);
        if (apiClimbs(own)) throw refusedPath();
        url = base_;
        QString full = basePath_;
        if (!rooted) full += QLatin1String("/api/v1");
        full += own;
        url.setPath(full, QUrl::TolerantMode);
        hasQuery = pathEnd < path.size();
        if (hasQuery) pathQuery = path.mid(pathEnd + 1);
    } else {
        url = QUrl(rooted ? server_ + path : server_ + QStringLiteral("/api/v1") + path);
        if (!url.isValid() || !base_.isValid() || url.scheme() != base_.scheme() || url.host() != base_.host() ||
            url.port() != base_.port() || url.userInfo() != base_.userInfo())
            throw refusedPath();
        // QUrl decodes "%2E" back to ".", so a segment made of dots is refused
        // here rather than left to climb out of the API on the way.
        if (apiClimbs(url.path(QUrl::FullyEncoded))) throw refusedPath();
        hasQuery = url.hasQuery();
        if (hasQuery) pathQuery = url.query(QUrl::FullyEncoded);
    }

    QString joined = pathQuery;
    bool any = hasQuery;
    for (auto it = query.cbegin(); it != query.cend(); ++it) {
        if (it->isNull()) continue;
        if (any) joined += QLatin1Char('&');
        any = true;
        joined +=
            QString::fromLatin1(QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it->toString()));
    }
    if (any) url.setQuery(joined, QUrl::StrictMode);
    return url;
}

QCoro::Task<Api::Outcome> Api::perform(QByteArray method, QUrl url, QByteArray authorization, Body body,
                                       bool wholeAnswer, Sink sink) {
    QNetworkRequest request(url);
    for (const auto &[name, value] : body.headers) request.setRawHeader(name, value);
    if (!authorization.isEmpty()) request.setRawHeader(QByteArrayLiteral("Authorization"), authorization);
    if (!body.contentType.isEmpty()) request.setRawHeader(QByteArrayLiteral("Content-Type"), body.contentType);

    const bool sendsBody = body.present || body.multipart;
    QNetworkReply *reply = nullptr;
    if (body.multipart) {
        reply = network_->sendCustomRequest(request, method, body.multipart.get());
        body.multipart.release()->setParent(reply);
    } else if (body.present) {
        reply = network_->sendCustomRequest(request, method, body.data);
    } else if (method == "GET") {
        reply = network_->get(request);
    } else if (method == "DELETE") {
        reply = network_->deleteResource(request);
    } else {
        reply = network_->sendCustomRequest(request, method);
    }
    auto *watch = new CallWatch(*this, reply, wholeAnswer, sendsBody, std::move(sink));

    bool gone = false;
    ApiCallEnd done{watch, &gone};
    co_await done;
    Outcome out;
    if (gone) co_return out;
    // The reply stays until what it holds is taken; the client going meanwhile takes it along.
    QPointer<QNetworkReply> held(reply);
    const auto dropReply = qScopeGuard([held] {
        if (held) held->deleteLater();
    });
    if (watch->timedOut() || transportFailure(reply->error())) co_return out;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) co_return out;
    // What is left of a long answer is taken a part a turn too.
    while (watch->moreThanAPart()) {
        watch->take();
        auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await std::move(turn);
        if (!held) co_return out;
    }
    watch->take();
    if (watch->stopped()) co_return out;
    out.status = status.toInt();
    out.body = watch->takeAnswer();
    co_return out;
}

QCoro::Task<QByteArray> Api::send(QByteArray method, QString path, QVariantMap query, BodyBuilder body, bool chunked,
                                  bool again, Sink sink) {
    QPointer<Api> self(this);
    const QUrl url = urlFor(path, query);
    Body built;
    if (body) built = body();
    const std::optional<QString> sentWith = access_;
    // GCC 12 mishandles temporaries inside a co_await expression: every call
    // below is made as its own statement and only the task is awaited.
    auto call = perform(method, url, authorization_, std::move(built), !chunked, sink);
    const Outcome out = co_await std::move(call);
    if (!self) throw ApiError(0, ApiError::noAnswerMessage());
    if (out.ok()) co_return out.body;
    if (out.status == 401 && again && refresh_ && !isAuthPath(path)) {
        // A call that went out before a renewal finished repeats with its
        // result instead of starting another one.
        bool renewed = access_ && access_ != sentWith;
        if (!renewed) {
            auto renewal = renew();
            renewed = co_await std::move(renewal);
        }
        if (!self) throw ApiError(0, ApiError::noAnswerMessage());
        if (renewed) {
            auto repeat = send(method, path, query, body, chunked, false, sink);
            co_return co_await std::move(repeat);
        }
    }
    if (out.status == 409 && onConflict) onConflict();
    throw errorFrom(out.status, out.body);
}

QCoro::Task<QJsonValue> Api::get(QString path, QVariantMap query) {
    auto call = send(QByteArrayLiteral("GET"), path, query, {});
    const QByteArray raw = co_await std::move(call);
    co_return decodeBody(raw);
}

QCoro::Task<QByteArray> Api::getRaw(QString path, QVariantMap query) {
    auto call = send(QByteArrayLiteral("GET"), path, query, {});
    QByteArray raw = co_await std::move(call);
    co_return raw;
}

QCoro::Task<QJsonValue> Api::post(QString path, QJsonValue data, Headers headers) {
    if (data.isUndefined() || data.isNull()) data = QJsonObject{};
    auto call = send(QByteArrayLiteral("POST"), path, {}, [data, headers] {
        Body b = jsonBody(data);
        b.headers = headers;
        return b;
    });
    const QByteArray raw = co_await std::move(call);
    co_return decodeBody(raw);
}

QCoro::Task<QJsonValue> Api::patch(QString path, QJsonObject body) {
    auto call = send(QByteArrayLiteral("PATCH"), path, {}, [body] { return jsonBody(body); });
    const QByteArray raw = co_await std::move(call);
    co_return decodeBody(raw);
}

QCoro::Task<QJsonValue> Api::del(QString path) {
    auto call = send(QByteArrayLiteral("DELETE"), path, {}, {});
    const QByteArray raw = co_await std::move(call);
    co_return decodeBody(raw);
}

QCoro::Task<QJsonValue> Api::upload(QString path, UploadFile file, QString field, QVariantMap fields, Headers headers) {
    BodyBuilder build = [file, field, fields, headers]() -> Body {
        auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", "form-data; name=\"" + dispositionName(it.key()) + "\"");
            part.setBody(it->toString().toUtf8());
            form->append(part);
        }
        auto *content = new QFile(file.path, form.get());
        if (!content->open(QIODevice::ReadOnly))
            throw UploadReadError("cannot read the file to upload: " + file.name.toStdString());
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + dispositionName(field) + "\"; filename=\"" +
                                                     dispositionName(file.name) + "\"");
        part.setRawHeader("Content-Type", contentTypeFor(file.name));
        part.setBodyDevice(content);
        form->append(part);
        Body b;
        b.multipart = std::move(form);
        b.headers = headers;
        return b;
    };
    auto call = send(QByteArrayLiteral("POST"), path, {}, std::move(build), true);
    const QByteArray raw = co_await std::move(call);
    co_return decodeBody(raw);
}

QCoro::Task<QByteArray> Api::bytes(QString path) {
    auto call = send(QByteArrayLiteral("GET"), path, {}, {}, true);
    const QByteArray raw = co_await std::move(call);
    co_return raw;
}

QCoro::Task<void> Api::download(QString path, Sink sink) {
    auto call = send(QByteArrayLiteral("GET"), path, {}, {}, true, true, std::move(sink));
    co_await std::move(call);
}

QCoro::Task<bool> Api::renew() {
    struct Join {
        std::shared_ptr<Renewal> renewal;
        bool await_ready() const noexcept { return renewal->result.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { renewal->waiters.push_back(h); }
        bool await_resume() const noexcept { return renewal->result.value_or(false); }
    };
    std::shared_ptr<Renewal> renewal = renewal_;
    if (!renewal) {
        renewal = std::make_shared<Renewal>();
        renewal_ = renewal;
        // Runs on its own; every caller, this one included, waits for its end.
        [](QPointer<Api> self, std::shared_ptr<Renewal> r, quint64 askedAt) -> QCoro::Task<void> {
            bool ok = false;
            try {
                while (self && self->holds_ > 0) co_await HoldEnd{self.data()};
                if (!self) {
                    ok = false;
                } else if (self->tokenGeneration_ != askedAt) {
                    // The call under the hold brought a new pair: that is the renewal.
                    ok = self->access_.has_value();
                } else {
                    auto run = self->runRenewal();
                    ok = co_await std::move(run);
                }
            } catch (const std::exception &e) {
                qWarning("token renewal failed: %s", e.what());
            } catch (...) {
                qWarning("token renewal failed");
            }
            if (self && self->renewal_ == r) self->renewal_.reset();
            r->result = ok;
            const auto waiters = std::move(r->waiters);
            for (auto h : waiters) h.resume();
        }(QPointer<Api>(this), renewal, tokenGeneration_);
    }
    Join join{renewal};
    const bool renewed = co_await join;
    co_return renewed;
}

QCoro::Task<bool> Api::runRenewal() {
    if (!refresh_) co_return false;
    QPointer<Api> self(this);
    const QString sentRefresh = *refresh_;
    const quint64 generation = tokenGeneration_;
    QJsonObject request;
    request.insert(QStringLiteral("refresh"), sentRefresh);
    const QUrl url = urlFor(QStringLiteral("/auth/refresh/"));
    auto call = perform(QByteArrayLiteral("POST"), url, QByteArray(), jsonBody(request));
    const Outcome out = co_await std::move(call);
    if (!self) co_return false;
    // Other tokens came meanwhile (a password change, a sign-out): they stand,
    // whatever this answer says.
    if (tokenGeneration_ != generation) co_return access_.has_value();
    if (out.ok()) {
        const QJsonObject answer = decodeBody(out.body).toObject();
        const QJsonValue access = answer.value(QLatin1String("access"));
        const QJsonValue refresh = answer.value(QLatin1String("refresh"));
        // An answer without a usable access token renews nothing; the tokens stay.
        if (!access.isString() || access.toString().isEmpty()) co_return false;
        const QString nextRefresh =
            refresh.isString() && !refresh.toString().isEmpty() ? refresh.toString() : refresh_.value_or(QString());
        auto store = setTokens(access.toString(), nextRefresh);
        co_await std::move(store);
        co_return true;
    }
    if (out.status == 400 || out.status == 401) {
        // Refused for a refresh token that is no longer the one held: nobody
        // is signed out for it.
        if (refresh_ && *refresh_ != sentRefresh) co_return access_.has_value();
        auto clear = clearTokens();
        co_await std::move(clear);
        if (self && onSignedOut) onSignedOut();
    }
    co_return false;
}

void Api::setAccess(std::optional<QString> access) {
    access_ = std::move(access);
    authorization_ = access_ ? "Bearer " + access_->toUtf8() : QByteArray();
}

Api::Hold::Hold(Api *api) : api_(api) { ++api->holds_; }
Api::Hold::Hold(Hold &&other) noexcept : api_(std::exchange(other.api_, nullptr)) {}
Api::Hold &Api::Hold::operator=(Hold &&other) noexcept {
    if (this != &other) {
        release();
        api_ = std::exchange(other.api_, nullptr);
    }
    return *this;
}
Api::Hold::~Hold() { release(); }
void Api::Hold::release() {
    if (Api *api = std::exchange(api_, nullptr).data()) api->endHold();
}

Api::Hold Api::holdRenewals() { return Hold(this); }

void Api::endHold() {
    if (--holds_ > 0) return;
    // On the next turn: a hold often ends inside the frame of the call it covered.
    for (std::coroutine_handle<> h : std::exchange(holdWaiters_, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<void> Api::setTokens(QString access, QString refresh) {
    QPointer<Api> self(this);
    ++tokenGeneration_;
    setAccess(nonEmpty(access));
    refresh_ = nonEmpty(refresh);
    const auto store = store_;
    try {
        auto write = store->write(TokenStore::originOf(server_), access, refresh);
        co_await std::move(write);
    } catch (const std::exception &e) {
        // The tokens still work for this run; nothing goes to a plain file.
        qWarning("could not save the sign-in tokens to the credential store: %s", e.what());
    }
    if (self && onTokens && !access.isEmpty()) onTokens(access);
}

QCoro::Task<void> Api::clearTokens() {
    ++tokenGeneration_;
    setAccess(std::nullopt);
    refresh_.reset();
    const auto store = store_;
    try {
        auto clear = store->clear(TokenStore::originOf(server_));
        co_await std::move(clear);
    } catch (const std::exception &e) {
        qWarning("could not delete the sign-in tokens from the credential store: %s", e.what());
    }
}

QCoro::Task<void> Api::load() {
    QPointer<Api> self(this);
    const auto store = store_;
    std::optional<TokenStore::Pair> pair;
    try {
        auto read = store->read(TokenStore::originOf(server_));
        pair = co_await std::move(read);
    } catch (const std::exception &e) {
        qWarning("could not read the sign-in tokens: %s", e.what());
    }
    if (!self) co_return;
    ++tokenGeneration_;
    setAccess(pair ? nonEmpty(pair->access) : std::nullopt);
    refresh_ = pair ? nonEmpty(pair->refresh) : std::nullopt;
}
