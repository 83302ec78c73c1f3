// Choosing and opening files through the container, against the in-process
// stand-in: what lands on disk, what reaches the opener, and what does not.
#include "standin_files.h"

#include "core/api.h"
#include "core/api_error.h"
#include "core/container.h"
#include "core/file_opener.h"
#include "core/file_picker.h"
#include "core/file_safety.h"
#include "core/prefs.h"
#include "core/stored_files.h"
#include "core/token_store.h"
#include "core/update_platform.h"
#include "core/updates.h"
#include "core/zone_marker.h"
#include "test_support.h"
#include "ui/platform/dialog_file_picker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// Answers with whatever the test put in answer, without holding it against the extensions, so a
// file refused for its extension is refused by pickFile. askedFor stays empty until the first
// call, which tells no call from a call with an empty list.
class FakePicker final : public FilePicker {
public:
    std::optional<QString> answer;
    std::optional<QStringList> askedFor;
    QCoro::Task<std::optional<QString>> chooseFile(QStringList extensions) override {
        askedFor = extensions;
        co_return answer;
    }
};

// Keeps what each opened copy held at the moment it was opened.
class FakeOpener final : public FileOpener {
public:
    // False plays a device on which no app takes the file; the path and contents are recorded
    // either way.
    bool succeeds = true;
    QStringList opened;
    QList<QByteArray> contents;
    QCoro::Task<bool> openFile(QString path) override {
        opened << path;
        QFile f(path);
        // Read now and not at the end of the test, because a later opening may write over the same
        // path.
        contents << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
        co_return succeeds;
    }
};

// Sees each zone mark and how many copies had been opened when it came.
class FakeZoneMarker final : public ZoneMarker {
public:
    struct Mark {
        QString path;
        QByteArray content;
        qsizetype openedBefore;
    };
    // Keeps a reference, so the opener must outlive the marker; the fixture declares opener first
    // for that.
    explicit FakeZoneMarker(const FakeOpener &opener) : opener_(opener) {}
    QList<Mark> marks;
    bool markFromOtherComputer(const QString &path, const QByteArray &content) override {
        marks.append({path, content, opener_.opened.size()});
        return true;
    }

private:
    const FakeOpener &opener_;
};

// Runs the task to its end, drops its result and gives the ApiError it threw, or nothing if it
// succeeded. An exception of an unrelated type passes through to the caller.
template <typename T> QCoro::Task<std::optional<ApiError>> apiErrorOf(QCoro::Task<T> task) {
    try {
        co_await task;
    } catch (const ApiError &e) {
        co_return e;
    }
    co_return std::nullopt;
}

// Points the system's temporary folder (TMPDIR) at a fresh folder for one test.
class TempFolderOverride {
public:
    // The old value is read before the body replaces it. Whether it was set is kept apart, since
    // qgetenv gives an empty array for an unset and for an empty variable, and the destructor has
    // to unset the one and restore the other.
    TempFolderOverride() : old_(qgetenv("TMPDIR")), hadOld_(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(dir_.path()));
    }
    ~TempFolderOverride() {
        if (hadOld_)
            qputenv("TMPDIR", old_);
        else
            qunsetenv("TMPDIR");
    }
    QString path() const { return dir_.path(); }
    // Moves TMPDIR alone: path() still names the first folder, and the destructor still puts the
    // old value back.
    void pointAt(const QString &path) { qputenv("TMPDIR", QFile::encodeName(path)); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
    bool hadOld_;
};

// Joins a running server, a client container and fakes for what would touch the desktop. temp
// comes first among the members, so TMPDIR already points at the test's own folder when the server
// makes its data folder, and it is put back after the other members are gone.
class StoredFilesTest : public ::testing::Test {
protected:
    // The address and the tokens go into prefs and store before the container is built and the Api
    // loaded, so the client starts out as the server's member.
    StoredFilesTest() {
        prefs->set(QStringLiteral("server"), server.baseUrl());
        const auto [access, refresh] = server.memberTokens();
        store->access = access;
        store->refresh = refresh;
        container = std::make_unique<Container>(ContainerDeps{
            .prefs = prefs, .tokenStore = store, .filePicker = picker, .fileOpener = opener, .zoneMarker = marker});
        await(container->apiProvider().load());
    }

