#pragma once
// Which records a list of purchase requests, quotations or expense claims
// holds. A screen names the list it shows; the reader turns it into the
// server's query (data/readers.cpp), so no screen spells one.
#include <QString>

enum class PurchaseList {
    everyone, // every request the user may see
    mine, // those the user asked for
    toApprove, // those waiting for the owner's decision
};

enum class QuotationList { open, approved, rejected };

struct ExpenseList {
    // One person's claims; empty: every claim the user may see.
    QString personId;
    // Only the submitted claims, waiting to be paid back.
    bool waitingOnly = false;

    bool operator==(const ExpenseList &) const = default;
};
