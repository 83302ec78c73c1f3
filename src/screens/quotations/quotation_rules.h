#pragma once
// What the quotation screens work out from a quotation: the status chip's look,
// the line of what comes next, which buttons the foot bar carries, and the
// list each view shows.
#include "api/models/quotation.h"
#include "data/list_filters.h"

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// (label, tone) of a status; an unknown status shows itself in grey.
QPair<QString, QString> quotationChipLook(const QString &status);

// quotationLine, then the open tasks, then "no PDF yet" for a preparing quotation without files.
QString quotationNext(const QuotationCard &card, const QDateTime &now);

// "Q-41", and the list's " · revision 3" from revision 2 on.
QString quotationNumber(int number);

// The foot bar's rows, in their order, from what the server allows and the status.
struct QuotationFooter {
    bool start = false;
    bool send = false;
    QString sendLabel;
    bool approve = false;
    bool decisions = false; // the "Client wants changes" / "Client rejected" pair
    bool reworkEnabled = false;
    bool rejectEnabled = false;
    bool reopen = false;
    std::optional<QString> note;

    bool empty() const { return !start && !send && !approve && !decisions && !reopen; }
};
QuotationFooter quotationFooter(const QStringList &allowed, const QString &status);

// Whether the quotation, read again after an answer was lost, shows the move
// `action` done: it stands where that move leads.
bool quotationShowsDone(const QString &action, const QuotationDetail &quotation);

// The list a view shows: "approved" and "rejected" by status, anything else the open ones.
QuotationList quotationListOf(const QString &filter);
