/*
 * Covers the step that replaces the installed program: the PowerShell script, its quoting and
 * encoding, the command that starts it, and what the Updates class does around them. The script is
 * compared as text and never run here. The install tests use a fake platform over a temporary
 * folder, then look at the files left there, the command started, the flush count and the exit
 * code. The last test builds small program headers by hand to check how a signature's presence is
 * found.
 */
#include "core/prefs.h"
#include "core/update_script.h"
#include "core/updates.h"
#include "await_failure.h"
#include <QBuffer>
#include <QRegularExpression>
#include <QtEndian>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The folders hold an apostrophe, which would end a single-quoted string, and square brackets,
// which PowerShell reads as wildcards unless a path is given as literal.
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

// The whole expected script, so a change to the generator needs the same change here. It waits up
// to 60 seconds for the old process, unpacks into the work folder, steps into a lone top folder
// and checks the signatures. Only then does it copy the program to the backup and the new files
// over the program; if that second copy fails, the backup is copied back. Copy-Tree overwrites but
// deletes nothing, so files that only the old version had stay. The finally block starts the
// program whatever happened before.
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
  if ($running.Status -ne 'Valid' -or -not $running.SignerCertificate) {
    $refused = 'The update was not installed: this copy of Zandrel is not signed, so the update cannot be checked. Install the new version by hand.'
  } elseif (-not (Test-Path -LiteralPath ([System.IO.Path]::Combine($from, [System.IO.Path]::GetFileName($exe))))) {
    $refused = 'The update was not installed: it holds no program. The current version stays.'
  } else {
    $publisher = $running.SignerCertificate.Thumbprint
    foreach ($part in @(Get-ChildItem -LiteralPath $from -Recurse -Force -File)) {
      if ($part.Extension -ne '.exe' -and $part.Extension -ne '.dll') { continue }
      $next = Get-AuthenticodeSignature -LiteralPath $part.FullName
      if ($next.Status -ne 'Valid' -or -not $next.SignerCertificate -or $next.SignerCertificate.Thumbprint -ne $publisher) {
        $refused = 'The update was not installed: ' + $part.Name + ' does not carry a valid signature of the same publisher (' + $next.Status + '). The current version stays.'
        break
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
    // Line ends are plain line feeds, although the script is meant for Windows.
    EXPECT_FALSE(script.contains(QLatin1Char('\r')));
    EXPECT_FALSE(script.contains(QRegularExpression(QStringLiteral("\\s-Path\\s")))); // every cmdlet path is literal
}

// The script's checks come before anything is copied; the old program starts
// again and the user is told why nothing changed.
TEST(UpdateScript, EveryProgramAndLibraryIsCheckedByThePublishersThumbprintBeforeCopying) {
    const QString script = updateScript(windowsPaths());
    // Gives -1 for text that is not in the script. Once the first position is known to be 0 or
    // more, the rising chain below also fails if one of the later texts is absent.
    const auto at = [&](const char *text) { return script.indexOf(QLatin1String(text)); };
    const qsizetype running = at("$running = Get-AuthenticodeSignature -LiteralPath $exe");
    const qsizetype unsigned_ = at("if ($running.Status -ne 'Valid' -or -not $running.SignerCertificate) {");
    const qsizetype every = at("foreach ($part in @(Get-ChildItem -LiteralPath $from -Recurse -Force -File)) {");
    const qsizetype each = at("$next = Get-AuthenticodeSignature -LiteralPath $part.FullName");
    const qsizetype gate = at("if (-not $refused) {");
    ASSERT_GE(running, 0);
    EXPECT_LT(running, unsigned_);
    EXPECT_LT(unsigned_, every);
    EXPECT_LT(every, each);
    EXPECT_LT(each, gate);
    EXPECT_LT(gate, at("Copy-Tree $from $app"));
    // Programs and libraries alike, whatever the case of their extension (-ne is case-blind).
    EXPECT_GE(at("if ($part.Extension -ne '.exe' -and $part.Extension -ne '.dll') { continue }"), 0);
    // The signer is compared by certificate, never by the subject's text.
    EXPECT_GE(at("$next.SignerCertificate.Thumbprint -ne $publisher"), 0);
    EXPECT_FALSE(script.contains(QLatin1String("Subject")));
    // An unsigned program installs nothing; the check is no longer skipped.
    EXPECT_FALSE(script.contains(QLatin1String("if ($running.SignerCertificate) {")));
    // The message comes from the finally block, where the expected script starts the program
    // first, so an open message box does not hold up the restart.
    EXPECT_GT(at("MessageBox]::Show($refused"), at("} finally {"));
}

TEST(UpdateScript, EveryPowerShellSingleQuoteIsDoubled) {
    EXPECT_EQ(powerShellQuote(QStringLiteral("plain")), QStringLiteral("'plain'"));
    EXPECT_EQ(powerShellQuote(QStringLiteral("a'b")), QStringLiteral("'a''b'"));
    // PowerShell also ends a single-quoted string at the typographic quotes.
    EXPECT_EQ(powerShellQuote(QString::fromUtf8("x\u2018\u2019\u201A\u201By")),
              QString::fromUtf8("'x\u2018\u2018\u2019\u2019\u201A\u201A\u201B\u201By'"));
    // Double quotes, the dollar sign and the backtick mean nothing inside single quotes, so they
    // pass unchanged.
    EXPECT_EQ(powerShellQuote(QString::fromUtf8("\u201C\"$(x)`")), QString::fromUtf8("'\u201C\"$(x)`'"));
}

TEST(UpdateScript, StartsWithAByteOrderMarkForWindowsPowerShell) {
    const QByteArray bytes = updateScriptBytes(windowsPaths());
    // Windows PowerShell reads a script without this mark in the system's ANSI code page, which
    // would garble a path with other letters in it.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF$ErrorActionPreference"));
    EXPECT_EQ(bytes.mid(3), QByteArray(kExpectedScript));
}

TEST(UpdateScript, CommandIsWindowsPowerShellOfTheSystemFolderHidden) {
    const UpdateCommand c =
        updateCommand(QStringLiteral("C:\\T\\zandrel-update.ps1"), QStringLiteral("C:\\WINDOWS\\system32"));
    EXPECT_EQ(c.program, QStringLiteral("C:\\WINDOWS\\system32\\WindowsPowerShell\\v1.0\\powershell.exe"));
    // A system folder that already ends in a backslash gets no second one.
    EXPECT_EQ(powerShellPath(QStringLiteral("D:\\Win\\System32\\")),
              QStringLiteral("D:\\Win\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"));
    // The script path has to come last, since PowerShell takes whatever follows -File as the
    // script and its arguments.
    EXPECT_EQ(c.arguments, (QStringList{"-NoProfile", "-ExecutionPolicy", "Bypass", "-WindowStyle", "Hidden", "-File",
                                        "C:\\T\\zandrel-update.ps1"}));
}

// Stores nothing and only counts flushes, which is what the tests need to see whether settings
// were written out before the program ends.
class FlushCountingPrefs final : public Prefs {
public:
    std::optional<QString> get(const QString &) const override { return std::nullopt; }
    void set(const QString &, const QString &) override {}
    void remove(const QString &) override {}
    void flush() override { ++flushes; }
    int flushes = 0;
};

// Places the temporary folder and the program under one root that is deleted with the fixture,
// again with an apostrophe, spaces and brackets in the names.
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
        // Only named, not created: the tests use this path as text for the script.
        platform.app = root.filePath(QStringLiteral("app [1]"));
        platform.exe = platform.app + "/zandrel";
        platform.pid = 777;
        platform.system = QStringLiteral("E:\\OS\\System32");
    }
};

