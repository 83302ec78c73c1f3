#pragma once
// The Idempotency-Key of one create. A form holds one from the moment it opens;
// every send of that form carries it, so a press after a lost answer repeats the
// same request and the server makes nothing twice. Once a send has worked the
// form takes a new key: whatever it sends next is another record.
#include "core/api.h"

#include <QString>

class CreateKey {
public:
    static inline const QByteArray header = QByteArrayLiteral("Idempotency-Key");

    CreateKey();

    const QString &value() const { return key_; }
    // The header a send of this form carries.
    Api::Headers headers() const;
    // For a send whose content is chosen anew each time (the file of an upload):
    // the same key while `what` is the one sent last, a new one for anything else.
    Api::Headers headersFor(const QString &what);
    // The send worked: what comes next is a new record.
    void renew();

private:
    QString key_;
    QString what_;
};
