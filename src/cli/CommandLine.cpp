/*
 * Runs the program without a window: it reads the print, import or export arguments, opens the
 * data file or database server, and then prints waybill records through a template or moves a
 * whole book between a table file and the database. main sets up an offscreen Qt application and
 * hands the arguments to run. run answers --version itself, sends import and export to
 * runExchange, and otherwise parses print options. Both paths go through start, which parses,
 * answers --help and opens the data before any work. Failures arrive as ZtError or std::bad_alloc
 * and become a message on err plus one of the exit codes Printed, BadArguments, DataProblem or
 * OutputProblem.
 */
#include "CommandLine.h"

#include "BookExchange.h"
#include "DatabaseSettings.h"
#include "Db.h"
#include "Fonts.h"
#include "OperationLog.h"
#include "PageRenderer.h"
#include "PrintEngine.h"
#include "PrintOutput.h"
#include "PrintRequest.h"
#include "ProgramFolder.h"
#include "ProgramVersion.h"
#include "SettingsStore.h"
#include "TableFile.h"
#include "TemplateStore.h"
#include "WaybillStore.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QTextStream>

#include <cstdio>
#include <limits>
#include <new>
#include <optional>

using namespace Qt::StringLiterals;

namespace CommandLine {

namespace {

// The operator the log rows name: the command line and the system user who ran it.
const QString kOperatorTag = u"命令行"_s;

// USER is read first; LOGNAME is used only when USER is unset or empty, and the result may still
// be empty.
QString userName()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

// Options that take a value, and where the value goes.
QString* valueSlot(const QString& name, PrintOptions& options)
{
    // Options are matched by exact name only, after any "=value" has been split off. parse also
    // compares the returned pointer by address to tell filter options from output options. Null
    // means the option has no text slot: --from and --to are read as dates, and --marked and
    // --help take no value.
    if (name == u"--template"_s)
        return &options.templateName;
    if (name == u"--pdf"_s)
        return &options.pdfFile;
    if (name == u"--printer"_s)
        return &options.printerName;
    if (name == u"--program-dir"_s)
        return &options.programDir;
    if (name == u"--records"_s)
        return &options.recordsFile;
    if (name == u"--receiver"_s)
        return &options.criteria.receiverName;
    if (name == u"--sender"_s)
        return &options.criteria.senderName;
    if (name == u"--barcode"_s)
        return &options.criteria.barcode;
    if (name == u"--serial-from"_s)
        return &options.criteria.serialFrom;
    if (name == u"--serial-to"_s)
        return &options.criteria.serialTo;
    return nullptr;
}

bool readDay(const QString& text, QDate& day)
{
    // day is overwritten even when the text fails; the caller then returns an error, so the
    // invalid date is never used.
    day = QDate::fromString(text, u"yyyy-MM-dd"_s);
    return day.isValid();
}

bool wholeNumber(const QString& text)
{
    // Only the check matters: the text itself, not the parsed number, goes into the criteria. Text
    // outside the qint64 range, or with a fraction such as "12.5", fails.
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// The records the options print, newest first, read one at a time.
QSqlQuery selectRecords(const PrintOptions& options)
{
    // Uses the program's shared connection, so other statements run on it while this result is
    // open.
    QSqlQuery query(Db::connection());
    // On the data file the rows are read as the walk reaches them. The server's driver would
    // stream a forward-only result and lose it to the next statement on the connection (the
    // log row, a template read), so there the result is read whole.
    query.setForwardOnly(!Db::onServer());
    const BoundStatement select = QueryStore::storedSelect(options.criteria, options.markedOnly);
    // A prepare failure becomes a ZtError, which run turns into DataProblem.
    if (!query.prepare(select.sql))
        throw ZtError(u"无法读取快递单: %1"_s.arg(query.lastError().text()));
    // Values are bound by position, in the order storedSelect lists them for its placeholders.
    for (const QVariant& value : select.values)
        query.addBindValue(value);
    // After exec the query sits before its first row, so the print callback's first next() yields
    // the newest record.
    Db::exec(query);
    return query;
}

int countRecords(const PrintOptions& options)
{
    // Counts the very select that selectRecords runs, wrapped as a derived table, so the count
    // matches the rows the walk will read unless rows change in between.
    const BoundStatement select = QueryStore::storedSelect(options.criteria, options.markedOnly);
    QSqlQuery count = Db::exec(u"select count(*) from ("_s + select.sql + u") selected"_s, select.values);
    // No result row counts as zero records.
    return count.next() ? count.value(0).toInt() : 0;
}

QString outOfMemoryText(const QString& file)
{
    // The path is shown with the platform's separators.
    return u"内存不足, 无法读完文件 %1 (文件太大或已损坏)。\nOut of memory while reading the file."_s.arg(
        QDir::toNativeSeparators(file));
}

// Opens the data file of the program folder (the usual one when programDir is empty); false
// with a message.
bool openDataFile(const QString& programDir, QTextStream& err)
{
    // Sets the override in this process's environment before any path is asked for, so
    // ProgramFolder::file and later lookups in this run use that folder. A relative folder is made
    // absolute against the current directory.
    if (!programDir.isEmpty())
        qputenv(ProgramFolder::kOverrideVariable, QDir(programDir).absolutePath().toLocal8Bit());
    const QString dataFile = ProgramFolder::file(u"data/zt.db"_s);
    // The stored settings decide between the local data file and a server; the data-file path is
    // passed to open either way.
    const DatabaseSettings::Choice choice = DatabaseSettings::read(SettingsStore());
    const bool server = choice.server;
    // Only the local file is checked for existence. A server choice goes straight to open, whose
    // failure is reported below.
    if (!server && !QFileInfo(dataFile).isFile()) {
        err << u"找不到数据文件 %1\nData file not found: %1\n"_s.arg(QDir::toNativeSeparators(dataFile));
        return false;
    }
    try {
        DatabaseSettings::open(choice, dataFile);
    } catch (const ZtError& error) {
        // The message names the server or the file, whichever the choice used.
        if (server)
            err << u"无法连接数据库服务器: %1\nCannot connect to the database server.\n"_s.arg(
                error.message());
        else
            err << u"无法打开数据文件 %1: %2\nCannot open the data file.\n"_s.arg(dataFile, error.message());
        return false;
    }
    return true;
}

// Points the printer at the PDF file or the printer of the options; false with a message.
bool chooseOutput(const PrintOptions& options, QPrinter& printer, QTextStream& err)
{
    // With --pdf, only the target's folder is checked: it must exist and be a directory. The
    // printer itself is left untouched.
    if (!options.pdfFile.isEmpty()) {
        // Said here in words; the painter would only warn that it could not begin. The file
        // itself is set up when the job starts, beside its target (PrintOutput::intoPdfFile).
        const QFileInfo folder(QFileInfo(options.pdfFile).absolutePath());
        if (!folder.exists()) {
            err << u"文件夹 %1 不存在, 无法写入PDF文件。\nThe folder %1 does not exist.\n"_s.arg(
                folder.absoluteFilePath());
            return false;
        }
        if (!folder.isDir()) {
            err << u"%1 不是文件夹, 无法写入PDF文件。\n%1 is not a folder.\n"_s.arg(
                folder.absoluteFilePath());
            return false;
        }
        return true;
    }
    // An empty name means the system's default print queue.
    const QPrinterInfo chosen = options.printerName.isEmpty()
                                    ? QPrinterInfo::defaultPrinter()
                                    : QPrinterInfo::printerInfo(options.printerName);
    // A null info means no such queue, or no default queue at all.
    if (chosen.isNull()) {
        if (options.printerName.isEmpty())
            err << u"没有默认打印机; 请用 --printer 或 --pdf 指定输出。\nNo default printer; use --printer or --pdf.\n"_s;
        else
            err << u"找不到打印机 %1\nPrinter not found: %1\n"_s.arg(options.printerName);
        return false;
    }
    // Only the queue name is set; the resolution chosen in run stays.
    printer.setPrinterName(chosen.printerName());
    return true;
}

} // namespace

bool wanted(int argc, char* argv[])
{
    // With no arguments the window program starts.
    if (argc < 2)
        return false;
    // The window program takes no arguments of its own, only Qt's options for windows
    // ("-platform xcb", "-style fusion"); anything else is for the command line, which answers
    // a word it does not know with the usage rather than opening a window.
    static const QSet<QByteArray> windowOptions{"platform",        "platformpluginpath",
                                                "platformtheme",   "plugin",
                                                "display",         "style",
                                                "stylesheet",      "session",
                                                "reverse",         "widgetcount",
                                                "qwindowgeometry", "qwindowtitle",
                                                "qwindowicon",     "geometry",
                                                "title",           "name",
                                                "dialogs",         "nograb",
                                                "dograb",          "sync",
                                                "fontengine",      "qmljsdebugger"};
    // Only the first argument decides. A bare word such as "print", "import" or a misspelt command
    // goes to the command line, which reports it.
    QByteArray first(argv[1]);
    if (!first.startsWith('-'))
        return true;
    // Strips one or two dashes and any "=value", so "--style=fusion" and "-style" both become
    // "style" and open the window, while "--pdf" becomes "pdf" and goes to the command line.
    first = first.mid(first.startsWith("--") ? 2 : 1);
    if (first.contains('='))
        first.truncate(first.indexOf('='));
    return !windowOptions.contains(first);
}

QString helpText()
{
    // Printed alone for --help, and below the error message when parsing fails.
    return uR"(用法 Usage:
  kddprint print --template 模板名 [--pdf 文件.pdf | --printer 打印机] [条件 criteria…]
  kddprint import --book customers|units|waybills 文件.xlsx|文件.csv
  kddprint export --book customers|units|waybills 文件.xlsx|文件.csv
  kddprint --help
  kddprint --version

用数据文件中的快递单和一个模板打印, 不开窗口, 不用登录, 不需要显示器。
条件与"快递单信息查询打印"窗口相同, 最新的先打印; 不给条件时打印全部快递单。
Prints waybill records of the data file with a template, without a window, a login or a
display. The criteria are those of the query window; newest first; without criteria every
record prints.

  --template 名称 NAME      模板名 (必需)  the template (required)
  --pdf 文件 FILE           打印到一个 PDF 文件  print into one PDF file
  --printer 名称 NAME       打印到这台 CUPS 打印机 (默认: 默认打印机)
                            print on this CUPS queue (default: the default printer)
  --from 日期 DATE          从这天起 (yyyy-MM-dd)  entered on or after this day
  --to 日期 DATE            到这天止 (yyyy-MM-dd)  entered on or before this day
  --serial-from N           序号大于 N  serial numbers above N
  --serial-to M             序号小于 M  serial numbers below M
  --receiver 文字 TEXT      收货方名称以此开头  receiver's name begins with TEXT
  --sender 文字 TEXT        发货方名称以此开头  sender's name begins with TEXT
  --barcode 文字 TEXT       条型码以此开头  barcode begins with TEXT
  --marked                  只打印已选中 (√) 的快递单  only records marked √
  --records 文件 FILE       打印表格文件 (CSV/XLSX, 与导入相同的格式) 中的快递单, 不保存
                            print the records of a CSV/XLSX file (the import's format)
                            without storing them; no criteria with it
  --program-dir 目录 DIR    程序目录 (也可用环境变量 ZT_PROGRAM_DIR)
                            the program folder (or the variable ZT_PROGRAM_DIR)
  --help                    显示本说明  show this help
  --version                 显示版本  show the version

import 把表格文件 (XLSX 或 CSV) 导入客户档案 (customers)、单位档案 (units) 或快递单信息
(waybills), 规则与窗口导入相同: 认识的列标题自动对应, 重复的和日期错误的行跳过并列出,
一次导入要么全部保存要么什么都不改。export 把整个档案写成表格文件 (.xlsx 或 .csv)。
import reads an XLSX or CSV file into a book with the window's rules (known headers map by
themselves, duplicates and bad dates are skipped and listed, all or nothing is stored);
export writes the whole book (.xlsx, otherwise CSV). Both take --program-dir too.

每打印一张, 日志中记一行"快递单连续打印", 操作员为【命令行】。
Each printed page is logged as "快递单连续打印" with the operator 【命令行】.

退出码 Exit codes: 0 已打印 printed; 1 参数错误 bad arguments;
  2 数据文件或模板问题 data file or template problem; 3 打印机或文件问题 printer or file problem.
)"_s;
}

bool parse(const QStringList& arguments, PrintOptions& options, QString& error)
{
    // Starts from fresh options with the widest bounds, so filters left out exclude nothing. The
    // dates run from year 1 to 9999-12-31, and the serial bounds are the qint64 extremes written
    // as text.
    options = PrintOptions();
    options.criteria.startDate = QDate(1, 1, 1);
    options.criteria.endDate = QDate(9999, 12, 31);
    options.criteria.serialFrom = QString::number(std::numeric_limits<qint64>::min());
    options.criteria.serialTo = QString::number(std::numeric_limits<qint64>::max());

    // The first word must be "print", or "--help" or "-h". Those two stay in the list, so the loop
    // below sees them and sets help.
    QStringList rest = arguments;
    if (!rest.isEmpty() && rest.first() == u"print"_s)
        rest.removeFirst();
    else if (rest.isEmpty()) {
        error = u"缺少命令 print\nMissing command: print"_s;
        return false;
    } else if (rest.first() != u"--help"_s && rest.first() != u"-h"_s) {
        const QString word = rest.first();
        error = word.startsWith(u'-')
                    ? u"未知选项 %1\nUnknown option: %1"_s.arg(word)
                    : u"未知命令 %1 (可用的命令: print、import、export)\nUnknown command: %1"_s.arg(word);
        return false;
    }
    for (qsizetype at = 0; at < rest.size(); ++at) {
        QString name = rest.at(at);
        QString value;
        bool inlineValue = false;
        // Only "--" options are split, at the first '=': "--receiver=A=B" gives the name
        // "--receiver" and the value "A=B".
        if (name.startsWith(u"--"_s) && name.contains(u'=')) {
            value = name.mid(name.indexOf(u'=') + 1);
            name = name.left(name.indexOf(u'='));
            inlineValue = true;
        }
        // Help does not stop the loop, so a later bad argument still fails; after the loop it
        // skips the required-option checks.
        if (name == u"--help"_s || name == u"-h"_s) {
            options.help = true;
            continue;
        }
        // "--marked=yes" is not taken here; it reaches valueSlot, gets null and is rejected as
        // unknown.
        if (name == u"--marked"_s && !inlineValue) {
            options.markedOnly = true;
            options.criteriaGiven = true;
            continue;
        }
        // criteriaGiven records that any filter was named, because filters cannot be combined with
        // --records.
        const bool isDay = name == u"--from"_s || name == u"--to"_s;
        QString* slot = valueSlot(name, options);
        if (isDay || slot == &options.criteria.receiverName || slot == &options.criteria.senderName ||
            slot == &options.criteria.barcode || slot == &options.criteria.serialFrom ||
            slot == &options.criteria.serialTo)
            options.criteriaGiven = true;
        if (!slot && !isDay) {
            error = u"未知选项 %1\nUnknown option: %1"_s.arg(name);
            return false;
        }
        // The next argument is taken as the value as it is, even when it starts with "--":
        // "--receiver --marked" sets the receiver to "--marked".
        if (!inlineValue) {
            if (at + 1 >= rest.size()) {
                error = u"选项 %1 缺少值\nOption %1 needs a value"_s.arg(name);
                return false;
            }
            value = rest.at(++at);
        }
        // readDay writes straight into the criteria's start or end date.
        if (isDay) {
            QDate& day = name == u"--from"_s ? options.criteria.startDate : options.criteria.endDate;
            if (!readDay(value, day)) {
                error = u"日期 %1 无效, 请写成 yyyy-MM-dd\nInvalid date %1, write yyyy-MM-dd"_s.arg(value);
                return false;
            }
            continue;
        }
        // Serial bounds are checked as whole numbers but stored as the text given.
        if ((slot == &options.criteria.serialFrom || slot == &options.criteria.serialTo) &&
            !wholeNumber(value)) {
            error = u"序号必须是整数: %1\nA serial number must be a whole number: %1"_s.arg(value);
            return false;
        }
        *slot = value;
    }
    // A help request is answered even without --template.
    if (options.help)
        return true;
    // A name of spaces only counts as missing; run trims the name before every use.
    if (options.templateName.trimmed().isEmpty()) {
        error = u"缺少 --template\nMissing --template"_s;
        return false;
    }
    // Naming neither output is allowed and means the default printer.
    if (!options.pdfFile.isEmpty() && !options.printerName.isEmpty()) {
        error = u"--pdf 与 --printer 只能选一个\n--pdf and --printer exclude each other"_s;
        return false;
    }
    // A records file prints every row it holds, so any filter is refused rather than ignored.
    if (!options.recordsFile.isEmpty() && options.criteriaGiven) {
        error = u"--records 的快递单全部打印, 不能再加查询条件\n--records prints every record of the file; "
                "it takes no criteria"_s;
        return false;
    }
    return true;
}

QList<qint64> serials(const PrintOptions& options)
{
    // Collects the A00 column of each selected row, in the select's order, newest first.
    QList<qint64> found;
    QSqlQuery query = selectRecords(options);
    while (query.next())
        found << query.value(u"A00"_s).toLongLong();
    return found;
}

bool parse(const QStringList& arguments, ExchangeOptions& options, QString& error)
{
    options = ExchangeOptions();
    // The first word names the direction; everything after it is read below.
    if (arguments.isEmpty() || (arguments.first() != u"import"_s && arguments.first() != u"export"_s)) {
        error = u"缺少命令 import 或 export\nMissing command: import or export"_s;
        return false;
    }
    options.importing = arguments.first() == u"import"_s;
    QString bookName;
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        QString name = arguments.at(at);
        // Any word that does not start with "--" is the file, except "-h". A single-dash word such
        // as "-x" is taken as a file name too.
        if (!name.startsWith(u"--"_s) && name != u"-h"_s) {
            if (!options.file.isEmpty()) {
                error = u"只能给一个文件: %1\nOnly one file, not also %1"_s.arg(name);
                return false;
            }
            options.file = name;
            continue;
        }
        if (name == u"--help"_s || name == u"-h"_s) {
            options.help = true;
            continue;
        }
        QString value;
        // The value is split at the first '=' here too; otherwise the next argument is the value,
        // whatever it looks like.
        if (name.contains(u'=')) {
            value = name.mid(name.indexOf(u'=') + 1);
            name = name.left(name.indexOf(u'='));
        } else if (at + 1 < arguments.size()) {
            value = arguments.at(++at);
        } else {
            error = u"选项 %1 缺少值\nOption %1 needs a value"_s.arg(name);
            return false;
        }
        if (name == u"--book"_s)
            bookName = value;
        else if (name == u"--program-dir"_s)
            options.programDir = value;
        else {
            error = u"未知选项 %1\nUnknown option: %1"_s.arg(name);
            return false;
        }
    }
    if (options.help)
        return true;
    // Book names match exactly and in lower case. A missing --book leaves the name empty and fails
    // here.
    static const QMap<QString, ExchangeBook> books{{u"customers"_s, ExchangeBook::Customers},
                                                   {u"units"_s, ExchangeBook::SenderUnits},
                                                   {u"waybills"_s, ExchangeBook::Waybills}};
    if (!books.contains(bookName)) {
        error = u"--book 必须是 customers、units 或 waybills\n--book must be customers, units or waybills"_s;
        return false;
    }
    options.book = books.value(bookName);
    // The file is checked only after the book, so a run missing both reports the book.
    if (options.file.isEmpty()) {
        error = u"缺少文件名\nMissing the file"_s;
        return false;
    }
    return true;
}

