/*
 * Declares the UpdateWire that runs on Qt's network manager.
 */
#pragma once
#include "core/update_wire.h"

#include <QNetworkAccessManager>

class QtUpdateWire final : public UpdateWire {
public:
    QCoro::Task<ManifestAnswer> fetchManifest(QUrl url, UpdateTimeouts timeouts) override;
    QCoro::Task<qint64> downloadArchive(QUrl url, QString path, qint64 expectedSize,
                                        std::function<void(double)> onProgress, std::chrono::milliseconds inactivity,
                                        QString expectedSha256) override;

private:
    /* Shared by both methods and parent of the replies they start, so those replies live no longer
       than this object. */
    QNetworkAccessManager network_;
};