TEST_F(Install, ReplacingWritesTheScriptStartsItAndEnds) {
    Updates updates(platform, &prefs);
    const QString archive = temp + "/app.zip";
    QFile old(temp + "/zandrel-update.ps1");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older, longer script that must not survive");
    old.close();

    // Returns here because the fake platform records the exit code instead of ending the process.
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
    // Comparing the whole file also rules out that the new script was added to the old one.
    EXPECT_EQ(script.readAll(), updateScriptBytes(expected));

    ASSERT_TRUE(platform.started.has_value());
    // By its full path in the folder the system named, not by the search path.
    EXPECT_EQ(platform.started->program, QStringLiteral("E:\\OS\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"));
    EXPECT_EQ(platform.started->arguments, (QStringList{"-NoProfile", "-ExecutionPolicy", "Bypass", "-WindowStyle",
                                                        "Hidden", "-File", temp + "/zandrel-update.ps1"}));
    EXPECT_EQ(prefs.flushes, 1);
    EXPECT_EQ(platform.exitCode, 0);
}

TEST_F(Install, NoPowerShellOrNoSystemFolderMeansAFailureAndTheClientStays) {
    platform.startSucceeds = false;
    Updates updates(platform, &prefs);
    EXPECT_THROW(updates.replaceApplication(temp + "/app.zip"), UpdateError);
    EXPECT_FALSE(platform.exitCode.has_value());
    // Nothing is flushed when the start fails, as the program goes on running.
    EXPECT_EQ(prefs.flushes, 0);

    platform.startSucceeds = true;
    // Cleared so that a command found below can only come from the second attempt.
    platform.started.reset();
    platform.system.clear();
    EXPECT_THROW(updates.replaceApplication(temp + "/app.zip"), UpdateError);
    EXPECT_FALSE(platform.started.has_value()); // never a "powershell" from the search path
    EXPECT_FALSE(platform.exitCode.has_value());
}

