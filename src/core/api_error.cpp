/*
 * Looks up one text in an error's loosely typed field map, and lends the message out as UTF-8
 * bytes.
 */
#include "api_error.h"
#include <QStringList>

std::optional<QString> ApiError::field(const QString &name) const {
    const auto it = fields.constFind(name);
    if (it == fields.constEnd()) return std::nullopt;
    const QVariant &v = *it;
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (v.typeId() == QMetaType::QStringList) {
        const auto list = v.toStringList();
        if (!list.isEmpty()) return list.first();
        return std::nullopt;
    }
    // Only the first entry counts here, and only when it is text: ["Too short", "Taken"] gives
    // "Too short", [7] none.
    if (v.typeId() == QMetaType::QVariantList) {
        const auto list = v.toList();
        if (!list.isEmpty() && list.first().typeId() == QMetaType::QString) return list.first().toString();
    }
    return std::nullopt;
}

const char *ApiError::what() const noexcept {
    // Kept in a member because the returned pointer must outlive this call.
    what_ = message.toUtf8();
    return what_.constData();
}
