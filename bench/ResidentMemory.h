#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <unistd.h>

// The memory the benchmark process holds, in megabytes, as the kernel counts it.
inline double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
    {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) /
                                   (1024.0 * 1024.0)
                             : 0.0;
}
