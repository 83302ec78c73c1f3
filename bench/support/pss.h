#pragma once
// The process's proportional set size, as Linux counts it.
#include <QByteArray>
#include <QFile>
#include <QString>

// This process's Pss in KB; -1 where /proc does not tell it.
inline qint64 pssKb() {
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
