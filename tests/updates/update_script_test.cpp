#include "core/prefs.h"
#include "core/update_script.h"
#include "core/updates.h"
#include "await_failure.h"
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

UpdateScriptPaths windowsPaths() {
    const QString temp = QStringLiteral("C:\\Users\\O'Brien [x]\\AppData\\Local\\Temp");
    UpdateScriptPaths p;
    p.archive = temp + "\\app-2.1.zip";
    p.work = temp + "\\zandrel-update";
    p.backup = temp + "\\zandrel-update-backup";
    p.app = QStringLiteral("D:\\Apps\\Zandrel [beta]\\it's here");
    p.exe = p.app + "\\zandrel.exe";
    p.processId = 5120;
    return p;
}

const char *const kExpectedScript = R"PS($ErrorActionPreference = 'Stop'
try { Wait-Process -Id 5120 -Timeout 60 -ErrorAction SilentlyContinue } catch {}
Start-Sleep -Milliseconds 500
$archive = 'C:\Users\O''Brien [x]\AppData\Local\Temp\app-2.1.zip'
$work = 'C:\Users\O''Brien [x]\AppData\Local\Temp\zandrel-update'
$backup = 'C:\Users\O''Brien [x]\AppData\Local\Temp\zandrel-update-backup'
$app = 'D:\Apps\Zandrel [beta]\it''s here'
$exe = 'D:\Apps\Zandrel [beta]\it''s here\zandrel.exe'
function Copy-Tree([string]$from, [string]$to) {
  [void][System.IO.Directory]::CreateDirectory($to)
  foreach ($file in [System.IO.Directory]::GetFiles($from)) {
    [System.IO.File]::Copy($file, [System.IO.Path]::Combine($to, [System.IO.Path]::GetFileName($file)), $true)
  }
  foreach ($dir in [System.IO.Directory]::GetDirectories($from)) {
    Copy-Tree $dir ([System.IO.Path]::Combine($to, [System.IO.Path]::GetFileName($dir)))
  }
}
$refused = $null
try {
  if (Test-Path -LiteralPath $work) { Remove-Item -LiteralPath $work -Recurse -Force }
  Add-Type -AssemblyName System.IO.Compression.FileSystem
  [System.IO.Compression.ZipFile]::ExtractToDirectory($archive, $work)
  $from = $work
  $inside = @(Get-ChildItem -LiteralPath $from -Force)
  if ($inside.Count -eq 1 -and $inside[0].PSIsContainer) { $from = $inside[0].FullName }
  $running = Get-AuthenticodeSignature -LiteralPath $exe
  if ($running.SignerCertificate) {
    $nextExe = [System.IO.Path]::Combine($from, [System.IO.Path]::GetFileName($exe))
    if (-not (Test-Path -LiteralPath $nextExe)) {
      $refused = 'The update was not installed: it holds no program. The current version stays.'
    } else {
      $next = Get-AuthenticodeSignature -LiteralPath $nextExe
      if ($next.Status -ne 'Valid' -or -not $next.SignerCertificate -or $next.SignerCertificate.Subject -ne $running.SignerCertificate.Subject) {
        $refused = 'The update was not installed: its program does not carry a valid signature of the same publisher (' + $next.Status + '). The current version stays.'
      }
    }
  }
  if (-not $refused) {
    if (Test-Path -LiteralPath $backup) { Remove-Item -LiteralPath $backup -Recurse -Force }
    Copy-Tree $app $backup
    try {
      Copy-Tree $from $app
    } catch {
      Copy-Tree $backup $app
    }
  }
} finally {
  [void][System.Diagnostics.Process]::Start($exe)
  if ($refused) {
    Add-Type -AssemblyName System.Windows.Forms
    [void][System.Windows.Forms.MessageBox]::Show($refused, 'Zandrel')
  }
}
)PS";

TEST(UpdateScript, PathsWithQuotesAndBracketsAreLiterals) {
    const QString script = updateScript(windowsPaths());
    EXPECT_EQ(script.toStdString(), std::string(kExpectedScript));
    EXPECT_FALSE(script.contains(QLatin1Char('\r')));
    EXPECT_FALSE(script.contains(QRegularExpression(QStringLiteral("\\s-Path\\s"))));  // every cmdlet path is literal
}

TEST(UpdateScript, ASignedProgramIsReplacedOnlyByOneOfTheSamePublisher) {
    const QString script = updateScript(windowsPaths());
    const qsizetype check = script.indexOf(QStringLiteral("Get-AuthenticodeSignature -LiteralPath $nextExe"));
    const qsizetype copy = script.indexOf(QStringLiteral("Copy-Tree $from $app"));
    ASSERT_GE(check, 0);
    EXPECT_LT(script.indexOf(QStringLiteral("Get-AuthenticodeSignature -LiteralPath $exe")), check);
    EXPECT_LT(check, script.indexOf(QStringLiteral("if (-not $refused) {")));
    EXPECT_LT(script.indexOf(QStringLiteral("if (-not $refused) {")), copy);
    // The old program starts again and the user is told why nothing changed.
    EXPECT_GT(script.indexOf(QStringLiteral("MessageBox]::Show($refused")), script.indexOf(QStringLiteral("} finally {")));
}

