#pragma once

// What the benchmarks share: a scratch data file made from the delivered schema, with the
// shared connection open on it, and a percentile of measured times.

#include "Db.h"
#include "DeliveredFiles.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace BenchSupport {

// Creates "zt.db" in folder and opens the shared connection on it; false with a message.
inline bool openScratchDataFile(const QTemporaryDir& folder)
{
    const QString dataFile = folder.filePath(QStringLiteral("zt.db"));
    QString error;
    if (!DeliveredFiles::createDataFile(dataFile, &error)) {
        std::fprintf(stderr, "cannot create the data file: %s\n", qPrintable(error));
        return false;
    }
    Db::openFile(dataFile);
    return true;
}

inline double percentile(QList<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const qsizetype index = std::min(values.size() - 1, qsizetype(fraction * double(values.size())));
    return values.at(index);
}

} // namespace BenchSupport
