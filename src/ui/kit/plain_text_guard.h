#pragma once
// The application-wide guard: every QLabel is made plain text when it is
// polished, unless the kit marked it as its own rich text (markOwnRichText).
// QLabel's default AutoText would render outside text as HTML.
class QLabel;

void installPlainTextGuard();
// For the kit's own fixed rich-text labels only; never for outside text.
void markOwnRichText(QLabel *label);
