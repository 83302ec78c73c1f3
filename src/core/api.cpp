/*
 * Sends each call of the client as one HTTP request to a single server and turns the answer into
 * JSON, raw bytes or a thrown ApiError. The verbs all go through send(), which builds the URL and
 * body, awaits the wire and, after a 401, renews the tokens and repeats the call once. Calls that
 * fail together share one Renewal, and that renewal waits while a Hold is alive. tokenGeneration_
 * goes up with every token change, so code waking from a wait can tell that newer tokens have
 * arrived. Coroutines that need the client after a wait keep a QPointer and test it first.
 */
#include "api.h"
#include "file_types.h"
#include "network_module.h"
#include "token_store.h"
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QPointer>
#include <algorithm>
#include <coroutine>
#include <stdexcept>
#include <utility>
#include <vector>

// The state shared by callers waiting for one token renewal. It is held by shared_ptr, so it
// outlives both renewal_ being reset and the client itself. The result stays empty while the
// renewal runs and is set before the waiters are resumed.
struct Api::Renewal {
    std::optional<bool> result;
    std::vector<std::coroutine_handle<>> waiters;
};

// Waits for the last hold to go.
struct Api::HoldEnd {
    Api *api;
    bool await_ready() const noexcept { return api->holds_ == 0; }
    // The handle is resumed later from the event loop, by endHold() or by the destructor. A new
    // hold may have begun by then, so the awaiting code must test holds_ again in a loop, and must
    // test first that the client still exists.
    void await_suspend(std::coroutine_handle<> h) { api->holdWaiters_.push_back(h); }
    void await_resume() const noexcept {}
};

