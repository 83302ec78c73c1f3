#pragma once
#include <QIODevice>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

// What the self-update needs from the operating system. The client builds the
// system one in main(); tests use FakeUpdatePlatform so that nothing is
// started and the process does not end.
class UpdatePlatform {
public:
    virtual ~UpdatePlatform() = default;

    // The temporary folder; empty when there is none.
    virtual QString tempFolder() const = 0;
    // The folder that holds the running executable.
    virtual QString appFolder() const = 0;
    virtual QString executablePath() const = 0;
    // Whether the running executable carries a code signature at all; the
    // update script checks that it is valid and whose it is.
    virtual bool executableSigned() const = 0;
    // The system's own program folder (on Windows its System32 folder), read
    // from the system rather than from a variable the user can set; empty
    // where there is none.
    virtual QString systemFolder() const = 0;
    virtual qint64 processId() const = 0;
    virtual QProcessEnvironment environment() const = 0;
    // Starts program detached (no input or output, outlives this process);
    // returns whether it started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // Ends this process with the given exit code.
    virtual void exitProcess(int code) = 0;
    virtual bool isWindows() const = 0;
};

class SystemUpdatePlatform final : public UpdatePlatform {
public:
    QString tempFolder() const override;
    QString appFolder() const override;
    QString executablePath() const override;
    bool executableSigned() const override;
    QString systemFolder() const override;
    qint64 processId() const override;
    QProcessEnvironment environment() const override;
    bool startDetached(const QString &program, const QStringList &arguments) override;
    void exitProcess(int code) override;
    bool isWindows() const override;
};

// Whether the Windows program (PE image) read from file has an Authenticode
// signature in it: its certificate table is not empty. False for anything
// that is not such a program.
bool carriesAuthenticodeSignature(QIODevice &file);

// Records what would have been started and whether the process would have ended.
class FakeUpdatePlatform final : public UpdatePlatform {
public:
    struct Started {
        QString program;
        QStringList arguments;
    };

    QString temp;
    QString app;
    QString exe;
    bool exeSigned = true;
    QString system = QStringLiteral("C:\\Windows\\system32");
    qint64 pid = 4242;
    QProcessEnvironment env;
    bool windows = true;
    bool startSucceeds = true;

    std::optional<Started> started;
    std::optional<int> exitCode;

    QString tempFolder() const override { return temp; }
    QString appFolder() const override { return app; }
    QString executablePath() const override { return exe; }
    bool executableSigned() const override { return exeSigned; }
    QString systemFolder() const override { return system; }
    qint64 processId() const override { return pid; }
    QProcessEnvironment environment() const override { return env; }
    bool startDetached(const QString &program, const QStringList &arguments) override {
        started = Started{program, arguments};
        return startSucceeds;
    }
    void exitProcess(int code) override { exitCode = code; }
    bool isWindows() const override { return windows; }
};