    StoredFile stored(const QString &name, const QByteArray &data) {
        return StoredFile::fromJson(server.storeFile(name, data));
    }

    // Uses the app's own naming functions and so follows a change in them; the first test below
    // spells out the expected name and folder itself.
    QString copyPath(const StoredFile &file) const {
        return QDir(privateCopyFolder(temp.path())).filePath(storedCopyName(file.id, file.name));
    }

    // Every file in the copies' folder.
    QStringList copies() const {
        // Hidden and system entries are listed too, so a leftover part file with a leading dot
        // would count. A folder that does not exist gives an empty list.
        return QDir(privateCopyFolder(temp.path())).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    TempFolderOverride temp;
    FileServer server;
    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();
    std::shared_ptr<MemoryTokenStore> store = std::make_shared<MemoryTokenStore>();
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::shared_ptr<FakeZoneMarker> marker = std::make_shared<FakeZoneMarker>(*opener);
    std::unique_ptr<Container> container;
};

TEST_F(StoredFilesTest, ADownloadIsWrittenToThePrivateFolderAndHandedToTheOpener) {
    // The length is given because the text holds a zero byte, where a plain C string would end.
    // The 20 bytes are the 19 characters and the literal's closing zero.
    const QByteArray bytes = QByteArray("%PDF-1.4\n\0\xff\xfe binary", 20);
    const StoredFile plan = stored(QStringLiteral("Site plan: v2?.pdf"), bytes);

    await(openStoredFile(*container, plan));

    ASSERT_EQ(opener->opened.size(), 1);
    const QFileInfo copy(opener->opened.first());
    // The first 8 characters of the id lead the name, and the colon and question mark each become
    // an underscore.
    EXPECT_EQ(copy.fileName(), plan.id.left(8) + QStringLiteral("-Site plan_ v2_.pdf"));
    EXPECT_EQ(QFileInfo(copy.absolutePath()).absolutePath(), QDir(temp.path()).absolutePath());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(copy.absolutePath()).constData(), &st), 0);
    // The mask drops the file type bits from st_mode; 0700 leaves the folder to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(opener->contents.first(), bytes);
    // Nothing else in the folder: no half-written leftovers.
    EXPECT_EQ(copies(), QStringList{copy.fileName()});
}

TEST_F(StoredFilesTest, OpeningAgainWritesTheCopyAnewAndOtherIdsGetTheirOwn) {
    const StoredFile first = stored(QStringLiteral("bill.pdf"), "first bill");
    const StoredFile second = stored(QStringLiteral("bill.pdf"), "second bill");

    await(openStoredFile(*container, first));
    // Spoils the copy between two openings of one file: if the second opening reused what is on
    // disk, the opener would see this text.
    QFile stale(opener->opened.first());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stale.write("changed on this computer");
    stale.close();
    await(openStoredFile(*container, first));
    await(openStoredFile(*container, second));

    ASSERT_EQ(opener->opened.size(), 3);
    EXPECT_EQ(opener->opened[0], opener->opened[1]);
    // Both files are called bill.pdf, so the id in the copy's name is what keeps them apart.
    EXPECT_NE(opener->opened[0], opener->opened[2]);
    EXPECT_EQ(opener->contents, (QList<QByteArray>{"first bill", "first bill", "second bill"}));
}

