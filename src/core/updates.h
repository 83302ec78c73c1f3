#pragma once
#include "update_platform.h"
#include "update_wire.h"
#include "version.h"
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Prefs;

// An update the client will not install, with the reason for the user: the
// update dialog shows this message rather than its own.
class UpdateRefused : public UpdateError {
public:
    using UpdateError::UpdateError;
};

// Why an unsigned program (a developer build) does not update itself.
inline constexpr auto kUnsignedUpdateRefusal =
    "This copy is not signed, so it cannot check an update. Install the new version by hand.";

// A newer release offered by the update server.
struct Release {
    QString version; // without a leading "v"
    QString notes; // lines separated by line feeds
    QString fileName; // a safe file name for the archive in the temporary folder
    QString url; // always an https address once the release is offered
    qint64 size = 0; // bytes; 0 when the manifest gives none
    QString sha256; // the archive's digest in lower-case hex; empty when the manifest gives none
    bool operator==(const Release &) const = default;
};

// The numeric parts of a version text; a part that is not a number counts 0.
QList<qint64> versionParts(const QString &version);
// Whether candidate is a higher version than installed (missing parts count 0).
bool isNewer(const QString &candidate, const QString &installed);

// The update server is only used over HTTPS.
bool updateBaseIsSecure(const QString &baseUrl);

// The archive's name in the temporary folder, from the manifest's `file`:
// the last path part, without query or fragment for a full address, reduced to
// letters, digits, ".", "-" and "_"; unusable names become zandrel-update.zip.
QString archiveFileName(const QString &file);

// Whether a release address is on the update server's host (any port): a full
// `file` address elsewhere is never downloaded.
bool onUpdateHost(const QString &url, const QString &baseUrl);

// Reads the answer to the manifest request. Returns the release when it is
// newer than installed, none when there is no (usable) release, and throws
// UpdateError when the answer is a failure. A full `file` address must be on
// the base's host; an optional `sha256` must be 64 hex digits.
std::optional<Release> readManifest(int status, const QByteArray &body, const QString &baseUrl,
                                    const QString &installed);

// The manifest's address: "latest.json" under the base, with `t` (milliseconds
// since 1970) so that no cache in between answers with an old manifest.
QUrl manifestUrl(const QString &baseUrl, qint64 msecsSinceEpoch);

// The environment variable that marks a run under the automated test runner.
inline constexpr auto kTestRunnerMarker = "ZANDREL_UNDER_TEST";
bool underTestRunner(const QProcessEnvironment &environment);
// Self-update works only in the Windows app, and never under the test runner.
bool updatesSupported(const UpdatePlatform &platform);

// The installed version text; the same for the whole run.
QString appVersionProvider();

struct UpdateSettings {
    QString baseUrl = QStringLiteral(ZANDREL_UPDATE_URL);
    QString installedVersion = appVersionProvider();
    UpdateTimeouts timeouts;
};

// The self-update service: one per run, owned by the container.
class Updates : public QObject {
    Q_OBJECT
public:
    Updates(UpdatePlatform &platform, Prefs *prefs, UpdateSettings settings = {}, QObject *parent = nullptr);
    ~Updates() override = default;

    bool supported() const { return updatesSupported(platform_); }
    QString currentVersion() const { return settings_.installedVersion; }

    // A release newer than the running application, or none. Throws UpdateError.
    // Virtual so that UI tests can stand in for the update server.
    virtual QCoro::Task<std::optional<Release>> checkForUpdate();

    // Downloads release into the temporary folder and hands over to the update
    // script; on success the process ends. Throws UpdateError; UpdateRefused,
    // before anything is downloaded, when the running program is not signed
    // (the script installs only files its publisher signed).
    virtual QCoro::Task<void> installUpdate(Release release, std::function<void(double)> onProgress);

    // Writes the update script next to archive, starts it detached, flushes
    // the preferences and ends the process. Throws UpdateError.
    void replaceApplication(const QString &archive);

    // The look at start happens once per run: true only for the first caller.
    bool beginStartCheck();

private:
    UpdatePlatform &platform_;
    Prefs *prefs_;
    UpdateSettings settings_;
    // Made at the first transfer: the network stack is loaded only then.
    UpdateWire &wire();
    std::unique_ptr<UpdateWire> wire_;
    bool startCheckBegun_ = false;
};
