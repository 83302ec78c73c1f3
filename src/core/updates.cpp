#include "updates.h"
#include "prefs.h"
#include "update_script.h"
#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

UpdateError::UpdateError(QString msg) : message(std::move(msg)), what_(message.toUtf8()) {}

namespace {

QString withoutLeadingV(QString text) {
    if (text.startsWith(QLatin1Char('v')) || text.startsWith(QLatin1Char('V'))) text.remove(0, 1);
    return text;
}

// The text form of a manifest value: a number gives its decimal text, a
// missing value or null the empty text.
QString textOf(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default: return {};
    }
}

QString trimmedBase(const QString &baseUrl) {
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

QString lastPart(const QString &path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// Deletes a reply later however the coroutine ends; the manager may have
// deleted it already when it was destroyed first.
struct ReplyGuard {
    QPointer<QNetworkReply> reply;
    ~ReplyGuard() {
        if (reply) reply->deleteLater();
    }
};

} // namespace

QList<qint64> versionParts(const QString &version) {
    const QString text = withoutLeadingV(version.trimmed());
    QList<qint64> parts;
    static const QRegularExpression separators(QStringLiteral("[.+-]"));
    for (const QString &piece : text.split(separators)) {
        const QString digits = piece.trimmed();
        bool ok = false;
        qint64 n = 0;
        // Only plain decimal digits: toLongLong would also accept a sign.
        if (!digits.isEmpty() &&
            std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            n = digits.toLongLong(&ok);
        parts.append(ok ? n : 0);
    }
    return parts;
}

bool isNewer(const QString &candidate, const QString &installed) {
    const QList<qint64> a = versionParts(candidate);
    const QList<qint64> b = versionParts(installed);
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < a.size() ? a[i] : 0;
        const qint64 y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

bool updateBaseIsSecure(const QString &baseUrl) {
    const QUrl url(trimmedBase(baseUrl), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QString archiveFileName(const QString &file) {
    QString name;
    if (file.startsWith(QLatin1String("http"))) {
        name = lastPart(QUrl(file).path(QUrl::FullyDecoded));
    } else {
        name = lastPart(file);
    }
    for (QChar &c : name) {
        const bool keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u'.' || c == u'-' || c == u'_';
        if (!keep) c = u'_';
    }
    const bool onlyDots = std::all_of(name.begin(), name.end(), [](QChar c) { return c == u'.'; });
    // The script and its folders lie beside the archive: never take their names.
    const bool taken = name.compare(QLatin1String(kUpdateScriptName), Qt::CaseInsensitive) == 0 ||
                       name.compare(QLatin1String(kUpdateWorkName), Qt::CaseInsensitive) == 0 ||
                       name.compare(QLatin1String(kUpdateBackupName), Qt::CaseInsensitive) == 0;
    if (name.isEmpty() || onlyDots || taken) return QString::fromLatin1(kFallbackArchiveName);
    return name;
}

bool onUpdateHost(const QString &url, const QString &baseUrl) {
    const QUrl address(url, QUrl::StrictMode);
    const QUrl base(trimmedBase(baseUrl), QUrl::StrictMode);
    return address.isValid() && base.isValid() && !address.host().isEmpty() &&
           address.host().compare(base.host(), Qt::CaseInsensitive) == 0;
}

std::optional<Release> readManifest(int status, const QByteArray &body, const QString &baseUrl,
                                    const QString &installed) {
    if (status == 404) return std::nullopt;
    if (status >= 500) throw UpdateError(QStringLiteral("The update server failed with status %1.").arg(status));
    if (status != 200 || body.isEmpty())
        throw UpdateError(QStringLiteral("The update address answered %1").arg(status));

    // Only one byte-order mark, and only at the start (QString::fromUtf8 would
    // drop one by itself, so the bytes are cut instead).
    QByteArray json = body;
    if (json.startsWith("\xEF\xBB\xBF")) json.remove(0, 3);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw UpdateError(QStringLiteral("The release manifest is not a JSON object."));
    const QJsonObject manifest = doc.object();

    const QString version = textOf(manifest.value(QLatin1String("version"))).trimmed();
    const QString file = textOf(manifest.value(QLatin1String("file"))).trimmed();
    if (version.isEmpty() || file.isEmpty()) return std::nullopt;
    const bool fullAddress = file.startsWith(QLatin1String("http"));
    if (fullAddress && (!file.startsWith(QLatin1String("https://")) || !onUpdateHost(file, baseUrl)))
        return std::nullopt;
    if (!updateBaseIsSecure(baseUrl)) return std::nullopt;
    if (!isNewer(version, installed)) return std::nullopt;

    qint64 size = 0;
    const QJsonValue sizeValue = manifest.value(QLatin1String("size"));
    if (sizeValue.isDouble()) {
        const double d = std::trunc(sizeValue.toDouble());
        size = d >= 9.2e18    ? std::numeric_limits<qint64>::max()
               : d <= -9.2e18 ? std::numeric_limits<qint64>::min()
                              : qint64(d);
    } else if (!sizeValue.isUndefined() && !sizeValue.isNull()) {
        throw UpdateError(QStringLiteral("The release manifest's size is not a number."));
    }

    QString sha256;
    const QJsonValue digestValue = manifest.value(QLatin1String("sha256"));
    if (!digestValue.isUndefined() && !digestValue.isNull()) {
        static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
        sha256 = digestValue.toString().trimmed();
        if (!digestValue.isString() || !hex.match(sha256).hasMatch())
            throw UpdateError(QStringLiteral("The release manifest's sha256 is not a SHA-256 digest."));
        sha256 = sha256.toLower();
    }

    Release release;
    release.version = withoutLeadingV(version);
    release.notes = textOf(manifest.value(QLatin1String("notes"))).trimmed();
    release.fileName = archiveFileName(file);
    release.url = fullAddress
                      ? file
                      : trimmedBase(baseUrl) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(file));
    release.size = size;
    release.sha256 = sha256;
    return release;
}

QUrl manifestUrl(const QString &baseUrl, qint64 msecsSinceEpoch) {
    QUrl url(trimmedBase(baseUrl) + QStringLiteral("/latest.json"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("t"), QString::number(msecsSinceEpoch));
    url.setQuery(query);
    return url;
}

bool underTestRunner(const QProcessEnvironment &environment) {
    return environment.contains(QLatin1String(kTestRunnerMarker));
}

bool updatesSupported(const UpdatePlatform &platform) {
    return platform.isWindows() && !underTestRunner(platform.environment());
}

QString appVersionProvider() {
    static const QString version = appVersion();
    return version;
}

QCoro::Task<ManifestAnswer> fetchManifest(QNetworkAccessManager &network, QUrl url, UpdateTimeouts timeouts) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(int(timeouts.receive.count()));
    ReplyGuard guard{network.get(request)};
    QNetworkReply *reply = guard.reply;

    // Qt has one transfer time-out; the connect limit ends when the request
    // has gone out.
    bool connectTimedOut = false;
    auto connectTimer = std::make_unique<QTimer>();
    connectTimer->setSingleShot(true);
    QObject::connect(connectTimer.get(), &QTimer::timeout, reply, [&connectTimedOut, reply] {
        connectTimedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, connectTimer.get(), &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, connectTimer.get(), &QTimer::stop);
    connectTimer->start(timeouts.connect);

    co_await reply;
    if (!guard.reply) throw UpdateError(QStringLiteral("The update check was cancelled."));
    connectTimer->stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (connectTimedOut) throw UpdateError(QStringLiteral("The update server could not be reached in time."));
    if (!status.isValid() || status.toInt() <= 0) throw UpdateError(reply->errorString());
    co_return ManifestAnswer{status.toInt(), reply->readAll()};
}

QCoro::Task<qint64> downloadArchive(QNetworkAccessManager &network, QUrl url, QString path, qint64 expectedSize,
                                    std::function<void(double)> onProgress, std::chrono::milliseconds inactivity,
                                    QString expectedSha256) {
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
    ReplyGuard guard{network.get(request)};
    QNetworkReply *reply = guard.reply;

    QString failure; // set when the download is stopped on purpose
    qint64 written = 0;
    // Declared last so that it goes first: no handler outlives the locals it uses.
    QObject handlers;
    auto stop = [&failure, reply](const QString &why) {
        if (failure.isEmpty()) failure = why;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::redirected, &handlers, [&, reply](const QUrl &to) {
        if (to.host().isEmpty() || to.host().compare(url.host(), Qt::CaseInsensitive) != 0) {
            stop(QStringLiteral("The download was sent away from the update server."));
            return;
        }
        if (url.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https")) {
            stop(QStringLiteral("The download left HTTPS."));
            return;
        }
        emit reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &handlers, [&, reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299) return; // a redirect's own length says nothing
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > 0 && expectedSize > 0 && announced != expectedSize)
            stop(QStringLiteral("The update's size does not match the release (%1 bytes announced, %2 expected).")
                     .arg(announced)
                     .arg(expectedSize));
    });
    QObject::connect(reply, &QIODevice::readyRead, &handlers, [&, reply] {
        if (!failure.isEmpty()) return;
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size()) {
            stop(QStringLiteral("The update could not be saved: %1").arg(file.errorString()));
            return;
        }
        written += chunk.size();
        digest.addData(chunk);
        if (expectedSize > 0 && written > expectedSize)
            stop(QStringLiteral("The update is larger than the release says (%1 bytes).").arg(expectedSize));
    });
    // The total is the announced length, else the release's size; Qt's own
    // total is not used, since it reports the received count once finished.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &handlers, [&, reply](qint64 received, qint64) {
        if (!failure.isEmpty() || !onProgress) return;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        const qint64 total = announced >= 1 ? announced : expectedSize;
        if (total > 0) onProgress(std::min(1.0, double(received) / double(total)));
    });

    co_await reply;
    if (!guard.reply) throw UpdateError(QStringLiteral("The download was cancelled."));
    if (!failure.isEmpty()) throw UpdateError(failure);
    if (reply->error() != QNetworkReply::NoError)
        throw UpdateError(QStringLiteral("The download did not finish: %1").arg(reply->errorString()));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) throw UpdateError(QStringLiteral("The download answered %1.").arg(status));
    if (url.scheme() == QLatin1String("https") && reply->url().scheme() != QLatin1String("https"))
        throw UpdateError(QStringLiteral("The download left HTTPS."));

    const QByteArray rest = reply->readAll();
    if (file.write(rest) != rest.size())
        throw UpdateError(QStringLiteral("The update could not be saved: %1").arg(file.errorString()));
    written += rest.size();
    digest.addData(rest);

    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (written == 0) throw UpdateError(QStringLiteral("The download was empty."));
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
    if (!file.commit()) throw UpdateError(QStringLiteral("The update could not be saved: %1").arg(file.errorString()));
    co_return written;
}

