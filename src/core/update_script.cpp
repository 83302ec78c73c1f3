#include "update_script.h"

QString powerShellQuote(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        out += c;
        if (c == QLatin1Char('\'') || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B)) out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString updateScript(const UpdateScriptPaths &p) {
    const QStringList lines{
        QStringLiteral("$ErrorActionPreference = 'Stop'"),
        QStringLiteral("try { Wait-Process -Id %1 -Timeout 60 -ErrorAction SilentlyContinue } catch {}").arg(p.processId),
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
        QStringLiteral("    [System.IO.File]::Copy($file, [System.IO.Path]::Combine($to, [System.IO.Path]::GetFileName($file)), $true)"),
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
        // A signed program is only replaced by one its own publisher signed;
        // an unsigned one (a developer build) skips the check.
        QStringLiteral("  $running = Get-AuthenticodeSignature -LiteralPath $exe"),
        QStringLiteral("  if ($running.SignerCertificate) {"),
        QStringLiteral("    $nextExe = [System.IO.Path]::Combine($from, [System.IO.Path]::GetFileName($exe))"),
        QStringLiteral("    if (-not (Test-Path -LiteralPath $nextExe)) {"),
        QStringLiteral("      $refused = 'The update was not installed: it holds no program. The current version stays.'"),
        QStringLiteral("    } else {"),
        QStringLiteral("      $next = Get-AuthenticodeSignature -LiteralPath $nextExe"),
        QStringLiteral("      if ($next.Status -ne 'Valid' -or -not $next.SignerCertificate -or"
                       " $next.SignerCertificate.Subject -ne $running.SignerCertificate.Subject) {"),
        QStringLiteral("        $refused = 'The update was not installed: its program does not carry a valid signature"
                       " of the same publisher (' + $next.Status + '). The current version stays.'"),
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
    return QByteArrayLiteral("\xEF\xBB\xBF") + updateScript(paths).toUtf8();
}

UpdateCommand updateCommand(const QString &scriptPath) {
    return {QStringLiteral("powershell"),
            {QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
             QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"), QStringLiteral("-File"), scriptPath}};
}
