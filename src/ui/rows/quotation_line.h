#pragma once
// The one-line, lower-case status of a quotation ("prepare by Mon 5 Jan",
// "sent yesterday, follow up today"), shown by the quotation list and screen
// and the owner's home sections.
#include "api/models/quotation.h"
#include "core/clock.h"

#include <QDateTime>
#include <QString>

QString quotationLine(const QuotationCard &card, const QDateTime &now = appNow());
QString quotationLine(const QuotationDetail &detail, const QDateTime &now = appNow());
