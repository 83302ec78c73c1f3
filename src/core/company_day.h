#pragma once
// "Today" as the company lives it. The days a form fills in by itself (an
// expense's day, a due day, the day a client approved) are the company's
// calendar day, which the server judges them by, not the computer's: a team in
// India working through the night on a computer set to UTC is already in the
// next day from 05:30 on.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The calendar day of `now` in the company's time zone (an IANA name such as
// "Asia/Kolkata"); in the computer's own zone while the company names none, or
// one that this computer does not know.
QDate companyDay(const QDateTime &now, const std::optional<QString> &zone);