// Anything but a known document or image is only saved: the user is told
// where, and nothing is handed to the opener.
TEST_F(StoredFilesTest, WhatIsNotADocumentOrImageIsSavedNotOpened) {
    // The names cover upper case, trailing dots and spaces, and types close to allowed ones: a
    // docm is a document with macros, and an svg is an image that can hold script.
    for (const QString &name :
         {QStringLiteral("setup.exe"), QStringLiteral("Run.BAT. ."), QStringLiteral("tool.msc"),
          QStringLiteral("page.html"), QStringLiteral("drawing.svg"), QStringLiteral("macro.docm")}) {
        const StoredFile odd = stored(name, "MZ");
        const auto error = await(apiErrorOf(openStoredFile(*container, odd)));
        ASSERT_TRUE(error.has_value()) << name.toStdString();
        // Status 0 marks an error raised on this computer; a refusal by the server keeps its HTTP
        // status, as the 404 in the failed download test does.
        EXPECT_EQ(error->status, 0);
        EXPECT_EQ(error->message, QStringLiteral("For your safety, %1 was not opened. It is saved as %2.")
                                      .arg(name, QDir::toNativeSeparators(copyPath(odd))));
        EXPECT_TRUE(error->fields.isEmpty());
        QFile copy(copyPath(odd));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(copy.readAll(), QByteArray("MZ"));
    }
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(StoredFilesTest, NoAppForTheTypeNamesTheFileAsStoredAndKeepsTheCopy) {
    opener->succeeds = false;
    const StoredFile odd = stored(QStringLiteral("a:b?.pdf"), "odd");

    const auto error = await(apiErrorOf(openStoredFile(*container, odd)));

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->status, 0);
    // The message shows the name as stored, a:b?.pdf, while the copy on disk ends in -a_b_.pdf.
    EXPECT_EQ(error->message, QStringLiteral("No app on this device can open a:b?.pdf."));
    EXPECT_TRUE(error->fields.isEmpty());
    // The opener did get the copy: the error comes from its answer, not from a check made before
    // it.
    EXPECT_EQ(opener->opened, QStringList{copyPath(odd)});
    EXPECT_TRUE(copyPath(odd).endsWith(QStringLiteral("-a_b_.pdf")));
    EXPECT_TRUE(QFileInfo::exists(copyPath(odd)));
}

// Before anything may open it, a copy carries the mark of a file from the
// Internet zone, naming where it came from; so does one that is only saved.
TEST_F(StoredFilesTest, EveryCopyIsMarkedAsFromAnotherComputerBeforeItCanOpen) {
    const StoredFile plan = stored(QStringLiteral("plan.pdf"), "%PDF");
    const StoredFile tool = stored(QStringLiteral("setup.exe"), "MZ");

    await(openStoredFile(*container, plan));
    // The error is expected, as an exe is not opened; what counts here is the mark it leaves.
    EXPECT_TRUE(await(apiErrorOf(openStoredFile(*container, tool))).has_value());

    ASSERT_EQ(marker->marks.size(), 2);
    const QString server = this->server.baseUrl();
    EXPECT_EQ(marker->marks[0].path, copyPath(plan));
    EXPECT_EQ(marker->marks[0].content, "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=" + server.toUtf8() + "/api/v1/files/" +
                                            plan.id.toUtf8() + "/download/\r\nReferrerUrl=" + server.toUtf8() + "\r\n");
    // The opener had seen nothing yet when this mark was made, which proves the order.
    EXPECT_EQ(marker->marks[0].openedBefore, 0);
    EXPECT_EQ(marker->marks[1].path, copyPath(tool));
    EXPECT_TRUE(marker->marks[1].content.startsWith("[ZoneTransfer]\r\nZoneId=3\r\n"));
    EXPECT_EQ(opener->opened, QStringList{copyPath(plan)});
}

TEST(ZoneIdentifier, NamesTheAddressesWithoutTheirSecrets) {
    // The user name and password before the host and the fragment after the path are left out; the
    // rest of the address stays as it is.
    EXPECT_EQ(zoneIdentifier(QUrl(QStringLiteral("https://mira:pw@work.example.test/api/v1/files/7/download/#x")),
                             QUrl(QStringLiteral("https://work.example.test"))),
              "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://work.example.test/api/v1/files/7/download/\r\n"
              "ReferrerUrl=https://work.example.test\r\n");
    // A line break in an address stays encoded, so it cannot add a line.
    EXPECT_EQ(zoneIdentifier(QUrl(QStringLiteral("https://h.test/a%0D%0AZoneId=0")), QUrl()),
              "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://h.test/a%0D%0AZoneId=0\r\n");
    // An empty address leaves out its whole line, not just the value.
    EXPECT_EQ(zoneIdentifier(QUrl(), QUrl()), "[ZoneTransfer]\r\nZoneId=3\r\n");
}

