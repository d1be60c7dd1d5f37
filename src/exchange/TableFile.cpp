/*
 * Sends table files to their readers and writers. read() checks the path and the size, then tells
 * the kind of file by its first bytes rather than its suffix and hands it to the XLSX, XLS or CSV
 * reader. write() chooses the writer by suffix. Failures are raised as ZtError with the path in
 * native form.
 */
#include "TableFile.h"

#include "CsvFile.h"
#include "Db.h"
#include "OutputFile.h"
#include "XlsFile.h"
#include "XlsxFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace TableFile {

QString filter()
{
    return u"表格文件 (*.xlsx *.xls *.csv *.txt);;Excel 工作簿 (*.xlsx);;Excel 97-2003 工作簿 (*.xls);;"
           "CSV 文件 (*.csv);;Unicode 文本 (*.txt)"_s;
}

Table read(const QString& path, int sheet)
{
    const QString shown = QDir::toNativeSeparators(path);
    // A folder is refused before the file is opened.
    if (QFileInfo(path).isDir())
        throw ZtError(u"%1 是一个文件夹，不是表格文件。"_s.arg(shown));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ZtError(u"无法打开文件 %1: %2"_s.arg(shown, file.errorString()));
    const auto tooLarge = [&shown](qint64 size) {
        // The measured size is shown only when it is known to pass the limit and is below 2^50
        // bytes; tooLarge(0) leaves it out.
        const QString measured = size > TableLimits::kFileBytes && size < qint64(1) << 50
                                     ? u"（%1）"_s.arg(TableLimits::megabytes(size))
                                     : QString();
        return ZtError(u"文件 %1 太大%2，能导入的文件最大 %3。请把它分成几个文件再导入。"_s.arg(
            shown, measured, TableLimits::megabytes(TableLimits::kFileBytes)));
    };
    // A sequential device has no size to trust, so its limit is checked after reading instead.
    if (!file.isSequential() && file.size() > TableLimits::kFileBytes)
        throw tooLarge(file.size());
    // peek leaves the bytes unread, so the text branches below still read from the start.
    const QByteArray start = file.peek(8);
    if (start.isEmpty())
        throw ZtError(u"文件 %1 是空的。"_s.arg(shown));

    Table table;
    if (start.startsWith("PK\x03\x04")) {
        // The file is closed before handing over to a reader that opens the path itself.
        file.close();
        table = XlsxFile::read(path, sheet);
    } else if (start.startsWith("\xD0\xCF\x11\xE0")) {
        // The old .xls format and an encrypted workbook are both compound documents; the
        // reader tells them apart.
        file.close();
        // The sheet choice is not passed on, because this reader takes the first sheet that has
        // rows.
        table = XlsFile::read(path);
    } else if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF")) {
        // "Unicode 文本" of spreadsheet programs: UTF-16 with a byte-order mark, tab-separated.
        const QByteArray bytes = file.read(TableLimits::kFileBytes + 1);
        // Reading one byte past the limit tells a file of exactly the limit apart from a larger
        // one.
        if (bytes.size() > TableLimits::kFileBytes)
            throw tooLarge(0);
        table = CsvFile::read(bytes);
    } else {
        // A device or a pipe has no size to check first: it is read up to the limit.
        const QByteArray bytes = file.read(TableLimits::kFileBytes + 1);
        if (bytes.size() > TableLimits::kFileBytes)
            throw tooLarge(0);
        // Outside UTF-16 text, a NUL byte marks a binary file of another kind.
        if (bytes.contains('\0'))
            throw ZtError(u"文件 %1 不是 CSV 或 XLSX 文件。"_s.arg(shown));
        table = CsvFile::read(bytes);
    }
    bool headerEmpty = true;
    // An empty header list also counts as empty, so a reader that returns no rows at all ends
    // here.
    for (const QString& title : std::as_const(table.header))
        headerEmpty = headerEmpty && title.trimmed().isEmpty();
    if (headerEmpty)
        throw ZtError(u"文件 %1 没有内容（第一行应是标题行）。"_s.arg(shown));
    return table;
}

void write(const QString& path, const Table& table)
{
    // The suffix is compared case-insensitively, and any name that does not end in .xlsx is
    // written as CSV.
    if (path.endsWith(u".xls"_s, Qt::CaseInsensitive))
        throw ZtError(
            u"不能写成旧的 Excel 格式 (.xls)：%1\n请把文件名的结尾改为 .xlsx（Excel 工作簿）或 .csv。"_s.arg(
                QDir::toNativeSeparators(path)));
    if (path.endsWith(u".xlsx"_s, Qt::CaseInsensitive)) {
        XlsxFile::write(path, table);
        return;
    }
    // As in XlsxFile::write, OutputFile writes beside the target, and commit puts the file in
    // place.
    OutputFile file(path);
    file.write(CsvFile::write(table));
    file.commit();
}

} // namespace TableFile
