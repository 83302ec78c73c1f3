#pragma once
// Widget pieces of the quotation screens.
#include <QString>

class ZdChip;

// The status chip, in the look of quotationChipLook.
ZdChip *quotationChip(const QString &status);
