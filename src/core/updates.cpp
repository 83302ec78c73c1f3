/*
 * Finds out whether the update server offers a newer release, downloads it and hands over to the
 * update script. checkForUpdate fetches the manifest and readManifest turns it into a Release,
 * into nothing when there is no update to offer, or into an UpdateError. installUpdate checks the
 * Release's address again, downloads the archive into the temporary folder and calls
 * replaceApplication, which writes and starts the script before it asks the process to exit. Both
 * coroutines may outlive their object, so they test a QPointer after each wait before they use a
 * member.
 */
#include "updates.h"
#include "network_module.h"
#include "prefs.h"
#include "update_script.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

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
        // Below 2^53 a whole double converts to qint64 exactly, and this keeps large ones out of
        // exponent form. A version written as the number 1.10 still arrives as 1.1, because a JSON
        // number keeps no trailing zero.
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
    // With no separator both searches give -1, so mid(0) returns the whole text; a trailing
    // separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

// The result has at least one part, as an empty text gives [0]. For v1.2.3-beta+5 it is [1, 2, 3,
// 0, 5].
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
        // Words, empty pieces and numbers too large for qint64 all leave ok false and count as 0.
        parts.append(ok ? n : 0);
    }
    return parts;
}

// The first differing part decides, compared as numbers: 1.10 is newer than 1.9. Missing parts
// count as 0, so 1.2 equals 1.2.0, and so does 1.2.0-beta; equal versions are not newer.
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
    // Strict mode makes a malformed address invalid instead of letting QUrl correct it.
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
    // Also true for an empty name. The names "." and ".." would mean a folder, not a file.
    const bool onlyDots = std::all_of(name.begin(), name.end(), [](QChar c) { return c == u'.'; });
    // The script and its folders lie beside the archive: never take their names.
    const bool taken = name.compare(QLatin1String(kUpdateScriptName), Qt::CaseInsensitive) == 0 ||
                       name.compare(QLatin1String(kUpdateWorkName), Qt::CaseInsensitive) == 0 ||
                       name.compare(QLatin1String(kUpdateBackupName), Qt::CaseInsensitive) == 0;
    if (name.isEmpty() || onlyDots || taken) return QString::fromLatin1(kFallbackArchiveName);
    return name;
}

// Compares hosts only; callers test the scheme themselves.
bool onUpdateHost(const QString &url, const QString &baseUrl) {
    const QUrl address(url, QUrl::StrictMode);
    const QUrl base(trimmedBase(baseUrl), QUrl::StrictMode);
    return address.isValid() && base.isValid() && !address.host().isEmpty() &&
           address.host().compare(base.host(), Qt::CaseInsensitive) == 0;
}

// Returns none when there is nothing to offer and throws when the answer is unusable. Version and
// address are judged before size and digest, so a malformed size in a manifest that is not newer
// raises no error.
std::optional<Release> readManifest(int status, const QByteArray &body, const QString &baseUrl,
                                    const QString &installed) {
    if (status == 404) return std::nullopt;
    if (status >= 500) throw UpdateError(QStringLiteral("The update server failed with status %1.").arg(status));
    // A redirect such as 302 ends here as well, since fetchManifest does not follow it.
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

    // Zero stands for an unknown size: downloadArchive compares the byte count only with a size
    // above 0.
    qint64 size = 0;
    const QJsonValue sizeValue = manifest.value(QLatin1String("size"));
    if (sizeValue.isDouble()) {
        const double d = std::trunc(sizeValue.toDouble());
        // Converting a double outside the range of qint64 is undefined, so values are clamped
        // slightly before its limits of about 9.22e18.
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
        // Trimmed before matching, because $ would also accept a line feed at the end. toString()
        // gives an empty text for other types.
        sha256 = digestValue.toString().trimmed();
        if (!digestValue.isString() || !hex.match(sha256).hasMatch())
            throw UpdateError(QStringLiteral("The release manifest's sha256 is not a SHA-256 digest."));
        sha256 = sha256.toLower();
    }

    Release release;
    release.version = withoutLeadingV(version);
    release.notes = textOf(manifest.value(QLatin1String("notes"))).trimmed();
    release.fileName = archiveFileName(file);
    // The whole name is encoded, slashes included, so it stays one path segment: "a/b c.zip" is
    // requested as a%2Fb%20c.zip, while fileName becomes b_c.zip.
    release.url = fullAddress
                      ? file
                      : trimmedBase(baseUrl) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(file));
    release.size = size;
    release.sha256 = sha256;
    return release;
}

