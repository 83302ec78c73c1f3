/*
 * Turns a quotation's status, counts and allowed actions into the texts and flags that the screens
 * draw. The functions keep no state between calls apart from two constant lookup tables, so the
 * same input gives the same answer. The server's list of allowed actions decides first, and the
 * status only narrows or words the result.
 */
#include "screens/quotations/quotation_rules.h"

#include "core/format.h"
#include "ui/rows/quotation_line.h"

QPair<QString, QString> quotationChipLook(const QString &status) {
    static const QHash<QString, QPair<QString, QString>> looks{
        {"preparing", {"Preparing", "grey"}},
        {"sent", {"Sent to client", "blue"}},
        {"rework", {"Client wants changes", "amber"}},
        {"approved", {"Approved", "green"}},
        {"rejected", {"Rejected", "red"}},
    };
    // An unlisted status such as "archived" comes back as its own label in grey.
    return looks.value(status, {status, QStringLiteral("grey")});
}

QString quotationNext(const QuotationCard &card, const QDateTime &now) {
    QStringList parts{quotationLine(card, now)};
    if (card.openTasks > 0) parts << fmt::count(card.openTasks, QStringLiteral("task")) + QStringLiteral(" open");
    // Files are missed only while preparing; in another status a count of 0 adds nothing.
    if (card.fileCount == 0 && card.status == QLatin1String("preparing")) parts << QStringLiteral("no PDF yet");
    return parts.join(QStringLiteral(" · "));
}

QString quotationNumber(int number) { return QStringLiteral("Q-") + QString::number(number); }

QuotationFooter quotationFooter(const QStringList &allowed, const QString &status) {
    QuotationFooter f;
    const bool sent = status == QLatin1String("sent");
    f.start = allowed.contains(QStringLiteral("start_project"));
    f.send = allowed.contains(QStringLiteral("send"));
    f.sendLabel = status == QLatin1String("rework") ? QStringLiteral("Sent to the client again")
                                                    : QStringLiteral("Sent to the client");
    // Approving needs both the server's permission and the status "sent".
    f.approve = allowed.contains(QStringLiteral("approve")) && sent;
    const bool rework = allowed.contains(QStringLiteral("rework"));
    const bool reject = allowed.contains(QStringLiteral("reject"));
    // Rework alone is enough to show the pair, but reject alone needs "sent". With only "rework"
    // allowed, both buttons appear and the reject one is disabled.
    f.decisions = rework || (reject && sent);
    // Each button only where the server takes its action.
    f.reworkEnabled = rework;
    f.rejectEnabled = reject;
    // Starting the project takes precedence, so the two are not offered together.
    f.reopen = allowed.contains(QStringLiteral("reopen")) && !f.start;
    if (sent) f.note = QStringLiteral("After approval you can start the project from here.");
    return f;
}

QuotationList quotationListOf(const QString &filter) {
    if (filter == QLatin1String("approved")) return QuotationList::approved;
    if (filter == QLatin1String("rejected")) return QuotationList::rejected;
    return QuotationList::open;
}

bool quotationShowsDone(const QString &action, const QuotationDetail &q) {
    // Action names and the statuses they lead to differ: "reopen" ends in "preparing".
    static const QHash<QString, QString> leadsTo{{QStringLiteral("send"), QStringLiteral("sent")},
                                                 {QStringLiteral("approve"), QStringLiteral("approved")},
                                                 {QStringLiteral("rework"), QStringLiteral("rework")},
                                                 {QStringLiteral("reject"), QStringLiteral("rejected")},
                                                 {QStringLiteral("reopen"), QStringLiteral("preparing")}};
    const auto it = leadsTo.constFind(action);
    // An action missing from the table counts as not done.
    return it != leadsTo.constEnd() && q.status == *it;
}
