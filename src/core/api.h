#pragma once
#include "api_error.h"
#include "api_wire.h"
#include "path_segment.h"
#include "upload_file.h"
#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <stdexcept>

// A file to upload that cannot be read: not the server's failure, so not an ApiError.
class UploadReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TokenStore;

// An answer's body as get() gives it: JSON, null for an empty body, a bare JSON
// value, or else the text itself.
QJsonValue decodeAnswer(const QByteArray &raw);

// The client's one way to the server's REST interface: JSON under /api/v1 with
// the bearer access token. Holds the two tokens, renews them once on a 401
// (one renewal shared by every call that meets it) and repeats the call once.
// Every failure of an HTTP call comes out as ApiError.
class Api : public QObject {
    Q_OBJECT
public:
    // The limits of each phase of a call (api_wire.h).
    using Timeouts = WireLimits;

    Api(QString server, std::shared_ptr<TokenStore> store, QObject *parent = nullptr);
    ~Api() override;

    QString server() const { return server_; }
    std::optional<QString> access() const { return access_; }
    std::optional<QString> refresh() const { return refresh_; }

    void setTimeouts(Timeouts timeouts) { timeouts_ = timeouts; }
    Timeouts timeouts() const { return timeouts_; }

    // Paths are relative to /api/v1 and begin with "/"; a path beginning with
    // "/api/" (a stored file's download address) is taken from the server root.
    // Null query values are left out.
    QCoro::Task<QJsonValue> get(QString path, QVariantMap query = {});
    // The same GET, its answer left as the bytes that came (for readers that decode
    // records straight from them).
    QCoro::Task<QByteArray> getRaw(QString path, QVariantMap query = {});
    // Request headers a call adds to the client's own (which they cannot replace).
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // Without data the body is {}.
    QCoro::Task<QJsonValue> post(QString path, QJsonValue data = QJsonValue(QJsonValue::Undefined),
                                 Headers headers = {});
    QCoro::Task<QJsonValue> patch(QString path, QJsonObject body);
    QCoro::Task<QJsonValue> del(QString path);
    // Multipart form: every entry of fields as a text part, then the file
    // under the name field. The file is read again for a repeated call.
    QCoro::Task<QJsonValue> upload(QString path, UploadFile file, QString field = QStringLiteral("file"),
                                   QVariantMap fields = {}, Headers headers = {});
    QCoro::Task<QByteArray> bytes(QString path);
    // The same GET for a file of any size: a successful answer is not held but
    // handed to sink chunk by chunk as it comes, with the length the server
    // announced (-1 for none). A sink that returns false stops the download,
    // which then raises ApiError with status 0 like a broken one; the sink's
    // owner knows why. An error answer raises its ApiError as any call does.
    using Sink = std::function<bool(const QByteArray &chunk, qint64 announced)>;
    QCoro::Task<void> download(QString path, Sink sink);

    // True when new tokens are in place. Concurrent callers share one renewal.
    QCoro::Task<bool> renew();

    // While one is held, renewals wait for it to go. A call whose answer brings
    // new tokens (a password change, which revokes the refresh token held) runs
    // under one: nothing spends the revoked token meanwhile, and a renewal asked
    // for before the new pair is stored takes that pair instead of asking.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold();

    private:
        friend class Api;
        explicit Hold(Api *api);
        void release();
        QPointer<Api> api_;
    };
    [[nodiscard]] Hold holdRenewals();

    QCoro::Task<void> setTokens(QString access, QString refresh);
    QCoro::Task<void> clearTokens();
    QCoro::Task<void> load();

    // Called when the server refuses the refresh token (after the tokens are cleared).
    std::function<void()> onSignedOut;
    // Called with each new access token once it is stored.
    std::function<void(const QString &)> onTokens;
    // Called when the server refuses a call with 409: the record moved on since the
    // client read it, so what it shows is to be read again.
    std::function<void()> onConflict;

    // The content type an upload sends for a file name.
    static QByteArray contentTypeFor(const QString &fileName);
    // The full URL of a path with its query; raises ApiError for a path that
    // could lead away from the server.
    QUrl urlFor(const QString &path, const QVariantMap &query = {}) const;

    using Body = WireBody;
    using BodyBuilder = std::function<Body()>;

    // The wire the calls go out on, made at the first call: the network stack
    // is loaded only then.
    ApiWire &wire();

private:
    struct Renewal;

    // chunked: a file going up or down, whose receive limit restarts with every chunk.
    // sink: where a successful answer goes instead of the result (download()).
    QCoro::Task<QByteArray> send(QByteArray method, QString path, QVariantMap query, BodyBuilder body,
                                 bool chunked = false, bool again = true, Sink sink = {});
    // authorization: the whole Authorization header value, or empty for none.
    QCoro::Task<WireOutcome> perform(QByteArray method, QUrl url, QByteArray authorization, Body body,
                                     bool wholeAnswer = true, Sink sink = {});
    QCoro::Task<bool> runRenewal();
    void endHold();
    struct HoldEnd;
    void setAccess(std::optional<QString> access);

    QString server_;
    // The server's address parsed once; plainBase_ when it reads back exactly as
    // written, so a URL can be made from it by parts instead of parsed whole.
    QUrl base_;
    QString basePath_;
    bool plainBase_ = false;
    std::shared_ptr<TokenStore> store_;
    std::unique_ptr<ApiWire> wire_;
    Timeouts timeouts_;
    std::optional<QString> access_;
    QByteArray authorization_; // "Bearer <access>", made when the token changes
    std::optional<QString> refresh_;
    std::shared_ptr<Renewal> renewal_;
    // Grows with every change of the tokens: a renewal whose answer comes after
    // another pair was put in place leaves that pair alone.
    quint64 tokenGeneration_ = 0;
    int holds_ = 0;
    std::vector<std::coroutine_handle<>> holdWaiters_;
};
