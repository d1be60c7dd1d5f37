#include "BookExchange.h"

#include "AddressBook.h"
#include "AddressBookStore.h"
#include "Db.h"
#include "PinyinWubi.h"
#include "WaybillStore.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

using namespace Qt::StringLiterals;

namespace BookExchange {

namespace {

// How often the progress is told, in rows.
constexpr int kProgressStep = 500;

struct BookTexts {
    QString name;
    QList<ExchangeColumn> exported;
    // The other words a file may use for a target, besides the export titles.
    QList<std::pair<QString, QStringList>> words;
};

// Words of the address books: their own input labels and the order-export words.
QList<std::pair<QString, QStringList>> addressBookWords()
{
    return {
        {u"A01"_s, {u"编码"_s, u"编号"_s, u"客户编码"_s, u"客户编号"_s, u"单位编码"_s}},
        {u"A02"_s,
         {u"名称"_s, u"收件人"_s, u"收货人"_s, u"姓名"_s, u"收货方名称"_s, u"收件人姓名"_s, u"客户名称"_s,
          u"单位名称"_s, u"客户"_s}},
        {u"A05"_s,
         {u"地址"_s, u"收货地址"_s, u"详细地址"_s, u"收件地址"_s, u"收件人地址"_s, u"收货方地址"_s}},
        {u"A06"_s, {u"电话"_s, u"固定电话"_s, u"收件人电话"_s, u"收货方电话"_s}},
        {u"A07"_s, {u"手机"_s, u"收件人手机"_s, u"联系电话"_s, u"手机号"_s, u"手机号码"_s, u"收货方手机"_s}},
        {u"A08"_s, {u"联系人"_s, u"收货方联系人"_s}},
        {u"A09"_s, {u"邮编"_s, u"邮政编码"_s, u"收货方邮编"_s}},
        {kProvincePart, {u"省"_s, u"省份"_s}},
        {kCityPart, {u"市"_s, u"城市"_s}},
        {kDistrictPart, {u"区"_s, u"县"_s, u"区县"_s, u"区/县"_s}},
    };
}

// The export columns of an address book: the grid's columns the two books share, the book's own
// grid columns, then the codes the grid does not show.
QList<ExchangeColumn> addressBookColumns(const QList<ExchangeColumn>& ownGridColumns)
{
    return QList<ExchangeColumn>{{u"A01"_s, u"编号"_s}, {u"A02"_s, u"名称"_s}, {u"A05"_s, u"地址"_s},
                                 {u"A06"_s, u"电话"_s}, {u"A07"_s, u"手机"_s}, {u"A08"_s, u"联系人"_s},
                                 {u"A09"_s, u"邮编"_s}} +
           ownGridColumns + QList<ExchangeColumn>{{u"A03"_s, u"拼音码"_s}, {u"A04"_s, u"五笔码"_s}};
}

const BookTexts& textsOf(ExchangeBook book)
{
    static const BookTexts customers{
        u"客户档案"_s,
        addressBookColumns({{u"B1"_s, u"国家"_s}, {u"B2"_s, u"省份"_s}, {u"B3"_s, u"倒付帐号"_s}}),
        addressBookWords() +
            QList<std::pair<QString, QStringList>>{{u"B1"_s, {u"国家"_s}},
                                                   {u"B3"_s, {u"倒付帐号"_s, u"倒付账号"_s}}},
    };
    static const BookTexts senderUnits{
        u"单位档案"_s,
        addressBookColumns({{u"A10"_s, u"签名"_s}}),
        addressBookWords() + QList<std::pair<QString, QStringList>>{{u"A10"_s, {u"签名"_s}}},
    };
    static const BookTexts waybills{
        u"快递单信息"_s,
        {{u"A00"_s, u"序号"_s},       {u"A19"_s, u"条型码"_s},       {u"A12"_s, u"日期"_s},
         {u"A16"_s, u"收货方名称"_s}, {u"A01"_s, u"收货方地址"_s},   {u"A03"_s, u"收货方电话"_s},
         {u"A04"_s, u"收货方手机"_s}, {u"A02"_s, u"联系人"_s},       {u"A17"_s, u"邮编"_s},
         {u"B1"_s, u"国家"_s},        {u"B2"_s, u"省份"_s},          {u"B3"_s, u"倒付帐号"_s},
         {u"A09"_s, u"发货方名称"_s}, {u"A05"_s, u"发货方地址"_s},   {u"A07"_s, u"发货方电话"_s},
         {u"A08"_s, u"发货方手机"_s}, {u"A06"_s, u"发货方联系人"_s}, {u"A18"_s, u"发货方邮编"_s},
         {u"A10"_s, u"签名"_s},       {u"A11"_s, u"物品"_s}},
        {
            {u"A19"_s, {u"条形码"_s, u"运单号"_s, u"快递单号"_s, u"物流单号"_s, u"运单编号"_s}},
            {u"A12"_s, {u"日期"_s, u"发货日期"_s}},
            {u"A16"_s, {u"收件人"_s, u"收货人"_s, u"姓名"_s, u"收件人姓名"_s, u"收货人姓名"_s, u"名称"_s}},
            {u"A01"_s, {u"地址"_s, u"收货地址"_s, u"详细地址"_s, u"收件地址"_s, u"收件人地址"_s}},
            {u"A03"_s, {u"电话"_s, u"固定电话"_s, u"收件人电话"_s}},
            {u"A04"_s,
             {u"手机"_s, u"收件人手机"_s, u"联系电话"_s, u"手机号"_s, u"手机号码"_s, u"收货人手机"_s}},
            {u"A02"_s, {u"收货方联系人"_s}},
            {u"A17"_s, {u"收货方邮编"_s, u"邮政编码"_s}},
            {u"B3"_s, {u"倒付账号"_s}},
            {u"A09"_s, {u"寄件人"_s, u"发件人"_s}},
            {u"A05"_s, {u"寄件地址"_s, u"发件地址"_s}},
            {u"A08"_s, {u"寄件人手机"_s, u"发件人手机"_s}},
            {u"A11"_s, {u"商品名称"_s, u"宝贝标题"_s, u"商品"_s, u"商品标题"_s, u"货品名称"_s}},
            {kProvincePart, {u"省"_s, u"省份"_s}},
            {kCityPart, {u"市"_s, u"城市"_s}},
            {kDistrictPart, {u"区"_s, u"县"_s, u"区县"_s, u"区/县"_s}},
        },
    };
    switch (book) {
    case ExchangeBook::Customers:
        return customers;
    case ExchangeBook::SenderUnits:
        return senderUnits;
    case ExchangeBook::Waybills:
        break;
    }
    return waybills;
}

// Every known header of a book, normalised, with its target. The words come before the export
// titles so that 省份 is read as the province part, which also fills the province column.
QHash<QString, QString> knownHeaders(ExchangeBook book)
{
    QHash<QString, QString> known;
    const BookTexts& texts = textsOf(book);
    for (const auto& [target, words] : texts.words) {
        for (const QString& word : words)
            known.insert(normalisedHeader(word), target);
    }
    for (const ExchangeColumn& column : texts.exported) {
        if (column.column != u"A00"_s && !known.contains(normalisedHeader(column.title)))
            known.insert(normalisedHeader(column.title), column.column);
    }
    return known;
}

bool isAddressBook(ExchangeBook book)
{
    return book != ExchangeBook::Waybills;
}

const AddressBook& storedBook(ExchangeBook book)
{
    return addressBook(book == ExchangeBook::Customers ? AddressBookKind::Customers
                                                       : AddressBookKind::SenderUnits);
}

// The address column and the province column of a book (the latter empty where it has none).
QString addressColumn(ExchangeBook book)
{
    return isAddressBook(book) ? u"A05"_s : u"A01"_s;
}
QString provinceColumn(ExchangeBook book)
{
    return book == ExchangeBook::SenderUnits ? QString() : u"B2"_s;
}

// The address of separate parts: province, city and district before the detailed address,
// each left out where the detailed address already goes on with it. A city the same as its
// province (北京市, 北京市) is written once.
QString joinedAddress(const QStringList& parts, const QString& detail)
{
    QString rest = detail;
    QString lead;
    for (const QString& part : parts) {
        if (part.isEmpty() || lead.endsWith(part))
            continue;
        lead += part;
        if (rest.startsWith(part))
            rest = rest.mid(part.size());
    }
    return lead + rest;
}

// A date as a file may hold it: 2024-03-05, 2024/3/5, 2024.3.5, 20240305, 2024年3月5日, each
// possibly followed by a time. An invalid QDate when it is none.
QDate fileDate(const QString& text)
{
    static const QRegularExpression separated(
        u"^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"_s);
    static const QRegularExpression compact(u"^(\\d{4})(\\d{2})(\\d{2})$"_s);
    QRegularExpressionMatch match = separated.match(text);
    if (!match.hasMatch())
        match = compact.match(text);
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

// Gives the connection a page cache of 64 MB while it lives, and the old one back after.
class LargerPageCache {
public:
    LargerPageCache()
    {
        // The server keeps its own cache; this is about the data file's connection.
        if (Db::onServer())
            return;
        QSqlQuery size = Db::exec(u"pragma cache_size"_s);
        m_previous = size.next() ? size.value(0).toInt() : -2000;
        Db::exec(u"pragma cache_size = -65536"_s);
    }
    ~LargerPageCache()
    {
        if (Db::onServer())
            return;
        try {
            Db::exec(u"pragma cache_size = %1"_s.arg(m_previous));
        } catch (const ZtError&) {
            // The cache size only matters for speed; the connection goes on either way.
        }
    }
    LargerPageCache(const LargerPageCache&) = delete;
    LargerPageCache& operator=(const LargerPageCache&) = delete;

private:
    int m_previous = -2000;
};

// The values of one row of the file by target column, with the address parts joined as the
// import joins them.
QMap<QString, QString> rowValues(ExchangeBook book, const QStringList& fields, const QStringList& mapping,
                                 bool joinParts)
{
    QMap<QString, QString> values;
    for (qsizetype column = 0; column < fields.size() && column < mapping.size(); ++column) {
        if (!mapping.at(column).isEmpty())
            values.insert(mapping.at(column), fields.at(column).trimmed());
    }
    const QString province = values.take(kProvincePart);
    const QString city = values.take(kCityPart);
    const QString district = values.take(kDistrictPart);
    if (!province.isEmpty() && !provinceColumn(book).isEmpty() &&
        values.value(provinceColumn(book)).isEmpty())
        values.insert(provinceColumn(book), province);
    if (joinParts) {
        const QString address = addressColumn(book);
        values.insert(address, joinedAddress({province, city, district}, values.value(address)));
    }
    return values;
}

// One row of the file as the record it gives the book, or nothing when the row is skipped: a
// row with more or fewer fields than the header, or a waybill whose date is no date. A skipped
// row is listed in result with its reason. Waybill records come dated (the file's date, else
// today's); the codes of an address book entry are left as the file gives them.
std::optional<QMap<QString, QString>> recordOfRow(ExchangeBook book, const QStringList& fields,
                                                  qsizetype width, int line, const QStringList& mapping,
                                                  bool joinParts, ImportResult& result)
{
    const auto skip = [&](const QString& reason, int& count) {
        result.skipped << SkippedRow{line, reason, fields};
        ++count;
        return std::nullopt;
    };
    if (fields.size() != width)
        return skip(u"字段数 %1 与标题行的 %2 不符"_s.arg(fields.size()).arg(width), result.raggedRows);
    QMap<QString, QString> values = rowValues(book, fields, mapping, joinParts);
    if (isAddressBook(book))
        return values;
    const QString dateText = values.take(u"A12"_s);
    const QDate day = dateText.isEmpty() ? QDate() : fileDate(dateText);
    if (!dateText.isEmpty() && !day.isValid())
        return skip(u"日期 %1 无效"_s.arg(dateText), result.badDates);
    return WaybillStore::dated(values, day);
}

} // namespace

QString bookName(ExchangeBook book)
{
    return textsOf(book).name;
}

QString importLogText(ExchangeBook book)
{
    return u"导入"_s + bookName(book);
}

QString exportLogText(ExchangeBook book)
{
    return u"导出"_s + bookName(book);
}

const QList<ExchangeColumn>& exportColumns(ExchangeBook book)
{
    return textsOf(book).exported;
}

QList<ExchangeColumn> importTargets(ExchangeBook book)
{
    QList<ExchangeColumn> targets;
    for (const ExchangeColumn& column : exportColumns(book)) {
        if (column.column != u"A00"_s)
            targets << column;
    }
    const QString joined = provinceColumn(book).isEmpty() ? u"（并入地址）"_s : u"（并入地址，并填省份）"_s;
    targets << ExchangeColumn{kProvincePart, u"省"_s + joined}
            << ExchangeColumn{kCityPart, u"市（并入地址）"_s}
            << ExchangeColumn{kDistrictPart, u"区/县（并入地址）"_s};
    return targets;
}

QString normalisedHeader(const QString& header)
{
    QString text = header;
    text.remove(u' ').remove(u'\u3000').remove(u':').remove(u'：').remove(u'\t');
    return text;
}

QStringList defaultMapping(ExchangeBook book, const QStringList& header)
{
    const QHash<QString, QString> known = knownHeaders(book);
    QStringList mapping;
    QStringList taken;
    for (const QString& title : header) {
        const QString target = known.value(normalisedHeader(title));
        if (target.isEmpty() || taken.contains(target)) {
            mapping << QString();
            continue;
        }
        taken << target;
        mapping << target;
    }
    return mapping;
}

QString ImportResult::summary() const
{
    if (cancelled)
        return u"导入已取消，没有导入任何记录。"_s;
    QString text = u"导入 %1 条"_s.arg(imported);
    if (skipped.isEmpty())
        return text;
    QStringList reasons;
    if (duplicates)
        reasons << u"重复 %1"_s.arg(duplicates);
    if (badDates)
        reasons << u"日期错误 %1"_s.arg(badDates);
    if (incomplete)
        reasons << u"缺少编码或名称 %1"_s.arg(incomplete);
    if (raggedRows)
        reasons << u"字段数不符 %1"_s.arg(raggedRows);
    return text + u"，跳过 %1 条（%2）"_s.arg(skipped.size()).arg(reasons.join(u"，"_s));
}

Table ImportResult::skippedTable(const QStringList& header) const
{
    Table table{QStringList{u"行号"_s, u"原因"_s} + header, {}};
    for (const SkippedRow& row : skipped)
        table.rows << QStringList{QString::number(row.line), row.reason} + row.fields;
    return table;
}

ImportResult importTable(ExchangeBook book, const Table& table, const QStringList& mapping,
                         const Progress& progress, const std::function<void()>& stored)
{
    if (table.rows.isEmpty())
        throw ZtError(u"文件只有标题行，没有可导入的数据。"_s);
    const QList<ExchangeColumn> targets = importTargets(book);
    const auto titleOf = [&targets](const QString& column) {
        for (const ExchangeColumn& target : targets) {
            if (target.column == column)
                return target.title;
        }
        return column;
    };
    const QStringList needed = isAddressBook(book) ? QStringList{u"A01"_s, u"A02"_s} : QStringList{u"A16"_s};
    for (const QString& column : needed) {
        if (!mapping.contains(column))
            throw ZtError(u"没有导入为“%1”的列，请在列的下拉框中选择。"_s.arg(titleOf(column)));
    }
    const bool joinParts = mapping.contains(kCityPart) || mapping.contains(kDistrictPart);
    const qsizetype width = table.header.size();

    ImportResult result;
    const auto skip = [&result](int line, const QString& reason, const QStringList& fields, int& count) {
        result.skipped << SkippedRow{line, reason, fields};
        ++count;
    };

    // A large import touches every page of the table's indexes; with SQLite's small default page
    // cache it would write pages out and read them back many times over.
    LargerPageCache pageCache;
    Db::Transaction transaction;
    std::optional<AddressBookStore::Saver> saver;
    if (isAddressBook(book))
        saver.emplace(storedBook(book));
    for (qsizetype index = 0; index < table.rows.size(); ++index) {
        if (progress && index % kProgressStep == 0 && !progress(int(index))) {
            result = ImportResult();
            result.cancelled = true;
            return result; // the transaction rolls back
        }
        const QStringList& fields = table.rows.at(index);
        const int line = int(index) + 2;
        std::optional<QMap<QString, QString>> record =
            recordOfRow(book, fields, width, line, mapping, joinParts, result);
        if (!record)
            continue;
        QMap<QString, QString>& values = *record;

        if (isAddressBook(book)) {
            // Codes the file leaves empty are computed from the name as the window does when the
            // name is typed; codes the file gives are kept like codes corrected by hand.
            const QString name = values.value(u"A02"_s);
            if (values.value(u"A03"_s).isEmpty())
                values.insert(u"A03"_s, GetBM(name, CodeMode::Pinyin));
            if (values.value(u"A04"_s).isEmpty())
                values.insert(u"A04"_s, GetBM(name, CodeMode::Wubi));
            switch (saver->save(values)) {
            case AddressBookStore::SaveOutcome::Saved:
                ++result.imported;
                break;
            case AddressBookStore::SaveOutcome::Incomplete:
                skip(line, u"编码或名称为空"_s, fields, result.incomplete);
                break;
            case AddressBookStore::SaveOutcome::DuplicateCode:
                skip(line, u"编码 %1 已存在"_s.arg(values.value(u"A01"_s)), fields, result.duplicates);
                break;
            case AddressBookStore::SaveOutcome::DuplicateName:
                skip(line, u"名称 %1 已存在"_s.arg(values.value(u"A02"_s)), fields, result.duplicates);
                break;
            }
            continue;
        }

        WaybillStore::insertDated(values);
        ++result.imported;
    }
    if (progress && !progress(int(table.rows.size()))) {
        result = ImportResult();
        result.cancelled = true;
        return result;
    }
    if (stored)
        stored();
    transaction.commit();
    return result;
}

QList<QMap<QString, QString>> waybillRecords(const Table& table, const QStringList& mapping,
                                             ImportResult& result)
{
    result = ImportResult();
    if (!mapping.contains(u"A16"_s))
        throw ZtError(u"文件中没有收货方名称的列。"_s);
    const bool joinParts = mapping.contains(kCityPart) || mapping.contains(kDistrictPart);
    QList<QMap<QString, QString>> records;
    for (qsizetype index = 0; index < table.rows.size(); ++index) {
        if (std::optional<QMap<QString, QString>> record =
                recordOfRow(ExchangeBook::Waybills, table.rows.at(index), table.header.size(), int(index) + 2,
                            mapping, joinParts, result)) {
            records << *record;
            ++result.imported;
        }
    }
    return records;
}

QString wholeBookStatement(ExchangeBook book)
{
    if (isAddressBook(book))
        return AddressBookStore::listStatement(storedBook(book));
    return WaybillStore::listStatement();
}

Table exportTable(ExchangeBook book, const QString& sql, const QVariantList& values, const Progress& progress,
                  bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    const QList<ExchangeColumn>& columns = exportColumns(book);
    Table table;
    for (const ExchangeColumn& column : columns)
        table.header << column.title;
    QSqlQuery query = Db::exec(sql, values);
    QList<int> positions;
    while (query.next()) {
        if (positions.isEmpty()) {
            for (const ExchangeColumn& column : columns)
                positions << query.record().indexOf(column.column);
        }
        if (progress && table.rows.size() % kProgressStep == 0 && !progress(int(table.rows.size()))) {
            if (cancelled)
                *cancelled = true;
            return table;
        }
        QStringList row;
        row.reserve(columns.size());
        for (const int position : std::as_const(positions))
            row << (position < 0 ? QString() : query.value(position).toString());
        table.rows << row;
    }
    return table;
}

} // namespace BookExchange