// The time makes each request's address different, so a cache does not answer with an earlier
// manifest.
QUrl manifestUrl(const QString &baseUrl, qint64 msecsSinceEpoch) {
    QUrl url(trimmedBase(baseUrl) + QStringLiteral("/latest.json"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("t"), QString::number(msecsSinceEpoch));
    url.setQuery(query);
    return url;
}

bool underTestRunner(const QProcessEnvironment &environment) {
    // The variable's presence is enough; its value does not matter, even when empty.
    return environment.contains(QLatin1String(kTestRunnerMarker));
}

bool updatesSupported(const UpdatePlatform &platform) {
    return platform.isWindows() && !underTestRunner(platform.environment());
}

QString appVersionProvider() {
    static const QString version = appVersion();
    return version;
}

// The platform is held by reference and must outlive this object; prefs may be null.
Updates::Updates(UpdatePlatform &platform, Prefs *prefs, UpdateSettings settings, QObject *parent)
    : QObject(parent), platform_(platform), prefs_(prefs), settings_(std::move(settings)) {}

UpdateWire &Updates::wire() {
    // Created at the first transfer and then kept, so constructing Updates does not yet ask the
    // network module for anything.
    if (!wire_) wire_ = networkModule().newUpdateWire();
    return *wire_;
}

bool Updates::beginStartCheck() {
    if (startCheckBegun_) return false;
    // Set before the check runs, so a start check that fails is not begun a second time by this
    // object.
    startCheckBegun_ = true;
    return true;
}

QCoro::Task<std::optional<Release>> Updates::checkForUpdate() {
    // A local copy, so the address that is fetched and the one the manifest is judged against stay
    // the same across the wait.
    const QString base = settings_.baseUrl;
    if (!updateBaseIsSecure(base)) co_return std::nullopt;
    const QUrl url = manifestUrl(base, QDateTime::currentMSecsSinceEpoch());

    QPointer<Updates> self(this);
    // GCC 12 mishandles temporaries inside a co_await expression: the task is made first.
    auto fetch = wire().fetchManifest(url, settings_.timeouts);
    const ManifestAnswer answer = co_await std::move(fetch);
    if (!self) throw UpdateError(QStringLiteral("The update check was cancelled."));
    co_return readManifest(answer.status, answer.body, base, settings_.installedVersion);
}

// The parameters are taken by value because the coroutine keeps using them after the caller's own
// objects may be gone. All refusals come before the download starts.
QCoro::Task<void> Updates::installUpdate(Release release, std::function<void(double)> onProgress) {
    const QString temp = platform_.tempFolder();
    if (temp.isEmpty() || !QFileInfo(temp).isDir())
        throw UpdateError(QStringLiteral("The temporary folder cannot be found."));
    const QUrl url(release.url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        throw UpdateError(QStringLiteral("The update is offered without HTTPS."));
    if (!onUpdateHost(release.url, settings_.baseUrl))
        throw UpdateError(QStringLiteral("The update is offered from another host than the update server."));
    // The script would refuse an unsigned copy as well; asking here spares the download and the
    // restart.
    if (!platform_.executableSigned()) throw UpdateRefused(QString::fromLatin1(kUnsignedUpdateRefusal));

    // Cleaning an already cleaned name changes nothing, and a Release built elsewhere still gets a
    // plain name directly inside the temporary folder.
    const QString archive = QDir::toNativeSeparators(QDir(temp).filePath(archiveFileName(release.fileName)));
    QPointer<Updates> self(this);
    auto download = wire().downloadArchive(url, archive, release.size, std::move(onProgress),
                                           settings_.timeouts.downloadInactivity, release.sha256);
    co_await std::move(download);
    // replaceApplication uses members, so it must not be reached once the object is gone.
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
    // Tested before the script is written, since powerShellPath needs a real folder to build on.
    if (system.isEmpty()) throw UpdateError(QStringLiteral("The system folder cannot be found."));

    // QSaveFile puts the script in place only at commit(), so a failed write leaves no
    // half-written script under that name.
    QSaveFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly) || script.write(updateScriptBytes(paths)) < 0 || !script.commit())
        throw UpdateError(QStringLiteral("The update script could not be written: %1").arg(script.errorString()));

    const UpdateCommand command = updateCommand(scriptPath, system);
    // The script starts while this process still runs and waits for its id. If the start fails,
    // the client simply keeps running with its files unchanged.
    if (!platform_.startDetached(command.program, command.arguments))
        throw UpdateError(QStringLiteral("PowerShell could not be started."));
    // Preferences are written out before the exit is requested, which happens only once the script
    // is running.
    if (prefs_) prefs_->flush();
    platform_.exitProcess(0);
}
