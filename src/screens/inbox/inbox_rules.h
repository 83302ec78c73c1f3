#pragma once
// How a notification looks and where it leads.
#include "api/models/chat.h"

#include <QString>
#include <optional>

struct NoticeLook {
    QString icon;
    QString tone;
    bool operator==(const NoticeLook &) const = default;
};

// The icon and tone of a notification type; the first matching rule decides.
NoticeLook noticeLook(const QString &type);

// The route of what the notification is about, or none. Ids go in as one
// escaped segment, so an id can never lead to another screen.
std::optional<QString> noticeTarget(const Notice &notice, bool isOwner);
