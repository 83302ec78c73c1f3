// Names and the folder of downloaded copies: what a server-sent name can turn
// into on disk, which names count as programs, and who can enter the folder.
#include "core/file_safety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct NameCase {
    QString in;
    QString out;
};

class SafeNamePart : public ::testing::TestWithParam<NameCase> {};

// Unwanted characters become "_" one for one, trailing dots and spaces are cut, a name with
// nothing left becomes "file", and a device name gets "_" in front. So "../../etc/passwd" turns
// into ".._.._etc_passwd": the dots stay, but without a separator it is one plain name.
TEST_P(SafeNamePart, CannotLeaveTheFolderOrNameADevice) {
    EXPECT_EQ(safeNamePart(GetParam().in), GetParam().out) << GetParam().in.toStdString();
}

// U+202E makes the text after it display from right to left, so this name would look like
// "xexe.jpg" while it ends in ".exe". Spelt by its code because the character is invisible in an
// editor.
const QString kBidiExe = QStringLiteral("x") + QChar(0x202E) + QStringLiteral("gpj.exe");
// Half of a surrogate pair is not a character by itself and has no valid UTF-8 form, so it must be
// replaced too.
const QString kLoneSurrogate = QString(QChar(0xD800)) + QStringLiteral("a");

// In "con .txt" the space before the dot is ignored for the comparison but kept in the result. The
// last three are near misses that must stay as they are: "com10" only begins like a device name.
INSTANTIATE_TEST_SUITE_P(
    Table, SafeNamePart,
    ::testing::Values(NameCase{"report.pdf", "report.pdf"}, NameCase{"a:b?.txt", "a_b_.txt"},
                      NameCase{"<>|*\"", "_____"}, NameCase{"..\\..\\evil.txt", ".._.._evil.txt"},
                      NameCase{"../../etc/passwd", ".._.._etc_passwd"}, NameCase{"..", "file"}, NameCase{".", "file"},
                      NameCase{"", "file"}, NameCase{"   ", "file"}, NameCase{"notes.txt. . ", "notes.txt"},
                      NameCase{"a\tb\nc\x7f", "a_b_c_"}, NameCase{kBidiExe, "x_gpj.exe"},
                      NameCase{kLoneSurrogate, "_a"},
                      NameCase{QStringLiteral("Квитанция №5.pdf"), QStringLiteral("Квитанция №5.pdf")},
                      NameCase{QStringLiteral("📎 plan.pdf"), QStringLiteral("📎 plan.pdf")},
                      // Device names, whatever follows the first dot and in any case.
                      NameCase{"CON", "_CON"}, NameCase{"nul.txt", "_nul.txt"}, NameCase{"Com1.log", "_Com1.log"},
                      NameCase{"lpt9", "_lpt9"}, NameCase{"con .txt", "_con .txt"}, NameCase{"AUX.", "_AUX"},
                      NameCase{"CONOUT$", "_CONOUT$"}, NameCase{QStringLiteral("com¹"), QStringLiteral("_com¹")},
                      NameCase{"console.txt", "console.txt"}, NameCase{"com10", "com10"}, NameCase{"nully", "nully"}));

// The id is cut first and cleaned after: "../x/y/z/w" gives "../x/y/z" and then ".._x_y_z". Each
// half follows the rules alone, so an empty id becomes "file" and "nul" with "con" becomes
// "_nul-_con".
TEST(StoredCopyName, EightCharactersOfTheIdThenTheNameEachMadeSafe) {
    const struct {
        QString id, name, copy;
    } cases[] = {
        {"0f1e2d3c4b5a6978", "plan.pdf", "0f1e2d3c-plan.pdf"},
        {"0f1e2d3c4b5a6978", "a:b?.txt", "0f1e2d3c-a_b_.txt"},
        {"ab12", "plan.pdf", "ab12-plan.pdf"},
        {"", "plan.pdf", "file-plan.pdf"},
        {"../x/y/z/w", "plan.pdf", ".._x_y_z-plan.pdf"},
        {"nul", "con", "_nul-_con"},
        {"ab..", "..", "ab-file"},
    };
    for (const auto &c : cases) EXPECT_EQ(storedCopyName(c.id, c.name), c.copy) << c.id.toStdString();
}

