#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>

// A failure of the self-update. It is not an ApiError: only the update dialog
// sees it, and it shows its own fixed sentences.
class UpdateError : public std::exception {
public:
    explicit UpdateError(QString msg) : message(std::move(msg)), what_(message.toUtf8()) {}
    QString message;
    const char *what() const noexcept override { return what_.constData(); }

private:
    QByteArray what_;
};

struct UpdateTimeouts {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds receive{15000};
    // The download has no overall limit, only one for a stalled transfer.
    std::chrono::milliseconds downloadInactivity{30000};
};

// One answer of the update server: every status below 500 is an answer.
struct ManifestAnswer {
    int status = 0;
    QByteArray body;
};

// The self-update's two transfers from the update server.
class UpdateWire {
public:
    virtual ~UpdateWire() = default;

    // GETs url without following redirects; throws UpdateError when no answer
    // came within the time-outs. The body is taken as it came, undecoded.
    virtual QCoro::Task<ManifestAnswer> fetchManifest(QUrl url, UpdateTimeouts timeouts) = 0;

    // Downloads url into path (replacing it only when the download is complete).
    // The byte count must equal expectedSize when it is above 0, and the length
    // the server announced when it announced one; the SHA-256 digest must equal
    // expectedSha256 (hex) when that is given. A redirect to another host than
    // url's, or to a less safe scheme, ends the download. onProgress gets
    // received / total, never above 1. Returns the byte count; throws UpdateError.
    virtual QCoro::Task<qint64> downloadArchive(QUrl url, QString path, qint64 expectedSize,
                                                std::function<void(double)> onProgress,
                                                std::chrono::milliseconds inactivity, QString expectedSha256) = 0;
};