namespace {

int runImport(const ExchangeOptions& options, QTextStream& out, QTextStream& err)
{
    BookExchange::ImportResult result;
    QStringList leftOut;
    QString headerNote;
    try {
        // Exports often start with a title row and a blank row above the real header.
        const Table read = TableFile::read(options.file);
        // headerRecord finds the header line and withHeaderAt rebases the table on it. A later
        // headerLine than the file's own means rows above the header were dropped, and the user is
        // told.
        const Table table = BookExchange::withHeaderAt(read, BookExchange::headerRecord(options.book, read));
        if (table.headerLine > read.headerLine)
            headerNote =
                u"标题行是第 %1 行，上面的行未导入。\nThe header is line %1; the lines above it were not imported.\n"_s
                    .arg(table.headerLine);
        // A workbook whose first sheet is empty is read from the first sheet that has rows.
        if (!read.note.isEmpty())
            headerNote += read.note + u"\n"_s;
        // One target per file column, with an empty text for a column no known header maps.
        const QStringList mapping = BookExchange::defaultMapping(options.book, table.header);
        // The command line has no drop-downs: the file's header is what it goes by.
        if (const QStringList missing = BookExchange::missingTargets(options.book, mapping);
            !missing.isEmpty())
            throw ZtError(
                u"文件的标题行（第 %1 行）中没有能导入为“%2”的列。请把这一列的标题改为能识别的标题，"
                "例如“%3”，再导入。\nNo column of the header (line %1) is imported as %2; "
                "rename that column's header."_s.arg(table.headerLine)
                    .arg(missing.first(),
                         BookExchange::knownHeaderWords(options.book, missing.first(), 3).join(u"”“"_s)));
        // Lists nonblank headers with no target, so the user sees which of the file's columns were
        // not stored.
        for (qsizetype column = 0; column < table.header.size(); ++column) {
            if (mapping.value(column).isEmpty() && !table.header.at(column).trimmed().isEmpty())
                leftOut << table.header.at(column).trimmed();
        }
        // The log row is stored with the rows, in the import's one transaction: a log row that
        // cannot be written leaves the book unchanged, as the message says.
        result = BookExchange::importTable(options.book, table, mapping, {}, [&] {
            OperationLog::write(BookExchange::importLogText(options.book), kOperatorTag, userName());
        });
    } catch (const ZtError& problem) {
        // Both failures leave the book unchanged, so both give the same message and DataProblem.
        err << problem.message() << u"\n导入失败, "_s << BookExchange::bookName(options.book)
            << u"没有改变。\nImport failed; the book is unchanged.\n"_s;
        return DataProblem;
    } catch (const std::bad_alloc&) {
        err << outOfMemoryText(options.file) << u"\n导入失败, "_s << BookExchange::bookName(options.book)
            << u"没有改变。\nImport failed; the book is unchanged.\n"_s;
        return DataProblem;
    }
    // The summary line comes first, then the English counts, then any note about the header line
    // or the sheet that was read.
    out << result.summary() << u'\n'
        << u"Imported %1, skipped %2\n"_s.arg(result.imported).arg(result.skipped.size()) << headerNote;
    // The columns no known header maps: the user sees what the file held that was not stored.
    if (!leftOut.isEmpty())
        out << u"未导入的列: %1\nColumns not imported: %1\n"_s.arg(leftOut.join(u", "_s));
    // Each skipped row is listed with its line in the file and the reason.
    for (const BookExchange::SkippedRow& row : std::as_const(result.skipped))
        out << u"第 %1 行: %2\n"_s.arg(row.line).arg(row.reason);
    return Printed;
}

int runExport(const ExchangeOptions& options, QTextStream& out, QTextStream& err)
{
    Table table;
    try {
        // Three stages, each with its own exit code: reading the book fails with DataProblem,
        // writing the file with OutputProblem, and logging with DataProblem.
        table = BookExchange::exportTable(options.book, BookExchange::wholeBookStatement(options.book));
    } catch (const ZtError& problem) {
        err << problem.message() << u'\n';
        return DataProblem;
    } catch (const std::bad_alloc&) {
        err << u"内存不足, 无法读出整个档案, 没有导出。\nOut of memory; nothing was exported.\n"_s;
        return DataProblem;
    }
    try {
        // The file is written before the log row, so a failed write leaves no log row.
        TableFile::write(options.file, table);
    } catch (const ZtError& problem) {
        err << problem.message() << u'\n';
        return OutputProblem;
    }
    try {
        OperationLog::write(BookExchange::exportLogText(options.book), kOperatorTag, userName());
    } catch (const ZtError& problem) {
        // The file is complete; the message says so rather than calling the export failed.
        err << u"已导出 %1 条: %2, 但操作日志没有记下: %3\nExported; the log row could not be written.\n"_s
                   .arg(table.rows.size())
                   .arg(options.file, problem.message());
        // The file stays in place, but the run still reports DataProblem because the log row is
        // missing.
        return DataProblem;
    }
    out << u"已导出 %1 条: %2\nExported %1 rows: %2\n"_s.arg(table.rows.size()).arg(options.file);
    return Printed;
}

// The start every command shares: the arguments read, --help answered, the data file opened.
// The exit code when the command ends there, otherwise nothing.
template <typename Options>
std::optional<int> start(const QStringList& arguments, Options& options, QTextStream& out, QTextStream& err)
{
    QString error;
    // On a parse error the message, a blank line and the full usage all go to err.
    if (!parse(arguments, options, error)) {
        err << error << u"\n\n"_s << helpText();
        return BadArguments;
    }
    // Help is answered before the data is opened, so it works without a data file.
    if (options.help) {
        out << helpText();
        return Printed;
    }
    if (!openDataFile(options.programDir, err))
        return DataProblem;
    // nullopt tells the caller to go on with the data open.
    return std::nullopt;
}

int runExchange(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    ExchangeOptions options;
    if (const std::optional<int> ended = start(arguments, options, out, err))
        return *ended;
    // Import and export share start, and then split on the first word.
    return options.importing ? runImport(options, out, err) : runExport(options, out, err);
}

} // namespace

