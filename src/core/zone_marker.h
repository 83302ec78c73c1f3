#pragma once
// Marks a copy saved from the server as a file that came from another
// computer, so that the programs that open it take care with it: on Windows
// the Zone.Identifier stream, by which document programs open it in their
// protected view. Behind an interface, as the update's platform is, so tests
// see the mark without a Windows file system.
#include <QByteArray>
#include <QString>
#include <QUrl>

class ZoneMarker {
public:
    virtual ~ZoneMarker() = default;

    // Gives the file at path the zone mark `content`. False when the mark
    // could not be written where the system keeps such marks.
    virtual bool markFromOtherComputer(const QString &path, const QByteArray &content) = 0;
};

// Windows: writes the NTFS stream "Zone.Identifier" of the file. Elsewhere
// the file systems keep no zone: nothing is written, and that is no failure.
class SystemZoneMarker final : public ZoneMarker {
public:
    bool markFromOtherComputer(const QString &path, const QByteArray &content) override;
};

// The mark of a file from the Internet zone (3), naming the address it was
// downloaded from and the server's own address, without any user name or
// password they might carry.
QByteArray zoneIdentifier(const QUrl &downloadedFrom, const QUrl &server);
