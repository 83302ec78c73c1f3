#include "core/create_key.h"

#include <QUuid>

namespace {
QString freshKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
} // namespace

CreateKey::CreateKey() : key_(freshKey()) {}

Api::Headers CreateKey::headers() const { return {{header, key_.toUtf8()}}; }

Api::Headers CreateKey::headersFor(const QString &what) {
    if (what != what_) {
        // The first send of this key keeps it; only a change of content renews it.
        if (!what_.isNull()) key_ = freshKey();
        what_ = what;
    }
    return headers();
}

void CreateKey::renew() {
    key_ = freshKey();
    what_ = QString();
}