// The answer goes to disk as it comes: a file of many chunks arrives whole, and
// one over the limit stops, leaving no part of it and an earlier copy as it was.
TEST_F(StoredFilesTest, ADownloadIsStreamedAndOneOverTheLimitLeavesNothing) {
    // The 17 extra bytes make 3145745 in all, so a download in chunks of a round size ends on a
    // partial one.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    // i * 131 alone repeats every 256 bytes; i >> 9 shifts the pattern every 512, so neighbouring
    // blocks differ and swapped ones would show. Byte 0 is 0, for example, and byte 512 is 1.
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char((i * 131) ^ (i >> 9));
    const StoredFile scan = stored(QStringLiteral("scan.png"), big);
    const QString folder = privateCopyFolder(temp.path());
    Api &api = container->apiProvider();

    EXPECT_EQ(await(saveStoredFile(api, scan, folder, big.size())), copyPath(scan)); // exactly the limit
    QFile whole(copyPath(scan));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    EXPECT_EQ(whole.readAll(), big);
    // Closed so that the later open looks the path up again and reads from the start whatever file
    // is there by then.
    whole.close();

    // One byte under the file's size is enough to fail, which with the call above fixes the limit
    // as inclusive.
    const auto error = await(apiErrorOf(saveStoredFile(api, scan, folder, big.size() - 1)));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->status, 0);
    EXPECT_EQ(error->message, QStringLiteral("scan.png is larger than 1 GB, too big to open here."));
    EXPECT_EQ(copies(), QStringList{QFileInfo(copyPath(scan)).fileName()}); // no part file
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    EXPECT_EQ(whole.readAll(), big);
}

TEST_F(StoredFilesTest, AFailedDownloadRaisesItsErrorAndWritesNothing) {
    const StoredFile photo = stored(QStringLiteral("photo.png"), "png");
    // The path has to name this file's id, since the fault is set for one method and path.
    server.failNext("GET", QStringLiteral("/files/%1/download/").arg(photo.id), 404);

    const auto error = await(apiErrorOf(openStoredFile(*container, photo)));

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->status, 404);
    EXPECT_TRUE(opener->opened.isEmpty());
    // A failed answer ends the work before the marking step as well as before the opening.
    EXPECT_TRUE(marker->marks.isEmpty());
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(StoredFilesTest, WithoutATemporaryFolderTheErrorIsNotTheServers) {
    const StoredFile photo = stored(QStringLiteral("photo.png"), "png");
    // This folder is never created, so the folder for copies, which belongs directly inside it,
    // has no parent to stand in.
    temp.pointAt(QDir(temp.path()).filePath(QStringLiteral("gone")));
    EXPECT_THROW(await(openStoredFile(*container, photo)), LocalFileError);
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(StoredFilesTest, PickFileTakesWhatThePickerChoseWithinTheExtensions) {
    // Neither file below is created: the cases turn on the paths alone.
    QTemporaryDir dir;
    const QString bill = QDir(dir.path()).filePath(QStringLiteral("Bill 7.PDF"));
    const QString notes = QDir(dir.path()).filePath(QStringLiteral("notes.txt"));
    const struct {
        std::optional<QString> answer;
        QStringList extensions;
        // An absent answer and an empty path both count as nothing chosen. An empty extension list
        // lets any file through, and pdf matches Bill 7.PDF because case does not matter.
        std::optional<QString> name; // none: nothing chosen
    } cases[] = {
        {std::nullopt, {}, std::nullopt},
        {QString(), {}, std::nullopt},
        {notes, {}, QStringLiteral("notes.txt")},
        {bill, {QStringLiteral("pdf")}, QStringLiteral("Bill 7.PDF")},
        {notes, {QStringLiteral("pdf")}, std::nullopt},
    };
    for (const auto &c : cases) {
        picker->answer = c.answer;
        const std::optional<UploadFile> chosen = await(pickFile(*container, c.extensions));
        EXPECT_EQ(picker->askedFor, c.extensions);
        // Stops here on a mismatch, since the lines below read both values.
        ASSERT_EQ(chosen.has_value(), c.name.has_value()) << c.answer.value_or("<none>").toStdString();
        if (!chosen) continue;
        EXPECT_EQ(chosen->name, *c.name);
        EXPECT_EQ(chosen->path, QFileInfo(*c.answer).absoluteFilePath());
    }
}

TEST(ContainerFiles, HandsOutOnlyWhatMainGave) {
    auto prefs = std::make_shared<MemoryPrefs>();
    // The two values fill prefs and tokenStore by position; the picker, opener and update platform
    // stay unset.
    Container bare(ContainerDeps{prefs, std::make_shared<MemoryTokenStore>()});
    EXPECT_THROW(await(pickFile(bare)), NotProvidedError);
    EXPECT_THROW(await(openStoredFile(bare, StoredFile{})), NotProvidedError);
    // Two ways to ask for the same thing: this one gives null when there is no platform, the
    // provider throws.
    EXPECT_EQ(bare.updatesIfProvided(), nullptr);
    EXPECT_THROW(bare.updatesProvider(), NotProvidedError);

    auto platform = std::make_shared<FakeUpdatePlatform>();
    // The token store is null this time and the platform is given, so it is the platform that
    // decides whether there are updates.
    Container full(ContainerDeps{.prefs = prefs, .tokenStore = nullptr, .updatePlatform = platform});
    Updates *updates = full.updatesIfProvided();
    ASSERT_NE(updates, nullptr);
    EXPECT_EQ(&full.updatesProvider(), updates);
    EXPECT_EQ(&full.updatePlatformProvider(), platform.get());
}

// The real dialog picker, offscreen.
struct PickOutcome {
    // Tells a picker that finished with nothing from one still waiting; path is empty in both.
    bool done = false;
    std::optional<QString> path;
};

// The list and the shared pointer are taken by value, so the coroutine's frame owns them while it
// is suspended, even if a failed ASSERT leaves the test early. The picker is a bare pointer and
// must outlive the run.
QCoro::Task<void> pickInto(DialogFilePicker *picker, QStringList extensions, std::shared_ptr<PickOutcome> out) {
    auto choosing = picker->chooseFile(extensions);
    out->path = co_await choosing;
    // Set last, so a test that sees done can read path.
    out->done = true;
}

// The picker does not hand out its dialog, so it is looked for among all widgets. Hidden ones are
// passed over, as a closed dialog may exist a while longer.
QFileDialog *openDialog() {
    for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) return d;
    return nullptr;
}