namespace {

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
    // Doubles as the state of the scan: -1 while still in the path, then the index of the "?". For
    // "/tasks/?page=2" it becomes 7, which is returned as the length of "/tasks/".
    qsizetype query = -1;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        if (apiUnreserved(c) || (query < 0 && c == '/')) continue;
        if (c == '%') {
            if (i + 2 >= path.size() || !apiHexDigit(path[i + 1].unicode()) || !apiHexDigit(path[i + 2].unicode()))
                return -1;
            // An escaped dot would pass apiClimbs(), which compares plain text, yet decode to "."
            // later. Past the "?" it cannot form a path segment, so there it is let through.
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

// Compares whole segments, so "/a/../b" climbs while "/a..b/" does not.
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
    // An empty body counts as blank too, so a success without content gives Null and not an error.
    if (apiBodyBlank(raw)) return QJsonValue(QJsonValue::Null);
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(raw, &err);
    if (err.error == QJsonParseError::NoError)
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    // A bare scalar ("ok", 3, true) is valid JSON that QJsonDocument will not take alone.
    const auto wrapped = QJsonDocument::fromJson("[" + raw + "]", &err);
    // The size matters: the text 1,2 is no JSON value, but wrapped it becomes the valid array
    // [1,2]. It must come back as text, not as its first number.
    if (err.error == QJsonParseError::NoError && wrapped.array().size() == 1) return wrapped.array().at(0);
    // Text that is not JSON, such as an HTML page, comes back as a string. Decoding never fails,
    // so callers must check the type they get.
    return QString::fromUtf8(raw);
}

// A scalar is written inside a one-element array and the brackets are cut off again: 3 becomes
// "[3]", and mid(1, 1) leaves "3".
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

// Status 0 means that no answer came. The server's own error object is looked at before the
// status, so a 413 that carries one keeps its message and only a bare 413 gets the "too big" text.
// An error object with an empty message but filled fields gives the general message together with
// those fields.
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

// Status 0, as for no answer, because a refused path is never sent.
ApiError refusedPath() { return ApiError(0, ApiError::somethingWrongMessage()); }

// Both spellings are tested because urlFor() takes paths with and without the "/api/v1" prefix. A
// 401 from these paths is final: send() starts no renewal for it.
bool isAuthPath(const QString &path) {
    return path.startsWith(QLatin1String("/auth/")) || path.startsWith(QLatin1String("/api/v1/auth/"));
}

// Keeps the rule that a token which is set is never empty, so testing access_ or refresh_ for a
// value is enough elsewhere.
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

// The same reading that get() gives, for callers holding raw bytes, such as those from getRaw().
QJsonValue decodeAnswer(const QByteArray &raw) { return decodeBody(raw); }

Api::Api(QString server, std::shared_ptr<TokenStore> store, QObject *parent)
    : QObject(parent), server_(std::move(server)), base_(server_), store_(std::move(store)) {
    // True only when QUrl gives back the server text unchanged. Setting a path on base_ then gives
    // the same URL as parsing the joined text, which is what the short way in urlFor() relies on.
    plainBase_ = base_.isValid() && !base_.host().isEmpty() && !base_.hasQuery() && !base_.hasFragment() &&
                 base_.toString(QUrl::FullyEncoded) == server_;
    basePath_ = base_.path(QUrl::FullyEncoded);
}

// The calls under way end while the client they report to is still whole.
Api::~Api() {
    wire_.reset();
    // Renewals waiting for a hold end now: they find the client gone.
    for (std::coroutine_handle<> h : std::exchange(holdWaiters_, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

// Goes by the last extension alone and never opens the file: "scan.PDF" is looked up as "pdf",
// first in the app's own table and then in Qt's MIME database. A name without a dot, or ending in
// one that the table does not settle, gets the general binary type.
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

// A path starting with "/api/" is kept as it is; any other gets "/api/v1" in front, so "/tasks/"
// becomes "/api/v1/tasks/". Throws before anything is sent when the path could leave this server
// or climb out of its folder.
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
        // TolerantMode reads the escapes already in the path as escapes. DecodedMode would take
        // the percent sign literally and turn "%20" into "%2520".
        url.setPath(full, QUrl::TolerantMode);
        hasQuery = pathEnd < path.size();
        if (hasQuery) pathQuery = path.mid(pathEnd + 1);
    } else {
        url = QUrl(rooted ? server_ + path : server_ + QStringLiteral("/api/v1") + path);
        // Here the path was parsed together with the server's text, so the scheme, host, port and
        // user info are compared with base_ to make sure the path did not change where the request
        // goes.
        if (!url.isValid() || !base_.isValid() || url.scheme() != base_.scheme() || url.host() != base_.host() ||
            url.port() != base_.port() || url.userInfo() != base_.userInfo())
            throw refusedPath();
        // QUrl decodes "%2E" back to ".", so a segment made of dots is refused
        // here rather than left to climb out of the API on the way.
        if (apiClimbs(url.path(QUrl::FullyEncoded))) throw refusedPath();
        hasQuery = url.hasQuery();
        if (hasQuery) pathQuery = url.query(QUrl::FullyEncoded);
    }

    // Starts with the query written in the path and adds the map in key order: "/tasks/?page=2"
    // with q set to "a b" gives "page=2&q=a%20b".
    QString joined = pathQuery;
    bool any = hasQuery;
    for (auto it = query.cbegin(); it != query.cend(); ++it) {
        // A null value leaves its key out, so an unset filter can be passed as it is. An empty
        // text that is not null is still sent, as "q=".
        if (it->isNull()) continue;
        if (any) joined += QLatin1Char('&');
        any = true;
        joined +=
            QString::fromLatin1(QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it->toString()));
    }
    // Both halves are encoded by now, so StrictMode takes them as they stand. Without any query
    // the call is skipped, which keeps a bare "?" off the URL.
    if (any) url.setQuery(joined, QUrl::StrictMode);
    return url;
}

// One trip over the wire, without renewal or repeat. runRenewal() calls it directly for that
// reason: a 401 to the renewal itself must not ask for another renewal.
QCoro::Task<WireOutcome> Api::perform(QByteArray method, QUrl url, QByteArray authorization, Body body,
                                      bool wholeAnswer, Sink sink) {
    WireRequest request{std::move(method), std::move(url), std::move(authorization), std::move(body)};
    return wire().perform(std::move(request), timeouts_, wholeAnswer, std::move(sink));
}

ApiWire &Api::wire() {
    // Made on the first request, so a client that only loads or stores tokens opens no wire.
    if (!wire_) wire_ = networkModule().newApiWire(this);
    return *wire_;
}

// The arguments are taken by value because the coroutine outlives the caller's statement. The body
// comes as a builder, not as data, since the first try uses the built body up and a repeat needs a
// new one. The repeat passes again as false, so a second 401 ends as an error and not in a loop.
QCoro::Task<QByteArray> Api::send(QByteArray method, QString path, QVariantMap query, BodyBuilder body, bool chunked,
                                  bool again, Sink sink) {
    QPointer<Api> self(this);
    const QUrl url = urlFor(path, query);
    Body built;
    if (body) built = body();
    // Remembered to tell an old token from a refused new one. Say two calls leave with token A,
    // and the first one's 401 brings token B. When the second one's 401 arrives, access_ is B and
    // differs from A, so it repeats at once without a second renewal.
    const std::optional<QString> sentWith = access_;
    // GCC 12 mishandles temporaries inside a co_await expression: every call
    // below is made as its own statement and only the task is awaited.
    auto call = perform(method, url, authorization_, std::move(built), !chunked, sink);
    const WireOutcome out = co_await std::move(call);
    // The client may have been destroyed during the wait, and then no member may be read. The
    // caller sees the same error as for a lost connection.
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
    // The callback is only told of the conflict; the caller still gets the 409 as an error. A 401
    // that could not be renewed also ends up at the throw below.
    if (out.status == 409 && onConflict) onConflict();
    throw errorFrom(out.status, out.body);
}

QCoro::Task<QJsonValue> Api::get(QString path, QVariantMap query) {
    auto call = send(QByteArrayLiteral("GET"), path, query, {});
    const QByteArray raw = co_await std::move(call);
    co_return decodeBody(raw);
}

// Leaves the decoding to the caller, who can do it later with decodeAnswer().
QCoro::Task<QByteArray> Api::getRaw(QString path, QVariantMap query) {
    auto call = send(QByteArrayLiteral("GET"), path, query, {});
    QByteArray raw = co_await std::move(call);
    co_return raw;
}

QCoro::Task<QJsonValue> Api::post(QString path, QJsonValue data, Headers headers) {
    // A call without data sends "{}", so the server always reads a JSON value and not a bare null.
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
    // Runs once per try and opens the file anew each time, because the open device is handed over
    // with the body and a repeat after a 401 must read from the start. The captures are copies, so
    // they stay valid until then.
    BodyBuilder build = [file, field, fields, headers]() -> Body {
        Body b;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            WireFormPart part;
            part.disposition = "form-data; name=\"" + dispositionName(it.key()) + "\"";
            part.data = it->toString().toUtf8();
            b.form.push_back(std::move(part));
        }
        auto content = std::make_unique<QFile>(file.path);
        // Thrown while the body is being built, so nothing of that try has gone out. A repeat can
        // end here too, if the file disappeared in the meantime.
        if (!content->open(QIODevice::ReadOnly))
            throw UploadReadError("cannot read the file to upload: " + file.name.toStdString());
        WireFormPart part;
        part.disposition =
            "form-data; name=\"" + dispositionName(field) + "\"; filename=\"" + dispositionName(file.name) + "\"";
        part.contentType = contentTypeFor(file.name);
        part.device = std::move(content);
        b.form.push_back(std::move(part));
        b.headers = headers;
        return b;
    };
    auto call = send(QByteArrayLiteral("POST"), path, {}, std::move(build), true);
    const QByteArray raw = co_await std::move(call);
    co_return decodeBody(raw);
}

