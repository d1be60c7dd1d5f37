#include "TableFile.h"

#include "CsvFile.h"
#include "Db.h"
#include "XlsFile.h"
#include "XlsxFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace TableFile {

QString filter()
{
    return u"表格文件 (*.xlsx *.xls *.csv *.txt);;Excel 工作簿 (*.xlsx);;Excel 97-2003 工作簿 (*.xls);;"
           "CSV 文件 (*.csv);;Unicode 文本 (*.txt)"_s;
}

Table read(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ZtError(u"无法打开文件 %1: %2"_s.arg(shown, file.errorString()));
    const QByteArray start = file.peek(8);
    if (start.isEmpty())
        throw ZtError(u"文件 %1 是空的。"_s.arg(shown));

    Table table;
    if (start.startsWith("PK\x03\x04")) {
        file.close();
        table = XlsxFile::read(path);
    } else if (start.startsWith("\xD0\xCF\x11\xE0")) {
        // The old .xls format and an encrypted workbook are both compound documents; the
        // reader tells them apart.
        file.close();
        table = XlsFile::read(path);
    } else if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF")) {
        // "Unicode 文本" of spreadsheet programs: UTF-16 with a byte-order mark, tab-separated.
        table = CsvFile::read(file.readAll());
    } else {
        const QByteArray bytes = file.readAll();
        if (bytes.contains('\0'))
            throw ZtError(u"文件 %1 不是 CSV 或 XLSX 文件。"_s.arg(shown));
        table = CsvFile::read(bytes);
    }
    bool headerEmpty = true;
    for (const QString& title : std::as_const(table.header))
        headerEmpty = headerEmpty && title.trimmed().isEmpty();
    if (headerEmpty)
        throw ZtError(u"文件 %1 没有内容（第一行应是标题行）。"_s.arg(shown));
    return table;
}

void write(const QString& path, const Table& table)
{
    if (path.endsWith(u".xlsx"_s, Qt::CaseInsensitive)) {
        XlsxFile::write(path, table);
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(CsvFile::write(table)) < 0 || !file.commit())
        throw ZtError(u"无法写入文件 %1: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace TableFile
