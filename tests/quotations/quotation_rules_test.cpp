// What the quotation screens work out without a server: the foot bar over
// allowed actions and status, the chip, the status line and the list's next text.
#include "screens/quotations/quotation_rules.h"
#include "screens/quotations/quotations_screen.h"
#include "ui/rows/quotation_line.h"

#include <gtest/gtest.h>

namespace {

// Calls the quotation rule functions with plain values and compares what they return, without a
// window or a server. The footer test runs a table of cases and flattens each footer into a string
// of row names through rowsOf. The line and next-text tests change one card step by step, so an
// expectation also depends on the fields left by the steps before it. They pass in a fixed current
// time, which keeps relative dates stable.
struct FooterCase {
    const char *name;
    QStringList allowed;
    QString status;
    QString rows; // the rows shown, in order: start send approve pair reopen
    // Compared only when the pair row is shown; in the other cases these values are not read.
    bool reworkOn, rejectOn;
};

// Gives an empty string when no row is set, which the test also uses to predict empty().
QString rowsOf(const QuotationFooter &f) {
    QStringList out;
    if (f.start) out << "start";
    if (f.send) out << "send";
    if (f.approve) out << "approve";
    if (f.decisions) out << "pair";
    if (f.reopen) out << "reopen";
    return out.join(' ');
}

TEST(QuotationFooter, RowsFollowAllowedActionsAndStatus) {
    const FooterCase cases[] = {
        {"preparing", {"edit", "delete", "send"}, "preparing", "send", false, false},
        {"sent", {"approve", "rework", "reject"}, "sent", "approve pair", true, true},
        {"rework offers send", {"edit", "send"}, "rework", "send", false, false},
        {"reject alone outside sent", {"reject"}, "rework", "", false, false},
        {"reject alone in sent", {"reject"}, "sent", "pair", false, true},
        // The server would refuse a rejection it does not list.
        {"rework alone", {"rework"}, "sent", "pair", true, false},
        {"approve outside sent", {"approve"}, "rework", "", false, false},
        {"start hides reopen", {"reopen", "start_project"}, "approved", "start", false, false},
        {"reopen", {"reopen"}, "rejected", "reopen", false, false},
        {"nothing allowed", {}, "sent", "", false, false},
    };
    for (const FooterCase &c : cases) {
        const QuotationFooter f = quotationFooter(c.allowed, c.status);
        EXPECT_EQ(rowsOf(f), c.rows) << c.name;
        EXPECT_EQ(f.empty(), c.rows.isEmpty()) << c.name;
        if (f.decisions) {
            EXPECT_EQ(f.reworkEnabled, c.reworkOn) << c.name;
            EXPECT_EQ(f.rejectEnabled, c.rejectOn) << c.name;
        }
        // The note hangs on the status alone: the case with nothing allowed in sent has no rows
        // and counts as empty, yet still carries a note.
        EXPECT_EQ(f.note.has_value(), c.status == "sent") << c.name;
    }
    EXPECT_EQ(quotationFooter({"send"}, "rework").sendLabel, "Sent to the client again");
    EXPECT_EQ(quotationFooter({"send"}, "preparing").sendLabel, "Sent to the client");
}

TEST(QuotationChip, LabelsAndTones) {
    EXPECT_EQ(quotationChipLook("preparing"), qMakePair(QString("Preparing"), QString("grey")));
    EXPECT_EQ(quotationChipLook("sent"), qMakePair(QString("Sent to client"), QString("blue")));
    EXPECT_EQ(quotationChipLook("rework"), qMakePair(QString("Client wants changes"), QString("amber")));
    EXPECT_EQ(quotationChipLook("approved"), qMakePair(QString("Approved"), QString("green")));
    EXPECT_EQ(quotationChipLook("rejected"), qMakePair(QString("Rejected"), QString("red")));
    // A status without a look of its own is shown as its raw text in grey.
    EXPECT_EQ(quotationChipLook("lost"), qMakePair(QString("lost"), QString("grey")));
}

TEST(QuotationLine, ByStatus) {
    const QDateTime now(QDate(2026, 1, 7), QTime(10, 0));
    QuotationCard q;
    q.status = "preparing";
    EXPECT_EQ(quotationLine(q, now), "preparing");
    q.prepareBy = QDate(2026, 1, 5);
    EXPECT_EQ(quotationLine(q, now), "prepare by Mon 5 Jan");
    // The year appears because 2025 differs from the year of now; 5 Jan 2026 above goes without
    // it.
    q.prepareBy = QDate(2025, 12, 30);
    EXPECT_EQ(quotationLine(q, now), "prepare by Tue 30 Dec 2025");
    q.status = "rework";
    EXPECT_EQ(quotationLine(q, now), "changes due Tue 30 Dec 2025");
    q.prepareBy.reset();
    EXPECT_EQ(quotationLine(q, now), "client wants changes");
    q.status = "sent";
    EXPECT_EQ(quotationLine(q, now), "sent");
    q.sentAt = QDateTime(QDate(2026, 1, 6), QTime(9, 0));
    EXPECT_EQ(quotationLine(q, now), "sent yesterday");
    // Being late adds to the sent text. The flag stays set below, where the approved text ignores
    // it.
    q.isLate = true;
    EXPECT_EQ(quotationLine(q, now), "sent yesterday, follow up today");
    q.status = "approved";
    EXPECT_EQ(quotationLine(q, now), "approved");
    q.status = "anything";
    EXPECT_EQ(quotationLine(q, now), "rejected");
}

TEST(QuotationNext, TasksAndMissingPdf) {
    const QDateTime now(QDate(2026, 1, 7), QTime(10, 0));
    QuotationCard q;
    q.status = "preparing";
    q.openTasks = 2;
    EXPECT_EQ(quotationNext(q, now), "preparing · 2 tasks open · no PDF yet");
    q.openTasks = 1;
    // One file is enough to drop the PDF hint, and a count of one turns "tasks" into "task".
    q.fileCount = 1;
    EXPECT_EQ(quotationNext(q, now), "preparing · 1 task open");
    q.status = "rework";
    // Rework without a file gives no PDF hint, unlike preparing, and zero open tasks add no text.
    q.fileCount = 0;
    q.openTasks = 0;
    EXPECT_EQ(quotationNext(q, now), "client wants changes");
}

TEST(QuotationQuery, ViewsGiveTheirLists) {
    EXPECT_EQ(quotationListOf("open"), QuotationList::open);
    EXPECT_EQ(quotationListOf("approved"), QuotationList::approved);
    EXPECT_EQ(quotationListOf("rejected"), QuotationList::rejected);
    // An unknown view name falls back to the open list.
    EXPECT_EQ(quotationListOf("other"), QuotationList::open);
}

} // namespace