// Like getRaw(), but asks the wire not to hold to a whole answer (chunked is true), and takes no
// query.
QCoro::Task<QByteArray> Api::bytes(QString path) {
    auto call = send(QByteArrayLiteral("GET"), path, {}, {}, true);
    const QByteArray raw = co_await std::move(call);
    co_return raw;
}

QCoro::Task<void> Api::download(QString path, Sink sink) {
    // The two flags are chunked and again. A repeat after a renewal gets the same sink as the
    // first try, and the bytes that send() returns are not passed on.
    auto call = send(QByteArrayLiteral("GET"), path, {}, {}, true, true, std::move(sink));
    co_await std::move(call);
}

// Gives true when a usable access token is there afterwards. The first caller starts the renewal
// and later ones join it, so ten calls refused together cause one refresh request.
QCoro::Task<bool> Api::renew() {
    struct Join {
        std::shared_ptr<Renewal> renewal;
        // A renewal can finish without ever waiting, and then the result is already there.
        // Suspending at that point would wait for a resume that has already passed.
        bool await_ready() const noexcept { return renewal->result.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { renewal->waiters.push_back(h); }
        bool await_resume() const noexcept { return renewal->result.value_or(false); }
    };
    // A copy of the pointer, because the run below may reset renewal_ before this function reads
    // the result.
    std::shared_ptr<Renewal> renewal = renewal_;
    if (!renewal) {
        renewal = std::make_shared<Renewal>();
        // Stored before the run starts, since the run begins at once and clears renewal_ at its
        // end. Stored afterwards, a finished renewal would stay here and later callers would read
        // its old result.
        renewal_ = renewal;
        // Runs on its own; every caller, this one included, waits for its end.
        [](QPointer<Api> self, std::shared_ptr<Renewal> r, quint64 askedAt) -> QCoro::Task<void> {
            // Stays false when anything below throws, so the waiters get a plain "not renewed"
            // instead of an exception.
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
            // Cleared before the waiters go on: one that meets another 401 must start a fresh
            // renewal, not join this finished one.
            if (self && self->renewal_ == r) self->renewal_.reset();
            r->result = ok;
            // Moved into this frame first, because a resumed caller runs its own code right here
            // and may even destroy the client. Nothing after this line touches the client.
            const auto waiters = std::move(r->waiters);
            for (auto h : waiters) h.resume();
        }(QPointer<Api>(this), renewal, tokenGeneration_);
    }
    Join join{renewal};
    const bool renewed = co_await join;
    co_return renewed;
}

// Sends the refresh token and gives true if an access token is held at the end. Only a 400 or 401
// signs the user out. After no answer or a 500 the tokens stay, and a later 401 tries again.
QCoro::Task<bool> Api::runRenewal() {
    if (!refresh_) co_return false;
    QPointer<Api> self(this);
    const QString sentRefresh = *refresh_;
    const quint64 generation = tokenGeneration_;
    QJsonObject request;
    request.insert(QStringLiteral("refresh"), sentRefresh);
    const QUrl url = urlFor(QStringLiteral("/auth/refresh/"));
    // Sent with an empty authorization: the access token has just been refused, and the refresh
    // token in the body is what counts.
    auto call = perform(QByteArrayLiteral("POST"), url, QByteArray(), jsonBody(request));
    const WireOutcome out = co_await std::move(call);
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
        // The server may send a new refresh token or leave it out; without one, the token held now
        // is kept and stored again.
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
        // Told only after the tokens are gone, so the callback finds a signed-out client. Deleting
        // them involved a wait, hence the new test of self.
        if (self && onSignedOut) onSignedOut();
    }
    co_return false;
}