Updates::Updates(UpdatePlatform &platform, Prefs *prefs, UpdateSettings settings, QObject *parent)
    : QObject(parent), platform_(platform), prefs_(prefs), settings_(std::move(settings)),
      network_(new QNetworkAccessManager(this)) {}

bool Updates::beginStartCheck() {
    if (startCheckBegun_) return false;
    startCheckBegun_ = true;
    return true;
}

QCoro::Task<std::optional<Release>> Updates::checkForUpdate() {
    const QString base = settings_.baseUrl;
    if (!updateBaseIsSecure(base)) co_return std::nullopt;
    const QUrl url = manifestUrl(base, QDateTime::currentMSecsSinceEpoch());

    QPointer<Updates> self(this);
    // GCC 12 mishandles temporaries inside a co_await expression: the task is made first.
    auto fetch = fetchManifest(*network_, url, settings_.timeouts);
    const ManifestAnswer answer = co_await std::move(fetch);
    if (!self) throw UpdateError(QStringLiteral("The update check was cancelled."));
    co_return readManifest(answer.status, answer.body, base, settings_.installedVersion);
}

QCoro::Task<void> Updates::installUpdate(Release release, std::function<void(double)> onProgress) {
    const QString temp = platform_.tempFolder();
    if (temp.isEmpty() || !QFileInfo(temp).isDir())
        throw UpdateError(QStringLiteral("The temporary folder cannot be found."));
    const QUrl url(release.url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        throw UpdateError(QStringLiteral("The update is offered without HTTPS."));
    if (!onUpdateHost(release.url, settings_.baseUrl))
        throw UpdateError(QStringLiteral("The update is offered from another host than the update server."));
    if (!platform_.executableSigned()) throw UpdateRefused(QString::fromLatin1(kUnsignedUpdateRefusal));

    const QString archive = QDir::toNativeSeparators(QDir(temp).filePath(archiveFileName(release.fileName)));
    QPointer<Updates> self(this);
    auto download = downloadArchive(*network_, url, archive, release.size, std::move(onProgress),
                                    settings_.timeouts.downloadInactivity, release.sha256);
    co_await std::move(download);
    if (!self) throw UpdateError(QStringLiteral("The update was cancelled."));
    replaceApplication(archive);
}

void Updates::replaceApplication(const QString &archive) {
    const QString folder = QFileInfo(archive).absolutePath();
    const auto inFolder = [&](const char *name) {
        return QDir::toNativeSeparators(QDir(folder).filePath(QString::fromLatin1(name)));
    };
    UpdateScriptPaths paths;
    paths.archive = QDir::toNativeSeparators(archive);
    paths.work = inFolder(kUpdateWorkName);
    paths.backup = inFolder(kUpdateBackupName);
    paths.app = QDir::toNativeSeparators(platform_.appFolder());
    paths.exe = QDir::toNativeSeparators(platform_.executablePath());
    paths.processId = platform_.processId();
    const QString scriptPath = inFolder(kUpdateScriptName);
    const QString system = platform_.systemFolder();
    if (system.isEmpty()) throw UpdateError(QStringLiteral("The system folder cannot be found."));

    QSaveFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly) || script.write(updateScriptBytes(paths)) < 0 || !script.commit())
        throw UpdateError(QStringLiteral("The update script could not be written: %1").arg(script.errorString()));

    const UpdateCommand command = updateCommand(scriptPath, system);
    if (!platform_.startDetached(command.program, command.arguments))
        throw UpdateError(QStringLiteral("PowerShell could not be started."));
    if (prefs_) prefs_->flush();
    platform_.exitProcess(0);
}
