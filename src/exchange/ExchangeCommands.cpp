/*
 * Runs the import and export commands of a book window. Each command asks for a file through the
 * dialog seam, hands the rows to BookExchange and reports the outcome. An import reads the file
 * and lets ImportWindow fix the header row and the mapping. It then stores the mapping, imports
 * with a progress window for large tables, writes the log row and offers to save the skipped rows.
 * An export first counts the selected rows so the progress window knows its total, then builds the
 * table, writes the file and logs it; a log row that fails is reported on its own, because the
 * rows or the file are already done.
 */
#include "ExchangeCommands.h"

#include "Db.h"
#include "Dialogs.h"
#include "ImportWindow.h"
#include "OperationLog.h"
#include "TableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <memory>
#include <new>

using namespace Qt::StringLiterals;

namespace ExchangeCommands {

namespace {

// A progress report for work on total rows, or none when the work is short.
BookExchange::Progress progressFor(QWidget* parent, const QString& caption, int total,
                                   std::unique_ptr<Dialogs::Progress>& window)
{
    // Below kProgressFrom rows the empty callback shows no window, and the caller's window pointer
    // stays null.
    if (total < kProgressFrom)
        return {};
    // The caller's pointer owns the window. The returned callback holds only its raw address, so
    // it must not be called once the caller resets that pointer.
    window = dialogs().progress(parent, caption, total);
    Dialogs::Progress* shown = window.get();
    return [shown, caption, total](int done) {
        return shown->advance(done, u"正在%1 %2 / %3"_s.arg(caption).arg(done).arg(total));
    };
}

// A null log means the book keeps no log row, and the call then does nothing.
void writeLog(LogWriter* log, const QString& text)
{
    if (log)
        log->writeLog(text);
}

} // namespace

bool importBook(QWidget* parent, ExchangeBook book, LogWriter* log)
{
    const QString name = BookExchange::bookName(book);
    const QString path =
        dialogs().openFileName(parent, u"导入%1"_s.arg(name), QDir::homePath(), TableFile::filter());
    if (path.isEmpty())
        return false;

    Table table;
    try {
        table = TableFile::read(path);
        // A file with a header but no rows stops here, before the import window opens.
        if (table.rows.isEmpty())
            throw ZtError(u"文件只有标题行，没有可导入的数据。"_s);
    } catch (const ZtError& error) {
        dialogs().error(parent, error.message());
        return false;
    } catch (const std::bad_alloc&) {
        dialogs().error(parent, u"内存不足，文件 %1 太大，无法读取。"_s.arg(QDir::toNativeSeparators(path)));
        return false;
    }

    ImportWindow window(book, table, parent, path);
    if (window.exec() != QDialog::Accepted)
        return false;
    // The mapping is stored as soon as the user presses 导入, so it is kept even when the import
    // that follows fails or is cancelled.
    window.rememberMapping();

    BookExchange::ImportResult result;
    try {
        std::unique_ptr<Dialogs::Progress> progress;
        // The progress callback borrows the window held in progress. Resetting it right after the
        // import, or unwinding out of the try block, closes the window before any message below is
        // shown.
        result = BookExchange::importTable(
            book, window.table(), window.mapping(),
            progressFor(parent, u"导入"_s, int(window.table().rows.size()), progress));
        progress.reset();
    } catch (const ZtError& error) {
        dialogs().error(parent, u"%1\n导入失败，%2没有改变。"_s.arg(error.message(), name));
        return false;
    } catch (const std::bad_alloc&) {
        dialogs().error(parent, u"内存不足，文件 %1 太大，无法导入。\n导入失败，%2没有改变。"_s.arg(
                                    QDir::toNativeSeparators(path), name));
        return false;
    }
    // The rows are stored now: a log row that cannot be written is said as such, never as a
    // failed import.
    if (!result.cancelled) {
        try {
            writeLog(log, BookExchange::importLogText(book));
        } catch (const ZtError& error) {
            dialogs().error(parent, u"已导入，但操作日志没有记下：\n%1"_s.arg(error.message()));
        }
    }
    // A cancelled import, or one with no skipped rows, ends with the summary alone. The result is
    // true only when at least one row was stored.
    if (result.cancelled || result.skipped.isEmpty()) {
        dialogs().message(parent, u"导入"_s, result.summary(), Dialogs::Icon::Information);
        return result.imported > 0;
    }

    QStringList lines;
    // Only the first 10 skipped rows are listed, each by its file line, and an ellipsis line marks
    // the rest: 14 skipped rows show 10 lines and then …….
    for (const BookExchange::SkippedRow& row : std::as_const(result.skipped).mid(0, 10))
        lines << u"第 %1 行：%2"_s.arg(row.line).arg(row.reason);
    if (result.skipped.size() > 10)
        lines << u"……"_s;
    if (dialogs().question(
            parent, u"导入"_s,
            u"%1\n\n%2\n\n把跳过的行保存为 CSV 文件吗？"_s.arg(result.summary(), lines.join(u'\n')))) {
        // The skipped rows are offered for saving beside the imported file, written under the
        // imported table's header.
        const QString skippedPath = dialogs().saveFileName(
            parent, u"保存跳过的行"_s, QFileInfo(path).absoluteDir().filePath(u"跳过的行.csv"_s),
            u"CSV 文件 (*.csv)"_s);
        if (!skippedPath.isEmpty())
            guarded(parent,
                    [&] { TableFile::write(skippedPath, result.skippedTable(window.table().header)); });
    }
    return result.imported > 0;
}

void exportBook(QWidget* parent, ExchangeBook book, LogWriter* log, const QString& sql,
                const QVariantList& values, const std::function<QString()>& note)
{
    const QString name = BookExchange::bookName(book);
    const QString path =
        dialogs().saveFileName(parent, u"导出%1"_s.arg(name), QDir::home().filePath(name + u".xlsx"_s),
                               u"Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)"_s);
    if (path.isEmpty())
        return;
    // An empty statement means the whole book.
    const QString select = sql.isEmpty() ? BookExchange::wholeBookStatement(book) : sql;
    guarded(parent, [&] {
        // The statement is wrapped as a subquery so its rows are counted with the same bound
        // values. A count query that returns no row gives 0, and so no progress window.
        QSqlQuery count = Db::exec(u"select count(*) from ("_s + select + u") listed"_s, values);
        const int total = count.next() ? count.value(0).toInt() : 0;
        std::unique_ptr<Dialogs::Progress> progress;
        bool cancelled = false;
        const Table table = BookExchange::exportTable(
            book, select, values, progressFor(parent, u"导出"_s, total, progress), &cancelled);
        progress.reset();
        // A cancelled export returns before TableFile::write, so no file is created or replaced.
        if (cancelled) {
            tip(parent, u"导出已取消，没有写文件。"_s);
            return;
        }
        TableFile::write(path, table);
        // The note is asked for only after the file is written.
        const QString more = note ? note() : QString();
        const QString done =
            u"已导出 %1 条记录到\n%2"_s.arg(table.rows.size()).arg(QDir::toNativeSeparators(path)) +
            (more.isEmpty() ? QString() : u"\n"_s + more);
        try {
            writeLog(log, BookExchange::exportLogText(book));
        } catch (const ZtError& error) {
            // The file is complete: the message says so, and what could not be logged.
            dialogs().error(parent, u"%1\n但操作日志没有记下：\n%2"_s.arg(done, error.message()));
            return;
        }
        tip(parent, done);
    });
}

} // namespace ExchangeCommands