QString versionText()
{
    return u"kddprint "_s + QString::fromUtf16(kProgramVersion);
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    // Only "--version" on its own is answered here; with other words it goes to the print parser
    // and fails there.
    if (arguments == QStringList{u"--version"_s}) {
        out << versionText() << u'\n';
        return Printed;
    }
    // Import and export have their own parser; anything else is parsed as print.
    if (!arguments.isEmpty() && (arguments.first() == u"import"_s || arguments.first() == u"export"_s))
        return runExchange(arguments, out, err);
    PrintOptions options;
    if (const std::optional<int> ended = start(arguments, options, out, err))
        return *ended;

    // The trimmed name is used for the lookup, the job's document name and slot 0 of each page.
    const QString templateName = options.templateName.trimmed();
    // The engine is optional so that it is built only after the name is known to exist, inside the
    // try, where its failures become DataProblem.
    std::optional<PrintEngine> engine;
    QSqlQuery records;
    QList<WaybillRecord> fileRecords; // with --records: the file's records, never stored
    int count = 0;
    try {
        if (!TemplateStore::nameInUse(templateName)) {
            err << u"没有名为 %1 的模板\nNo template named %1\n"_s.arg(templateName);
            return DataProblem;
        }
        engine.emplace(templateName);
        // Without --records, the count is taken before the rows are selected. With --records the
        // rows come from the file and nothing is stored.
        if (options.recordsFile.isEmpty()) {
            count = countRecords(options);
            records = selectRecords(options);
        } else {
            const Table read = TableFile::read(options.recordsFile);
            const Table table =
                BookExchange::withHeaderAt(read, BookExchange::headerRecord(ExchangeBook::Waybills, read));
            BookExchange::ImportResult skipped;
            // Rows that cannot become records are reported on err, but they do not stop the job;
            // only the rest are counted and printed.
            fileRecords = BookExchange::waybillRecords(
                table, BookExchange::defaultMapping(ExchangeBook::Waybills, table.header), skipped);
            for (const BookExchange::SkippedRow& row : std::as_const(skipped.skipped))
                err << u"第 %1 行未打印: %2\nLine %1 not printed\n"_s.arg(row.line).arg(row.reason);
            count = int(fileRecords.size());
        }
    } catch (const ZtError& problem) {
        err << problem.message() << u'\n';
        return DataProblem;
    } catch (const std::bad_alloc&) {
        err << outOfMemoryText(options.recordsFile) << u"\n没有打印。\n"_s;
        return DataProblem;
    }
    // With nothing to print the message goes to err, yet the exit code is Printed (0).
    if (count == 0) {
        err << u"没有符合条件的快递单, 没有打印。\nNo records match; nothing printed.\n"_s;
        return Printed;
    }

    // The output is checked only after the records, so a data problem is reported before a printer
    // problem.
    QPrinter printer(QPrinter::HighResolution);
    if (!chooseOutput(options, printer, err))
        return OutputProblem;
    // Nobody is there to ask: the job prints, and the fields it prints cut are named.
    if (const QStringList outside = engine->fieldsOffPaper(); !outside.isEmpty()) {
        err << u"警告: "_s << PrintComposition::outsidePageWarning(outside)
            << u"\nWarning: fields off the paper print cut: "_s << outside.join(u", "_s) << u'\n';
    }

    // Slot 0 of each page holds the template name, and slots 1 to n hold the print columns in
    // order. The list is sized by kSlots.
    const QStringList& columns = WaybillStore::printColumns();
    // Hands the engine the page count and a callback that builds the texts of one page. The file
    // branch reads the record at index; the database branch ignores index and takes the next row,
    // so pages follow the query's order.
    const PrintRecords source{count, [&](int index) {
                                  QStringList texts(PrintRequest::kSlots);
                                  texts[0] = templateName;
                                  // With --records and a nonzero count, the list is never empty,
                                  // so this picks the file branch.
                                  if (!fileRecords.isEmpty()) {
                                      const WaybillRecord& record = fileRecords.at(index);
                                      for (qsizetype slot = 1; slot <= columns.size(); ++slot)
                                          texts[slot] = record.value(columns[slot - 1]).trimmed();
                                      return texts;
                                  }
                                  // Fewer rows than counted means rows were deleted after the
                                  // count. The ZtError ends the job with OutputProblem.
                                  if (!records.next())
                                      throw ZtError(u"打印时快递单被删除了。"_s);
                                  for (qsizetype slot = 1; slot <= columns.size(); ++slot)
                                      texts[slot] = records.value(columns[slot - 1]).toString().trimmed();
                                  return texts;
                              }};
    int printed = 0;
    // Run directly or inside intoPdfFile. It names the job, takes the page layout from the
    // template's empty page, and prints, writing one log row per page.
    const auto printAll = [&] {
        printer.setDocName(u"快递单 %1"_s.arg(templateName));
        PageRenderer::applyLayout(printer, engine->emptyPage());
        // A log row that cannot be written throws out of print and ends the job with
        // OutputProblem.
        printed = engine->print(printer, source, [&](int) {
            OperationLog::write(u"快递单连续打印"_s, kOperatorTag, userName());
        });
    };
    try {
        // A PDF file is written beside its target and put in place only when complete: a job
        // that fails part way leaves no file, and an earlier file as it was.
        if (options.pdfFile.isEmpty())
            printAll();
        else
            PrintOutput::intoPdfFile(printer, options.pdfFile, printAll);
    } catch (const ZtError& problem) {
        err << problem.message() << u'\n';
        return OutputProblem;
    } catch (const std::bad_alloc&) {
        err << u"内存不足, 打印没有完成。\nOut of memory; the job was not completed.\n"_s;
        return OutputProblem;
    }
    // Barcode texts that Code 128 cannot encode were printed without bars; they are named only
    // after the job.
    if (!engine->unencodable().isEmpty()) {
        err << u"警告: "_s << PrintComposition::unencodableWarning(engine->unencodable())
            << u"\nWarning: barcode numbers Code 128 cannot encode printed without bars: "_s
            << engine->unencodable().join(u", "_s) << u'\n';
    }
    // The summary names the PDF path, or the print queue the job went to.
    const QString where = options.pdfFile.isEmpty() ? printer.printerName() : options.pdfFile;
    // The English word follows the count: 1 gives "Printed 1 page", and 3 gives "Printed 3 pages".
    out << u"已打印 %1 张: %2\nPrinted %1 %3: %2\n"_s.arg(printed).arg(where,
                                                                       printed == 1 ? u"page"_s : u"pages"_s);
    return Printed;
}

int main(int argc, char* argv[])
{
    // No window is ever shown: the offscreen platform draws the pages, and a DISPLAY that
    // names a display that does not answer (a closed remote session) cannot abort the job.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application must exist before fonts are installed or printers are looked up.
    QGuiApplication application(argc, argv);
    // Installs the program's fonts so pages draw the same without a desktop session.
    Fonts::install();
    // Taken from the application rather than from argv, so the options Qt handled itself are not
    // seen as unknown.
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program's own name, leaving the command word first.
    arguments.removeFirst();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return run(arguments, out, err);
}

} // namespace CommandLine
