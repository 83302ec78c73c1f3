// The desktop's opener reports what the opener program it starts reports:
// scripts stand in for xdg-open, so nothing reaches the real desktop.
#include "test_support.h"
#include "ui/platform/desktop_file_opener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

class OpenerScripts : public ::testing::Test {
protected:
    // An executable shell script in the test's folder.
    QString script(const QString &name, const QByteArray &body) const {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QByteArray read(const QString &name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool runsLeft() { return !QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(); }

    QTemporaryDir dir;
};

TEST_F(OpenerScripts, TheOutcomeIsTheOpenersExitStatus) {
    const QString document = dir.filePath(QStringLiteral("Site plan 'v2' $x.pdf"));
    const struct {
        const char *what;
        QString program;
        bool opened;
    } cases[] = {
        {"handed over", script("ok", "printf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/args\"; exit 0"), true},
        // What xdg-open does on a desktop with nothing for the type.
        {"no method available", script("none", "echo 'xdg-open: no method available' >&2; exit 3"), false},
        {"the action failed", script("fails", "exit 4"), false},
        {"killed", script("killed", "kill -9 $$"), false},
        {"no opener at all", dir.filePath(QStringLiteral("missing")), false},
    };
    for (const auto &c : cases) {
        DesktopFileOpener opener(c.program);
        EXPECT_EQ(await(opener.openFile(document)), c.opened) << c.what;
    }
    // The path went over as one argument, however it is spelt.
    EXPECT_EQ(read(QStringLiteral("args")), "1\n" + QFile::encodeName(document) + "\n");
    EXPECT_TRUE(waitUntil([] { return !runsLeft(); }));
}

// The generic xdg-open runs the viewer in its place until the viewer closes:
// still running after the settle time, it counts as opened, and the caller
// does not wait for the viewer to close.
TEST_F(OpenerScripts, AnOpenerThatStaysRunningHasOpenedTheFile) {
    DesktopFileOpener opener(
        script("viewer", "while [ ! -e \"$(dirname \"$0\")/close\" ]; do sleep 0.05; done; exit 4"),
        std::chrono::milliseconds(200));
    EXPECT_TRUE(await(opener.openFile(dir.filePath(QStringLiteral("plan.pdf")))));
    EXPECT_TRUE(runsLeft());
    QFile close(dir.filePath(QStringLiteral("close")));
    ASSERT_TRUE(close.open(QIODevice::WriteOnly));
    close.close();
    EXPECT_TRUE(waitUntil([] { return !runsLeft(); })); // gone with its process
}

} // namespace
