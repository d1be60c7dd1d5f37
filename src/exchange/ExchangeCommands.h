#pragma once

#include "BookExchange.h"

#include <functional>

class LogWriter;
class QWidget;

// The commands "导入…" and "导出…" of the book windows: the file dialog, the import window,
// the progress of a large file, the summary and the log row. Every dialog goes through the
// dialog seam.
namespace ExchangeCommands {

// Rows from which the work shows a progress window with 取消.
inline constexpr int kProgressFrom = 2000;

// Asks for a file, shows the import window and imports. True when rows were stored (the
// caller reloads its list).
bool importBook(QWidget* parent, ExchangeBook book, LogWriter* log);

// Asks for a file name and writes the rows the statement selects (the whole book when sql is
// empty). The note, when given, is asked for once the file is written and its text added to
// the closing message.
void exportBook(QWidget* parent, ExchangeBook book, LogWriter* log, const QString& sql = {},
                const QVariantList& values = {}, const std::function<QString()>& note = {});

} // namespace ExchangeCommands