// Only documents and images of the known types are handed to the opener; the
// rest is judged as Windows would read the name (trailing dots and spaces go).
TEST(OpensOnThisComputer, OnlyKnownDocumentsAndImages) {
    // Only the last ending decides, in any case: "archive.zip.pdf" is accepted, while
    // "invoice.pdf.exe" below is not.
    for (const char *name : {"report.pdf", "REPORT.PDF", "photo.jpg", "photo.JPEG", "shot.png", "a.webp", "a.gif",
                             "notes.txt", "rates.csv", "letter.doc", "letter.docx", "sheet.xls", "sheet.xlsx",
                             "plan.dwg", "plan.DXF", "bill.pdf.", "bill.pdf . .", "archive.zip.pdf"})
        EXPECT_TRUE(opensOnThisComputer(QString::fromUtf8(name))) << name;
    // The list of known types decides, so an unknown ending such as "x.exe_" is refused as well,
    // and so is "pdf", which has no dot and therefore no ending.
    for (const char *name :
         {// programs and scripts
          "setup.exe", "run.bat", "x.cmd", "x.com", "x.scr", "x.msi", "x.ps1", "x.psm1", "x.vbs", "x.vbe", "x.js",
          "x.wsf", "x.wsh", "x.hta", "x.jar", "x.sh", "x.desktop", "Tool.AppImage", "x.msc", "x.cpl", "x.pif",
          // shortcuts, help, disk images, web pages, macro documents, archives
          "x.lnk", "x.url", "x.appref-ms", "x.reg", "x.chm", "x.iso", "x.img", "x.vhd", "x.vhdx", "page.html",
          "page.htm", "drawing.svg", "letter.docm", "sheet.xlsm", "bundle.zip", "x.json",
          // disguises and names without a known type
          "invoice.pdf.exe", "setup.exe.", "photo.png .exe", "pdf", "noext", "x.exe_", ""})
        EXPECT_FALSE(opensOnThisComputer(QString::fromUtf8(name))) << name;
}

// lstat looks at the entry itself and does not follow a link. The mask drops the file type and
// keeps the permission bits; a failure gives 0, which cannot pass for the expected 0700.
mode_t modeOf(const QString &path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TEST(PrivateCopyFolder, IsOneFolderOfThisUserOnlyInsideTheTemporaryFolder) {
    QTemporaryDir temp;
    const QString folder = privateCopyFolder(temp.path());
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(temp.path()).absolutePath());
    EXPECT_NE(QDir(folder).absolutePath(), QDir(temp.path()).absolutePath());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    // Found again, not made anew.
    EXPECT_EQ(privateCopyFolder(temp.path()), folder);
}

TEST(PrivateCopyFolder, AnOpenFolderOfOursIsClosed) {
    QTemporaryDir temp;
    const QString folder = privateCopyFolder(temp.path());
    // An assertion that stops the test: had chmod failed, the folder would still be 0700 and the
    // checks below would prove nothing.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    EXPECT_EQ(privateCopyFolder(temp.path()), folder);
    EXPECT_EQ(modeOf(folder), mode_t(0700));
}

TEST(PrivateCopyFolder, RefusesWhatSomeoneCouldHavePutInItsPlace) {
    QTemporaryDir probe;
    // The folder's name is learnt from a probe. This relies on the name being the same under any
    // parent; otherwise the entries planted below would not be in the function's way.
    const QString name = QFileInfo(privateCopyFolder(probe.path())).fileName();

    QTemporaryDir linked, elsewhere;
    // The link leads to a real folder of the same user, so a check that followed it would find
    // nothing wrong.
    ASSERT_TRUE(QFile::link(elsewhere.path(), QDir(linked.path()).filePath(name)));
    EXPECT_THROW(privateCopyFolder(linked.path()), LocalFileError);

    QTemporaryDir dangling;
    // The target does not exist, so a check that follows links would take the place for free.
    ASSERT_TRUE(QFile::link(QDir(elsewhere.path()).filePath("none"), QDir(dangling.path()).filePath(name)));
    EXPECT_THROW(privateCopyFolder(dangling.path()), LocalFileError);
    // Nothing may have been created through the link either.
    EXPECT_FALSE(QFileInfo::exists(QDir(elsewhere.path()).filePath("none")));

    QTemporaryDir plain;
    QFile file(QDir(plain.path()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_THROW(privateCopyFolder(plain.path()), LocalFileError);

    // The parent has to be named and to exist already; a missing one is an error and is not made
    // on the way.
    EXPECT_THROW(privateCopyFolder(QString()), LocalFileError);
    EXPECT_THROW(privateCopyFolder(QDir(plain.path()).filePath("missing")), LocalFileError);
}

} // namespace