// A developer build updates by hand: nothing is downloaded, and the reason is
// the refusal's own message (the dialog shows it).
TEST_F(Install, AnUnsignedProgramIsRefusedBeforeAnyDownload) {
    platform.exeSigned = false;
    UpdateSettings settings;
    settings.baseUrl = QStringLiteral("https://updates.example.test/desktop");
    Updates updates(platform, &prefs, settings);
    // Takes the object as a parameter, so the reference lives in the coroutine's own frame and
    // does not depend on the closure.
    const auto refusal = [](Updates &u) -> QCoro::Task<std::optional<QString>> {
        try {
            auto install =
                u.installUpdate(Release{"2.0", "", "app.zip", "https://updates.example.test/app.zip", 10}, {});
            co_await std::move(install);
        } catch (const UpdateRefused &e) {
            // Only a refusal gives its message. Another exception, or none, gives an empty result,
            // so the comparison below checks the kind of failure as well as its text.
            co_return e.message;
        } catch (...) {}
        co_return std::nullopt;
    };
    const std::optional<QString> message = testing_support::await(refusal(updates));
    EXPECT_EQ(message, QStringLiteral(
                           "This copy is not signed, so it cannot check an update. Install the new version by hand."));
    // An empty folder shows that neither an archive nor a script was written.
    EXPECT_TRUE(QDir(temp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_FALSE(platform.started.has_value());
    EXPECT_FALSE(platform.exitCode.has_value());
}

TEST_F(Install, RefusedBeforeAnyDownload) {
    UpdateSettings settings;
    settings.baseUrl = QStringLiteral("https://updates.example.test/desktop");
    Updates updates(platform, &prefs, settings);
    const auto fails = [&](Release r) { return failureOf(updates.installUpdate(r, {})).has_value(); };
    // Same host as the base address, so only the missing HTTPS can be the objection.
    Release plain{"2.0", "", "app.zip", "http://updates.example.test/app.zip", 10};
    EXPECT_TRUE(fails(plain)); // never over plain HTTP
    // Never from another host than the update server's (nothing is asked there).
    const auto foreign =
        failureOf(updates.installUpdate(Release{"2.0", "", "app.zip", "https://cdn.example.test/app.zip", 10}, {}));
    ASSERT_TRUE(foreign.has_value());
    EXPECT_TRUE(foreign->contains("another host"));
    EXPECT_TRUE(QDir(temp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // The address now has the right scheme and host, but the temporary folder does not exist.
    platform.temp = root.filePath(QStringLiteral("gone"));
    EXPECT_TRUE(fails(Release{"2.0", "", "app.zip", "https://updates.example.test/app.zip", 10}));
    EXPECT_FALSE(platform.started.has_value());
    EXPECT_FALSE(platform.exitCode.has_value());
}

// A Windows program's header, as much of it as the signature's presence
// needs: the certificate table is the fifth data directory.
QByteArray peImage(quint16 magic, quint32 certAt, quint32 certSize, quint32 directories = 16) {
    QByteArray b(0x400, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    const quint32 pe = 0x80;
    // The DOS header keeps the position of the PE header at 0x3C.
    qToLittleEndian<quint32>(pe, b.data() + 0x3C);
    memcpy(b.data() + pe, "PE\0\0", 4);
    // The PE mark takes 4 bytes and the file header 20, so the optional header starts at 0x98.
    const quint32 optionalHeader = pe + 24;
    qToLittleEndian<quint16>(magic, b.data() + optionalHeader);
    // The directories start 112 bytes into a 64-bit optional header and 96 into a 32-bit one, here
    // at 0x108 or 0xF8. An unknown header value gets the 32-bit layout.
    const quint32 table = optionalHeader + (magic == 0x20B ? 112 : 96);
    // The number of directories stands in the 4 bytes right before the first one.
    qToLittleEndian<quint32>(directories, b.data() + table - 4);
    // An entry takes 8 bytes, so the fifth starts at 32, with its position first and its size 4
    // bytes later. For certificates the position is an offset in the file, not a memory address.
    qToLittleEndian<quint32>(certAt, b.data() + table + 32);
    qToLittleEndian<quint32>(certSize, b.data() + table + 36);
    return b;
}

TEST(UpdatePlatform, ASignatureIsTheProgramsCertificateTable) {
    // An entry counts when it is declared, has a size and lies within the file: 0x200 plus 0x100
    // ends at 0x300, inside 0x400, while 0x300 plus 0x200 ends at 0x500. With 4 directories the
    // fifth entry's bytes are filled in but not declared, and a cut at 0x90 ends before the
    // optional header at 0x98. The certificate bytes themselves are zero here, so this is about
    // presence, not validity. The ELF text is split because an E right after \x7f would be read as
    // another hex digit.
    const struct {
        const char *what;
        QByteArray image;
        bool carries;
    } cases[] = {
        {"64-bit, signed", peImage(0x20B, 0x200, 0x100), true},
        {"32-bit, signed", peImage(0x10B, 0x200, 0x100), true},
        {"64-bit, no table", peImage(0x20B, 0, 0), false},
        {"an empty table", peImage(0x20B, 0x200, 0), false},
        {"a table past the end", peImage(0x20B, 0x300, 0x200), false},
        {"too few directories", peImage(0x20B, 0x200, 0x100, 4), false},
        {"an unknown header", peImage(0x107, 0x200, 0x100), false},
        {"cut short", peImage(0x20B, 0x200, 0x100).left(0x90), false},
        {"not a Windows program",
         QByteArray("\x7f"
                    "ELF\2\1\1") +
             QByteArray(0x400, '\0'),
         false},
        {"empty", QByteArray(), false},
    };
    for (const auto &c : cases) {
        // A copy that can be changed, as QBuffer works on the array it is given and the cases are
        // const. It has to outlive the buffer.
        QByteArray bytes = c.image;
        QBuffer file(&bytes);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(carriesAuthenticodeSignature(file), c.carries) << c.what;
    }
    // This test program is no signed Windows program.
    EXPECT_FALSE(SystemUpdatePlatform().executableSigned());
}

} // namespace
