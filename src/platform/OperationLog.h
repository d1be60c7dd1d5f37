#pragma once

#include <QString>

// The writer of the operation log. The main window is the one writer of the program; the
// windows it opens are handed this interface to log what they do.
class LogWriter {
public:
    virtual ~LogWriter() = default;
    virtual void writeLog(const QString& text) = 0;
};

// The statements on table rz.
namespace OperationLog {

// One row: today's date, an empty computer name (A02), the operator as 【tag】name, the text,
// the desk's name (A05, shown as 计算机名) and the time of day as HH:mm:ss (A06).
void write(const QString& text, const QString& operatorTag = {}, const QString& operatorName = {});

// Empties the log.
void clear();

// The select the log window shows: every row, newest first.
QString listStatement();

} // namespace OperationLog
