#pragma once
#include <QString>
#include <QStringList>

// The script that replaces the application's files once the client has ended.
// It runs in Windows PowerShell, so every path goes in as a single-quoted
// literal and is only ever used through literal-path APIs.

struct UpdateScriptPaths {
    QString archive; // the downloaded zip
    QString work; // the folder the zip is unpacked into
    QString backup; // a copy of the application folder, put back when copying fails
    QString app; // the folder that holds the executable
    QString exe; // the executable, started again at the end
    qint64 processId = 0; // the client's process, awaited before anything is touched
};

inline constexpr auto kUpdateScriptName = "zandrel-update.ps1";
inline constexpr auto kUpdateWorkName = "zandrel-update";
inline constexpr auto kUpdateBackupName = "zandrel-update-backup";
inline constexpr auto kFallbackArchiveName = "zandrel-update.zip";

// A PowerShell single-quoted literal: every quote character PowerShell accepts
// as a single quote (' and U+2018 to U+201B) is doubled.
QString powerShellQuote(const QString &text);

// The script's text: lines ended by a line feed, no carriage returns.
QString updateScript(const UpdateScriptPaths &paths);

// The bytes written to disk: UTF-8 with a byte-order mark, since Windows
// PowerShell reads a script without one in the ANSI code page and would
// garble any path outside ASCII.
QByteArray updateScriptBytes(const UpdateScriptPaths &paths);

struct UpdateCommand {
    QString program;
    QStringList arguments;
};

// Windows PowerShell inside the system folder (System32): never a program of
// that name found first on the search path.
QString powerShellPath(const QString &systemFolder);

// How the script is started: Windows PowerShell, hidden, without profile.
UpdateCommand updateCommand(const QString &scriptPath, const QString &systemFolder);
