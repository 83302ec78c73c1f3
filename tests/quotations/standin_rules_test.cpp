// The stand-in's follow-up rule for sent quotations, by working days.
#include "work_records.h"

#include <gtest/gtest.h>

namespace {

TEST(QuotationFollowUp, CountsWorkingDaysOnly) {
    struct Case {
        const char *sent, *today;
        bool due;
    };
    const Case cases[] = {
        {"2026-01-05T09:00:00Z", "2026-01-06", false}, // Mon, then Tue: 1
        {"2026-01-05T09:00:00Z", "2026-01-07", false}, // 2
        {"2026-01-05T09:00:00Z", "2026-01-08", true}, // Thu: 3
        {"2026-01-08T09:00:00Z", "2026-01-12", false}, // Thu to Mon: Fri, Mon = 2
        {"2026-01-08T09:00:00Z", "2026-01-13", true}, // Tue: 3
        {"2026-01-09T09:00:00Z", "2026-01-11", false}, // Fri to Sun: none
        {"2026-01-10T09:00:00Z", "2026-01-14", true}, // Sat to Wed: Mon, Tue, Wed
        {"", "2026-01-14", false},
    };
    for (const Case &c : cases) EXPECT_EQ(work::followUpDue(c.sent, c.today), c.due) << c.sent << " " << c.today;
}

} // namespace
