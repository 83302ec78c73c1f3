/*
 * Builds the status chip from the label and tone that quotationChipLook gives.
 */
#include "screens/quotations/quotation_parts.h"

#include "screens/quotations/quotation_rules.h"
#include "ui/kit/chip.h"

ZdChip *quotationChip(const QString &status) {
    const auto [label, tone] = quotationChipLook(status);
    return new ZdChip(label, tone);
}
