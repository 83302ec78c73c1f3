/*
 * Fetches the update manifest into memory and streams the update archive to disk, both as
 * coroutines that wait on a QNetworkReply. Problems these methods detect surface as an
 * UpdateError. During a download the signal handlers write, hash and check chunks as they arrive;
 * the code after the wait then takes what is left, repeats the checks on the finished transfer and
 * only then commits the file.
 */
#include "core/network/qt_update_wire.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

// Deletes a reply later however the coroutine ends; the manager may have
// deleted it already when it was destroyed first.
struct ReplyGuard {
    QPointer<QNetworkReply> reply;
    ~ReplyGuard() {
        if (reply) reply->deleteLater();
    }
};

} // namespace

QCoro::Task<ManifestAnswer> QtUpdateWire::fetchManifest(QUrl url, UpdateTimeouts timeouts) {
    QNetworkRequest request(url);
    // A redirect is not followed: its own status, say 302, is what the caller gets in the
    // ManifestAnswer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(int(timeouts.receive.count()));
    ReplyGuard guard{network_.get(request)};
    QNetworkReply *reply = guard.reply;

    // Qt has one transfer time-out; the connect limit ends when the request
    // has gone out.
    bool connectTimedOut = false;
    // Declared after the flag its handler writes to, so the timer is destroyed first and cannot
    // fire into a flag that is gone.
    auto connectTimer = std::make_unique<QTimer>();
    connectTimer->setSingleShot(true);
    QObject::connect(connectTimer.get(), &QTimer::timeout, reply, [&connectTimedOut, reply] {
        // Set before abort(), which finishes the reply and lets the waiting coroutine go on to
        // read this flag.
        connectTimedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, connectTimer.get(), &QTimer::stop);
    // Arriving headers also prove the connection stands, so either signal ends the connect limit.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, connectTimer.get(), &QTimer::stop);
    connectTimer->start(timeouts.connect);

    co_await reply;
    // Must come before any use of the raw reply pointer, which dangles once the guard is null.
    if (!guard.reply) throw UpdateError(QStringLiteral("The update check was cancelled."));
    connectTimer->stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested ahead of the status, since an aborted reply has none and would be reported with Qt's
    // general cancel text instead.
    if (connectTimedOut) throw UpdateError(QStringLiteral("The update server could not be reached in time."));
    // No status means no HTTP answer came. An answer such as 404 is not an error here: it goes
    // back with its body for the caller to judge.
    if (!status.isValid() || status.toInt() <= 0) throw UpdateError(reply->errorString());
    co_return ManifestAnswer{status.toInt(), reply->readAll()};
}

QCoro::Task<qint64> QtUpdateWire::downloadArchive(QUrl url, QString path, qint64 expectedSize,
                                                  std::function<void(double)> onProgress,
                                                  std::chrono::milliseconds inactivity, QString expectedSha256) {
    // Data goes to a temporary file until commit(), so a throw on the way leaves whatever is at
    // path untouched.
    QSaveFile file(path);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::WriteOnly))
        throw UpdateError(QStringLiteral("The update could not be saved: %1").arg(file.errorString()));

    QNetworkRequest request(url);
    // Each redirect is looked at before it is followed: the archive comes from
    // the host it was offered on, and never over a less safe scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(int(inactivity.count()));
    ReplyGuard guard{network_.get(request)};
    QNetworkReply *reply = guard.reply;

    QString failure; // set when the download is stopped on purpose
    qint64 written = 0;
    // Declared last so that it goes first: no handler outlives the locals it uses.
    QObject handlers;
    // Keeps the first reason: abort() can set off more signals, and a later failure must not hide
    // the cause. The reason is stored before abort(), because finishing the reply resumes the code
    // that reads it.
    auto stop = [&failure, reply](const QString &why) {
        if (failure.isEmpty()) failure = why;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::redirected, &handlers, [&, reply](const QUrl &to) {
        // Compared with the host first asked for, not the previous hop, so a chain of redirects
        // cannot drift away step by step.
        if (to.host().isEmpty() || to.host().compare(url.host(), Qt::CaseInsensitive) != 0) {
            stop(QStringLiteral("The download was sent away from the update server."));
            return;
        }
        // A download that began on plain http may stay there; one that began on https may not drop
        // to it.
        if (url.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https")) {
            stop(QStringLiteral("The download left HTTPS."));
            return;
        }
        // Under the user-verified policy the reply waits for this signal before it follows the
        // redirect.
        emit reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &handlers, [&, reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299) return; // a redirect's own length says nothing
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // Stops before the body is fetched: 900 announced against 1000 expected ends here. Zero
        // means the length is unknown on that side, and the comparison is skipped.
        if (announced > 0 && expectedSize > 0 && announced != expectedSize)
            stop(QStringLiteral("The update's size does not match the release (%1 bytes announced, %2 expected).")
                     .arg(announced)
                     .arg(expectedSize));
    });
    QObject::connect(reply, &QIODevice::readyRead, &handlers, [&, reply] {
        // Once stopped, nothing more is written or hashed.
        if (!failure.isEmpty()) return;
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size()) {
            stop(QStringLiteral("The update could not be saved: %1").arg(file.errorString()));
            return;
        }
        written += chunk.size();
        digest.addData(chunk);
        // Caught while running, so an endless body cannot fill the disk: with 1000 expected,
        // chunks of 600 and 500 make 1100 and stop it.
        if (expectedSize > 0 && written > expectedSize)
            stop(QStringLiteral("The update is larger than the release says (%1 bytes).").arg(expectedSize));
    });
    // The total is the announced length, else the release's size; Qt's own
    // total is not used, since it reports the received count once finished.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &handlers, [&, reply](qint64 received, qint64) {
        if (!failure.isEmpty() || !onProgress) return;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // With 1200 announced, 300 received reports 0.25. With no length announced the expected
        // size serves, and with neither there is no progress call. The cap at 1.0 covers a body
        // that outgrows its total.
        const qint64 total = announced >= 1 ? announced : expectedSize;
        if (total > 0) onProgress(std::min(1.0, double(received) / double(total)));
    });

    co_await reply;
    if (!guard.reply) throw UpdateError(QStringLiteral("The download was cancelled."));
    // Ahead of reply->error(), because a deliberate stop also leaves an abort error there, which
    // says less than the stored reason.
    if (!failure.isEmpty()) throw UpdateError(failure);
    if (reply->error() != QNetworkReply::NoError)
        throw UpdateError(QStringLiteral("The download did not finish: %1").arg(reply->errorString()));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) throw UpdateError(QStringLiteral("The download answered %1.").arg(status));
    // Looks at the address the reply ended on, as a second check beside the redirect handler's.
    if (url.scheme() == QLatin1String("https") && reply->url().scheme() != QLatin1String("https"))
        throw UpdateError(QStringLiteral("The download left HTTPS."));

    // Bytes that no readyRead handler took are still in the reply. They must be written, counted
    // and hashed before the checks below; an empty rest changes nothing.
    const QByteArray rest = reply->readAll();
    if (file.write(rest) != rest.size())
        throw UpdateError(QStringLiteral("The update could not be saved: %1").arg(file.errorString()));
    written += rest.size();
    digest.addData(rest);

    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (written == 0) throw UpdateError(QStringLiteral("The download was empty."));
    // Catches the short file as well, which the running check for too many bytes cannot see.
    if (expectedSize > 0 && written != expectedSize)
        throw UpdateError(
            QStringLiteral("The update has %1 bytes, the release says %2.").arg(written).arg(expectedSize));
    if (announced > 0 && written != announced)
        throw UpdateError(
            QStringLiteral("The update has %1 bytes, the server announced %2.").arg(written).arg(announced));
    // Checked before the commit: a wrong archive never takes the file's place.
    if (!expectedSha256.isEmpty() &&
        QString::fromLatin1(digest.result().toHex()).compare(expectedSha256.trimmed(), Qt::CaseInsensitive) != 0)
        throw UpdateError(QStringLiteral("The update's SHA-256 digest does not match the release."));
    // Moves the finished file to path; until this succeeds the download does not count as done.
    if (!file.commit()) throw UpdateError(QStringLiteral("The update could not be saved: %1").arg(file.errorString()));
    co_return written;
}