TEST(DialogFilePicker, OffersOnlyTheExtensionsAndGivesTheChosenPath) {
    EXPECT_EQ(fileDialogFilter({}), QString());
    // Both cases are listed because matching in the dialog can depend on case.
    EXPECT_EQ(fileDialogFilter({QStringLiteral("pdf")}), QStringLiteral("*.pdf *.PDF"));

    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("quote.pdf"));
    // The file has to exist, since a dialog in ExistingFile mode does not accept a missing one.
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    DialogFilePicker picker;
    auto out = std::make_shared<PickOutcome>();
    // The call comes back while the dialog is still open, and the test then plays the user; run
    // keeps the task for that time.
    auto run = pickInto(&picker, {QStringLiteral("pdf")}, out);
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    QFileDialog *dialog = openDialog();
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*.pdf *.PDF")});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->selectFile(pdf);
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides its override
    ASSERT_TRUE(waitUntil([&] { return out->done; }));
    EXPECT_EQ(out->path, pdf);
    EXPECT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
}

TEST(DialogFilePicker, CancelOrAWindowThatGoesGivesNothing) {
    DialogFilePicker picker;
    {
        auto out = std::make_shared<PickOutcome>();
        auto run = pickInto(&picker, {}, out);
        ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
        EXPECT_TRUE(openDialog()->nameFilters().value(0).contains(u'*')); // any file
        openDialog()->reject();
        ASSERT_TRUE(waitUntil([&] { return out->done; }));
        EXPECT_EQ(out->path, std::nullopt);
    }
    {
        auto window = std::make_unique<QWidget>();
        window->show();
        // The picker puts its dialog over the active window, so this one has to be active before
        // the choice starts; activation may take a few turns of the event loop.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
        auto out = std::make_shared<PickOutcome>();
        auto run = pickInto(&picker, {}, out);
        ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
        EXPECT_EQ(openDialog()->window()->parentWidget(), window.get());
        // Deleting the window takes its child dialog with it, with neither accept nor reject
        // called. The waiting coroutine must still resume, or done would never be set.
        window.reset();
        ASSERT_TRUE(waitUntil([&] { return out->done; }));
        EXPECT_EQ(out->path, std::nullopt);
    }
}

} // namespace
