#pragma once
// QStrings of a record's texts, made in shared blocks: the many short texts of an
// answer cost one allocation per block instead of one each (and one free). A block
// lives while any of its texts does, so a short text kept alone holds at most one
// block (8 KB); a long text gets an allocation of its own.
#include <QByteArrayView>
#include <QString>

// The text of valid UTF-8, as the tape has checked it; anything else is not for here.
QString blockText(QByteArrayView utf8);