TEST(UpdateScript, EveryPowerShellSingleQuoteIsDoubled) {
    EXPECT_EQ(powerShellQuote(QStringLiteral("plain")), QStringLiteral("'plain'"));
    EXPECT_EQ(powerShellQuote(QStringLiteral("a'b")), QStringLiteral("'a''b'"));
    // PowerShell also ends a single-quoted string at the typographic quotes.
    EXPECT_EQ(powerShellQuote(QString::fromUtf8("x\u2018\u2019\u201A\u201By")),
              QString::fromUtf8("'x\u2018\u2018\u2019\u2019\u201A\u201A\u201B\u201By'"));
    EXPECT_EQ(powerShellQuote(QString::fromUtf8("\u201C\"$(x)`")), QString::fromUtf8("'\u201C\"$(x)`'"));
}

TEST(UpdateScript, StartsWithAByteOrderMarkForWindowsPowerShell) {
    const QByteArray bytes = updateScriptBytes(windowsPaths());
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF$ErrorActionPreference"));
    EXPECT_EQ(bytes.mid(3), QByteArray(kExpectedScript));
}

TEST(UpdateScript, CommandIsWindowsPowerShellHidden) {
    const UpdateCommand c = updateCommand(QStringLiteral("C:\\T\\zandrel-update.ps1"));
    EXPECT_EQ(c.program, QStringLiteral("powershell"));
    EXPECT_EQ(c.arguments, (QStringList{"-NoProfile", "-ExecutionPolicy", "Bypass", "-WindowStyle", "Hidden", "-File",
                                        "C:\\T\\zandrel-update.ps1"}));
}

class FlushCountingPrefs final : public Prefs {
public:
    std::optional<QString> get(const QString &) const override { return std::nullopt; }
    void set(const QString &, const QString &) override {}
    void remove(const QString &) override {}
    void flush() override { ++flushes; }
    int flushes = 0;
};

struct Install : ::testing::Test {
    QTemporaryDir root;
    FakeUpdatePlatform platform;
    FlushCountingPrefs prefs;
    QString temp;

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        temp = root.filePath(QStringLiteral("O'Brien [temp]"));
        ASSERT_TRUE(QDir().mkpath(temp));
        platform.temp = temp;
        platform.app = root.filePath(QStringLiteral("app [1]"));
        platform.exe = platform.app + "/zandrel";
        platform.pid = 777;
    }
};

TEST_F(Install, ReplacingWritesTheScriptStartsItAndEnds) {
    Updates updates(platform, &prefs);
    const QString archive = temp + "/app.zip";
    QFile old(temp + "/zandrel-update.ps1");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older, longer script that must not survive");
    old.close();

    updates.replaceApplication(archive);

    UpdateScriptPaths expected;
    expected.archive = archive;
    expected.work = temp + "/zandrel-update";
    expected.backup = temp + "/zandrel-update-backup";
    expected.app = platform.app;
    expected.exe = platform.exe;
    expected.processId = 777;
    QFile script(temp + "/zandrel-update.ps1");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_EQ(script.readAll(), updateScriptBytes(expected));

    ASSERT_TRUE(platform.started.has_value());
    EXPECT_EQ(platform.started->program, QStringLiteral("powershell"));
    EXPECT_EQ(platform.started->arguments,
              (QStringList{"-NoProfile", "-ExecutionPolicy", "Bypass", "-WindowStyle", "Hidden", "-File",
                           temp + "/zandrel-update.ps1"}));
    EXPECT_EQ(prefs.flushes, 1);
    EXPECT_EQ(platform.exitCode, 0);
}

TEST_F(Install, NoPowerShellMeansAFailureAndTheClientStays) {
    platform.startSucceeds = false;
    Updates updates(platform, &prefs);
    EXPECT_THROW(updates.replaceApplication(temp + "/app.zip"), UpdateError);
    EXPECT_FALSE(platform.exitCode.has_value());
    EXPECT_EQ(prefs.flushes, 0);
}

TEST_F(Install, RefusedBeforeAnyDownload) {
    UpdateSettings settings;
    settings.baseUrl = QStringLiteral("https://updates.example.test/desktop");
    Updates updates(platform, &prefs, settings);
    const auto fails = [&](Release r) { return failureOf(updates.installUpdate(r, {})).has_value(); };
    Release plain{"2.0", "", "app.zip", "http://updates.example.test/app.zip", 10};
    EXPECT_TRUE(fails(plain));  // never over plain HTTP
    // Never from another host than the update server's (nothing is asked there).
    const auto foreign = failureOf(updates.installUpdate(Release{"2.0", "", "app.zip", "https://cdn.example.test/app.zip", 10}, {}));
    ASSERT_TRUE(foreign.has_value());
    EXPECT_TRUE(foreign->contains("another host"));
    EXPECT_TRUE(QDir(temp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    platform.temp = root.filePath(QStringLiteral("gone"));
    EXPECT_TRUE(fails(Release{"2.0", "", "app.zip", "https://updates.example.test/app.zip", 10}));
    EXPECT_FALSE(platform.started.has_value());
    EXPECT_FALSE(platform.exitCode.has_value());
}

} // namespace