// The one place that changes access_, because authorization_ is derived from it and both must
// change together. Without a token the header value is empty.
void Api::setAccess(std::optional<QString> access) {
    access_ = std::move(access);
    authorization_ = access_ ? "Bearer " + access_->toUtf8() : QByteArray();
}

Api::Hold::Hold(Api *api) : api_(api) { ++api->holds_; }
// The hold passes over without changing the count. The source is left empty, so its destructor
// releases nothing.
Api::Hold::Hold(Hold &&other) noexcept : api_(std::exchange(other.api_, nullptr)) {}
Api::Hold &Api::Hold::operator=(Hold &&other) noexcept {
    // Without this test, moving a hold onto itself would release it.
    if (this != &other) {
        release();
        api_ = std::exchange(other.api_, nullptr);
    }
    return *this;
}
Api::Hold::~Hold() { release(); }
void Api::Hold::release() {
    // The pointer is emptied before the count goes down, so a release followed by the destructor
    // counts once.
    if (Api *api = std::exchange(api_, nullptr).data()) api->endHold();
}

// While the returned Hold lives, renewals wait. If one was asked for at generation 5 and the
// covered call sets new tokens, making it 6, the renewal takes those and sends nothing. Code
// keeping a hold must not await a call that may itself need a renewal, as that would wait for its
// own hold.
Api::Hold Api::holdRenewals() { return Hold(this); }

void Api::endHold() {
    // Only the last of several holds wakes the waiters.
    if (--holds_ > 0) return;
    // On the next turn: a hold often ends inside the frame of the call it covered.
    for (std::coroutine_handle<> h : std::exchange(holdWaiters_, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

// The tokens in memory change before the first wait, so requests made from then on carry the new
// one even while the store is still writing.
QCoro::Task<void> Api::setTokens(QString access, QString refresh) {
    QPointer<Api> self(this);
    ++tokenGeneration_;
    setAccess(nonEmpty(access));
    refresh_ = nonEmpty(refresh);
    // A shared copy keeps the store alive should the client be destroyed during the write.
    const auto store = store_;
    try {
        auto write = store->write(TokenStore::originOf(server_), access, refresh);
        co_await std::move(write);
    } catch (const std::exception &e) {
        // The tokens still work for this run; nothing goes to a plain file.
        qWarning("could not save the sign-in tokens to the credential store: %s", e.what());
    }
    // Also told when saving failed, since the tokens are in use all the same. An empty access
    // token is not announced.
    if (self && onTokens && !access.isEmpty()) onTokens(access);
}

// Forgets the tokens in memory first, so no new request carries them while the store is still
// deleting. It does not call onSignedOut; runRenewal() does that itself.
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

// Replaces the tokens in memory with the stored ones for this server. A missing pair or a failed
// read leaves the client without tokens and throws nothing for a std::exception.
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
    // Counts as a token change, so a renewal still under way leaves the loaded tokens in place.
    ++tokenGeneration_;
    setAccess(pair ? nonEmpty(pair->access) : std::nullopt);
    // A stored refresh token without an access token is still useful: the first call goes out
    // without authorization, and its 401 leads to a renewal.
    refresh_ = pair ? nonEmpty(pair->refresh) : std::nullopt;
}
