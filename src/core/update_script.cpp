/*
 * Turns a set of paths into a PowerShell script and builds the command line that runs it. Quoted
 * paths become variables at the top of the script, and the steps below refer to those variables.
 * The caller writes updateScriptBytes to disk first and then starts what updateCommand returns;
 * nothing here touches a file or a process itself. Once running, the script waits for the client,
 * unpacks, checks signatures, makes a backup, copies, and starts the program again.
 */
#include "update_script.h"

// Doubling quotes is the only escaping needed, since PowerShell expands neither $ nor a backtick
// inside single quotes. The text it's becomes 'it''s', and an empty text becomes ''.
QString powerShellQuote(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        out += c;
        // The same character is repeated, so U+2019 becomes two U+2019, which PowerShell reads
        // back as one.
        if (c == QLatin1Char('\'') || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B)) out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

// The order of steps matters. The wait comes first because Windows keeps the files of a running
// program locked; it gives up after 60 seconds and goes on. Signatures are checked before the
// backup and the copy, so a refusal leaves the application folder untouched. The finally block
// starts the program after a refusal or an error too, and shows the refusal only after that.
QString updateScript(const UpdateScriptPaths &p) {
    // Only the process id goes in through arg(); paths are concatenated, so a %1 inside a folder
    // name stays as it is. An archive whose sole top entry is a folder is read from inside that
    // folder.
    const QStringList lines{
        QStringLiteral("$ErrorActionPreference = 'Stop'"),
        QStringLiteral("try { Wait-Process -Id %1 -Timeout 60 -ErrorAction SilentlyContinue } catch {}")
            .arg(p.processId),
        QStringLiteral("Start-Sleep -Milliseconds 500"),
        QStringLiteral("$archive = ") + powerShellQuote(p.archive),
        QStringLiteral("$work = ") + powerShellQuote(p.work),
        QStringLiteral("$backup = ") + powerShellQuote(p.backup),
        QStringLiteral("$app = ") + powerShellQuote(p.app),
        QStringLiteral("$exe = ") + powerShellQuote(p.exe),
        // Copy-Item has no literal form of -Destination, so files are copied
        // through .NET, which never reads "[" or "*" as a pattern.
        QStringLiteral("function Copy-Tree([string]$from, [string]$to) {"),
        QStringLiteral("  [void][System.IO.Directory]::CreateDirectory($to)"),
        QStringLiteral("  foreach ($file in [System.IO.Directory]::GetFiles($from)) {"),
        QStringLiteral("    [System.IO.File]::Copy($file, [System.IO.Path]::Combine($to, "
                       "[System.IO.Path]::GetFileName($file)), $true)"),
        QStringLiteral("  }"),
        QStringLiteral("  foreach ($dir in [System.IO.Directory]::GetDirectories($from)) {"),
        QStringLiteral("    Copy-Tree $dir ([System.IO.Path]::Combine($to, [System.IO.Path]::GetFileName($dir)))"),
        QStringLiteral("  }"),
        QStringLiteral("}"),
        QStringLiteral("$refused = $null"),
        QStringLiteral("try {"),
        QStringLiteral("  if (Test-Path -LiteralPath $work) { Remove-Item -LiteralPath $work -Recurse -Force }"),
        QStringLiteral("  Add-Type -AssemblyName System.IO.Compression.FileSystem"),
        QStringLiteral("  [System.IO.Compression.ZipFile]::ExtractToDirectory($archive, $work)"),
        QStringLiteral("  $from = $work"),
        QStringLiteral("  $inside = @(Get-ChildItem -LiteralPath $from -Force)"),
        QStringLiteral("  if ($inside.Count -eq 1 -and $inside[0].PSIsContainer) { $from = $inside[0].FullName }"),
        // Only a signed program updates itself, and only to files its own
        // publisher signed: every program and library of the archive carries a
        // valid signature by the running program's certificate (its thumbprint,
        // not its subject's text, which anyone's certificate can repeat).
        QStringLiteral("  $running = Get-AuthenticodeSignature -LiteralPath $exe"),
        QStringLiteral("  if ($running.Status -ne 'Valid' -or -not $running.SignerCertificate) {"),
        QStringLiteral("    $refused = 'The update was not installed: this copy of Zandrel is not signed, so the update"
                       " cannot be checked. Install the new version by hand.'"),
        QStringLiteral("  } elseif (-not (Test-Path -LiteralPath ([System.IO.Path]::Combine($from,"
                       " [System.IO.Path]::GetFileName($exe))))) {"),
        QStringLiteral(
            "    $refused = 'The update was not installed: it holds no program. The current version stays.'"),
        QStringLiteral("  } else {"),
        QStringLiteral("    $publisher = $running.SignerCertificate.Thumbprint"),
        QStringLiteral("    foreach ($part in @(Get-ChildItem -LiteralPath $from -Recurse -Force -File)) {"),
        QStringLiteral("      if ($part.Extension -ne '.exe' -and $part.Extension -ne '.dll') { continue }"),
        QStringLiteral("      $next = Get-AuthenticodeSignature -LiteralPath $part.FullName"),
        QStringLiteral("      if ($next.Status -ne 'Valid' -or -not $next.SignerCertificate -or"
                       " $next.SignerCertificate.Thumbprint -ne $publisher) {"),
        QStringLiteral(
            "        $refused = 'The update was not installed: ' + $part.Name + ' does not carry a valid signature"
            " of the same publisher (' + $next.Status + '). The current version stays.'"),
        QStringLiteral("        break"),
        QStringLiteral("      }"),
        QStringLiteral("    }"),
        QStringLiteral("  }"),
        QStringLiteral("  if (-not $refused) {"),
        QStringLiteral("    if (Test-Path -LiteralPath $backup) { Remove-Item -LiteralPath $backup -Recurse -Force }"),
        QStringLiteral("    Copy-Tree $app $backup"),
        QStringLiteral("    try {"),
        QStringLiteral("      Copy-Tree $from $app"),
        QStringLiteral("    } catch {"),
        QStringLiteral("      Copy-Tree $backup $app"),
        QStringLiteral("    }"),
        QStringLiteral("  }"),
        QStringLiteral("} finally {"),
        QStringLiteral("  [void][System.Diagnostics.Process]::Start($exe)"),
        QStringLiteral("  if ($refused) {"),
        QStringLiteral("    Add-Type -AssemblyName System.Windows.Forms"),
        QStringLiteral("    [void][System.Windows.Forms.MessageBox]::Show($refused, 'Zandrel')"),
        QStringLiteral("  }"),
        QStringLiteral("}"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray updateScriptBytes(const UpdateScriptPaths &paths) {
    // The mark is prepended as raw bytes because toUtf8() does not write one.
    return QByteArrayLiteral("\xEF\xBB\xBF") + updateScript(paths).toUtf8();
}

QString powerShellPath(const QString &systemFolder) {
    QString folder = systemFolder;
    while (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder + QStringLiteral("\\WindowsPowerShell\\v1.0\\powershell.exe");
}

UpdateCommand updateCommand(const QString &scriptPath, const QString &systemFolder) {
    // -File has to be the last option, since PowerShell takes whatever follows it as the script
    // and the script's own arguments. Bypass applies to this one process and lets the script run
    // where the default policy refuses script files.
    return {powerShellPath(systemFolder),
            {QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
             QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"), QStringLiteral("-File"), scriptPath}};
}
