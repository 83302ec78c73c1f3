/*
 * Lays a heading's text and an optional link in one row, with the title's text doubling as the
 * accessible name.
 */
#include "ui/kit/section_title.h"

#include "ui/kit/link_text.h"
#include "ui/kit/text.h"

#include <QHBoxLayout>

SectionTitle::SectionTitle(const QString &title, LinkText *link, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *text = new ZdText(title, ts({}, 24, 18, 600), this);
    // Stretch 1 gives the text all the spare width, which keeps the link at the end.
    row->addWidget(text, 1, Qt::AlignVCenter);
    if (link) row->addWidget(link, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(title);
}
