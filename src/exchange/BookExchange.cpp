#include "BookExchange.h"

#include "AddressBook.h"
#include "AddressBookStore.h"
#include "AddressLine.h"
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
};

// What a file column holds, before it is known which book it goes to.
enum class Role {
    Code,
    Name,
    Address,
    Phone,    // a telephone column that holds the mobile number when the file has no mobile column
    Landline, // a column that only ever holds a landline
    Mobile,
    Contact,
    Postcode,
    Province,
    City,
    District,
    Street,
    Barcode,
    Date,
    Goods,
    SenderName,
    SenderAddress,
    SenderPhone,
    SenderMobile,
    SenderContact,
    SenderPostcode,
    ReverseAccount,
    WholeLine, // name, telephone and address on one line, as a customer sends them in a chat
};

struct HeaderSet {
    Role role;
    QStringList words;
};

// The header words of the files shops import, by where they come from. Each set was taken from
// the column titles of that kind of file as it is saved today; a word stands in one set only,
// and the same word never means two things. Compared without blanks, colons and the markers of
// required columns ("*收件人", "收件人(必填)").
const QList<std::pair<QString, QList<HeaderSet>>>& headerSources()
{
    static const QList<std::pair<QString, QList<HeaderSet>>> sources{
        // The labels of this program's own entry windows and the titles its exports write for
        // the receiver (快递单信息 exports name the receiver's columns 收货方…).
        {u"本程序的录入窗口和导出文件"_s,
         {{Role::Code, {u"编码"_s, u"编号"_s}},
          {Role::Name, {u"名称"_s, u"收货方名称"_s}},
          {Role::Address, {u"地址"_s, u"收货方地址"_s}},
          {Role::Phone, {u"电话"_s, u"收货方电话"_s}},
          {Role::Mobile, {u"手机"_s, u"收货方手机"_s}},
          {Role::Contact, {u"联系人"_s, u"收货方联系人"_s}},
          {Role::Postcode, {u"邮编"_s, u"收货方邮编"_s}},
          {Role::ReverseAccount, {u"倒付账号"_s}}}},
        // 淘宝/天猫 卖家中心 "已卖出的宝贝" 订单报表, and 1688 批发 订单导出 (the same words, 货品
        // instead of 宝贝): 联系电话 is the landline, 联系手机 the mobile.
        {u"淘宝、天猫、1688 订单导出"_s,
         {{Role::Name, {u"收货人姓名"_s}},
          {Role::Address, {u"收货地址"_s}},
          {Role::Phone, {u"联系电话"_s}},
          {Role::Mobile, {u"联系手机"_s}},
          {Role::Postcode, {u"邮政编码"_s}},
          {Role::Goods, {u"宝贝标题"_s, u"货品标题"_s, u"货品名称"_s}},
          {Role::Barcode, {u"物流单号"_s, u"运单号"_s}}}},
        // 京东 商家后台 订单导出: one telephone column holding the mobile, the address split into
        // 省/市/县/镇 besides the full 客户地址.
        {u"京东订单导出"_s,
         {{Role::Name, {u"客户姓名"_s}},
          {Role::Address, {u"客户地址"_s}},
          {Role::Goods, {u"商品名称"_s}},
          {Role::Province, {u"省"_s}},
          {Role::City, {u"市"_s}},
          {Role::District, {u"县"_s}},
          {Role::Street, {u"镇"_s}}}},
        // 拼多多 商家后台, 抖店 (抖音) and 快手小店 订单导出.
        {u"拼多多、抖店、快手小店订单导出"_s,
         {{Role::Name, {u"收货人"_s}},
          {Role::Mobile, {u"收件人手机号"_s, u"收货人手机号"_s, u"收货人手机"_s}},
          {Role::Phone, {u"收货人电话"_s}},
          {Role::Address, {u"详细地址"_s, u"收货人地址"_s}},
          {Role::District, {u"区"_s}},
          {Role::Street, {u"街道"_s}},
          {Role::Goods, {u"商品"_s, u"选购商品"_s, u"商品标题"_s}},
          {Role::Barcode, {u"快递单号"_s}}}},
        // 有赞, 微店 and 视频号小店 (mini-program shops).
        {u"有赞、微店、视频号小店订单导出"_s,
         {{Role::Name, {u"收货人/提货人"_s}},
          {Role::Mobile, {u"收货人手机号/提货人手机号"_s}},
          {Role::Province, {u"收货人省份"_s, u"收件人省份"_s}},
          {Role::City, {u"收货人城市"_s, u"收件人城市"_s}},
          {Role::District, {u"收货人地区"_s, u"收件人区县"_s}},
          {Role::Address, {u"详细收货地址/提货地址"_s, u"详细收货地址"_s, u"收件人详细地址"_s}}}},
        // 批量下单 templates of the couriers (顺丰, 中通, 圆通, 韵达, 申通, 极兔, 京东物流, 菜鸟).
        {u"快递公司批量下单模板"_s,
         {{Role::Name, {u"收件人"_s, u"收件人姓名"_s}},
          {Role::Mobile, {u"收件人手机"_s, u"收件人手机/电话"_s, u"收件人联系方式"_s}},
          {Role::Phone, {u"收件人电话"_s, u"收件电话"_s}},
          {Role::Address, {u"收件地址"_s, u"收件人地址"_s, u"收件详细地址"_s}},
          {Role::Province, {u"收件省"_s, u"收件省份"_s}},
          {Role::City, {u"收件市"_s, u"收件城市"_s}},
          {Role::District, {u"收件区"_s, u"收件区县"_s}},
          {Role::Postcode, {u"收件人邮编"_s}},
          {Role::Goods, {u"物品名称"_s, u"托寄物内容"_s, u"内件名称"_s, u"货物名称"_s}},
          {Role::Barcode, {u"运单编号"_s, u"面单号"_s, u"条形码"_s}},
          {Role::Date, {u"发货日期"_s, u"寄件日期"_s}},
          {Role::SenderName, {u"寄件人"_s, u"寄件人姓名"_s, u"发件人"_s, u"发件人姓名"_s}},
          {Role::SenderAddress, {u"寄件地址"_s, u"寄件人地址"_s, u"发件地址"_s, u"发件人地址"_s}},
          {Role::SenderPhone, {u"寄件人电话"_s, u"发件人电话"_s}},
          {Role::SenderMobile, {u"寄件人手机"_s, u"发件人手机"_s, u"寄件人手机号"_s}},
          {Role::SenderPostcode, {u"寄件人邮编"_s, u"发件人邮编"_s}}}},
        // Customer lists kept in spreadsheet programs and address lists of other programs.
        {u"表格程序里的客户资料"_s,
         {{Role::Code, {u"客户编码"_s, u"客户编号"_s, u"单位编码"_s, u"单位编号"_s}},
          {Role::Name, {u"姓名"_s, u"客户名称"_s, u"单位名称"_s, u"客户"_s}},
          {Role::Landline, {u"固定电话"_s, u"座机"_s, u"办公电话"_s}},
          {Role::Mobile, {u"手机号"_s, u"手机号码"_s, u"移动电话"_s}},
          {Role::Province, {u"省份"_s}},
          {Role::City, {u"城市"_s}},
          {Role::District, {u"区县"_s, u"区/县"_s}}}},
        // Order lists that keep what the customer pasted in the chat in one column (the
        // receiver's block of 淘宝/拼多多 order details copied into a sheet, shops' own lists).
        {u"整行粘贴的收件信息"_s,
         {{Role::WholeLine,
           {u"收件信息"_s, u"收货信息"_s, u"客户信息"_s, u"收件人信息"_s, u"收货人信息"_s, u"地址信息"_s}}}},
    };
    return sources;
}

// The stored column (or address part) a role fills in a book; empty where the book has none.
QString targetOfRole(ExchangeBook book, Role role)
{
    const bool waybills = book == ExchangeBook::Waybills;
    switch (role) {
    case Role::Code:
        return waybills ? QString() : u"A01"_s;
    case Role::Name:
        return waybills ? u"A16"_s : u"A02"_s;
    case Role::Address:
        return waybills ? u"A01"_s : u"A05"_s;
    case Role::Phone:
    case Role::Landline:
        return waybills ? u"A03"_s : u"A06"_s;
    case Role::Mobile:
        return waybills ? u"A04"_s : u"A07"_s;
    case Role::Contact:
        return waybills ? u"A02"_s : u"A08"_s;
    case Role::Postcode:
        return waybills ? u"A17"_s : u"A09"_s;
    case Role::Province:
        return kProvincePart;
    case Role::City:
        return kCityPart;
    case Role::District:
        return kDistrictPart;
    case Role::Street:
        return kStreetPart;
    case Role::Barcode:
        return waybills ? u"A19"_s : QString();
    case Role::Date:
        return waybills ? u"A12"_s : QString();
    case Role::Goods:
        return waybills ? u"A11"_s : QString();
    case Role::SenderName:
        return waybills ? u"A09"_s : QString();
    case Role::SenderAddress:
        return waybills ? u"A05"_s : QString();
    case Role::SenderPhone:
        return waybills ? u"A07"_s : QString();
    case Role::SenderMobile:
        return waybills ? u"A08"_s : QString();
    case Role::SenderContact:
        return waybills ? u"A06"_s : QString();
    case Role::SenderPostcode:
        return waybills ? u"A18"_s : QString();
    case Role::ReverseAccount:
        return book == ExchangeBook::SenderUnits ? QString() : u"B3"_s;
    case Role::WholeLine:
        return kWholeLine;
    }
    return {};
}

// The mobile column a telephone column of the role fills when the file has no mobile column.
QString mobileOfPhone(ExchangeBook book, Role role)
{
    if (role == Role::Phone)
        return targetOfRole(book, Role::Mobile);
    if (role == Role::SenderPhone)
        return targetOfRole(book, Role::SenderMobile);
    return {};
}

// The address books share their grid's first columns.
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
    };
    static const BookTexts senderUnits{
        u"单位档案"_s,
        addressBookColumns({{u"A10"_s, u"签名"_s}}),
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

// A known header: the column it fills, and for a telephone column the mobile column it fills
// when the file has no mobile column.
struct KnownHeader {
    QString target;
    QString mobileTarget;
};

// Every known header of a book, normalised. The words come before the export titles so that
// 省份 is read as the province part, which also fills the province column.
QHash<QString, KnownHeader> knownHeaders(ExchangeBook book)
{
    QHash<QString, KnownHeader> known;
    for (const auto& [source, sets] : headerSources()) {
        for (const HeaderSet& set : sets) {
            const QString target = targetOfRole(book, set.role);
            if (target.isEmpty())
                continue;
            for (const QString& word : set.words)
                known.insert(normalisedHeader(word), {target, mobileOfPhone(book, set.role)});
        }
    }
    for (const ExchangeColumn& column : textsOf(book).exported) {
        if (column.column != u"A00"_s && !known.contains(normalisedHeader(column.title)))
            known.insert(normalisedHeader(column.title), {column.column, {}});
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

// Whether the mapping has address parts below the province, which are joined into the address
// (a province alone only fills the province column).
bool joinsAddressParts(const QStringList& mapping)
{
    return mapping.contains(kCityPart) || mapping.contains(kDistrictPart) || mapping.contains(kStreetPart);
}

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
    const QString street = values.take(kStreetPart);
    const QString wholeLine = values.take(kWholeLine);
    if (!province.isEmpty() && !provinceColumn(book).isEmpty() &&
        values.value(provinceColumn(book)).isEmpty())
        values.insert(provinceColumn(book), province);
    const QString address = addressColumn(book);
    if (joinParts)
        values.insert(address, joinedAddress({province, city, district, street}, values.value(address)));
    // A pasted line fills the receiver's fields that no other column of the row filled.
    const auto fill = [&values](const QString& column, const QString& value) {
        if (!column.isEmpty() && !value.isEmpty() && values.value(column).isEmpty())
            values.insert(column, value);
    };
    if (!wholeLine.isEmpty()) {
        const ParsedAddress parsed = AddressLine::parse(wholeLine);
        fill(targetOfRole(book, Role::Name), parsed.name);
        fill(targetOfRole(book, Role::Mobile), parsed.mobile);
        fill(targetOfRole(book, Role::Landline), parsed.landline);
        fill(targetOfRole(book, Role::Postcode), parsed.postcode);
        fill(address, parsed.address());
        fill(provinceColumn(book), parsed.province);
    } else if (!values.value(address).isEmpty() && !provinceColumn(book).isEmpty() &&
               !mapping.contains(provinceColumn(book)) && !mapping.contains(kProvincePart)) {
        // An address in one field, the file without a province column: the address names its
        // province, for the book's province column.
        fill(provinceColumn(book), AddressLine::parseAddress(values.value(address)).province);
    }
    return values;
}

// A row of nothing but separators (",,,"), or of blanks.
bool isBlankRow(const QStringList& fields)
{
    for (const QString& field : fields) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    return true;
}

// The totals row order exports end with: its first filled cell says 合计 (总计, 共计, 小计,
// 汇总), or counts the goods or orders ("共 5 件", "共5单").
bool isTotalsRow(const QStringList& fields)
{
    static const QRegularExpression totals(
        u"^(?:(?:合计|总计|共计|小计|汇总)(?:$|[\\s:：（(]|\\d)|共\\s*\\d+\\s*(?:件|条|单|笔|个|行|票|项)\\s*$)"_s);
    for (const QString& field : fields) {
        const QString text = field.trimmed();
        if (!text.isEmpty())
            return totals.match(text).hasMatch();
    }
    return false;
}

// One row of the file as the record it gives the book, or nothing when the row is skipped: a
// row of separators only, a totals row, a row with more or fewer fields than the header, a
// waybill without the receiver's name, or a waybill whose date is no date. A skipped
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
    if (isBlankRow(fields))
        return skip(u"空行（只有分隔符）"_s, result.blankRows);
    if (isTotalsRow(fields))
        return skip(u"合计行"_s, result.totalsRows);
    if (fields.size() != width)
        return skip(u"字段数 %1 与标题行的 %2 不符"_s.arg(fields.size()).arg(width), result.raggedRows);
    QMap<QString, QString> values = rowValues(book, fields, mapping, joinParts);
    if (isAddressBook(book))
        return values;
    if (values.value(u"A16"_s).isEmpty())
        return skip(u"没有收货方名称"_s, result.noReceiver);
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
            << ExchangeColumn{kDistrictPart, u"区/县（并入地址）"_s}
            << ExchangeColumn{kStreetPart, u"街道/乡镇（并入地址）"_s}
            << ExchangeColumn{kWholeLine, kWholeLine};
    return targets;
}

QString normalisedHeader(const QString& header)
{
    QString text = header;
    text.remove(u' ').remove(u'\u3000').remove(u':').remove(u'：').remove(u'\t');
    // Templates mark the columns a file must fill: "*收件人", "收件人*", "收件人(必填)".
    static const QRegularExpression required(
        u"^[*＊]+|[*＊]+$|[(（\\[【](?:必填|选填|非必填|可选)[)）\\]】]$"_s);
    text.remove(required);
    return text;
}

QStringList defaultMapping(ExchangeBook book, const QStringList& header)
{
    const QHash<QString, KnownHeader> known = knownHeaders(book);
    QList<KnownHeader> columns;
    QStringList present;
    for (const QString& title : header) {
        columns << known.value(normalisedHeader(title));
        present << columns.last().target;
    }
    QStringList mapping;
    QStringList taken;
    for (const KnownHeader& column : std::as_const(columns)) {
        // A telephone column (联系电话) is the landline unless the file has no mobile column.
        QString target = column.target;
        if (!column.mobileTarget.isEmpty() && !present.contains(column.mobileTarget) &&
            !taken.contains(column.mobileTarget))
            target = column.mobileTarget;
        if (target.isEmpty() || taken.contains(target)) {
            mapping << QString();
            continue;
        }
        taken << target;
        mapping << target;
    }
    return mapping;
}

int headerRecord(ExchangeBook book, const Table& table)
{
    const QHash<QString, KnownHeader> known = knownHeaders(book);
    const auto score = [&known](const QStringList& record) {
        int matches = 0;
        for (const QString& cell : record) {
            if (known.contains(normalisedHeader(cell)))
                ++matches;
        }
        return matches;
    };
    int best = 0;
    int bestScore = score(table.header);
    const int searched = int(qMin<qsizetype>(table.rows.size(), kHeaderSearchRows - 1));
    for (int index = 0; index < searched; ++index) {
        const int matches = score(table.rows.at(index));
        if (matches > bestScore) {
            best = index + 1;
            bestScore = matches;
        }
    }
    return best;
}

Table withHeaderAt(const Table& table, int record)
{
    if (record <= 0 || record > table.rows.size())
        return table;
    Table moved;
    moved.header = table.rows.at(record - 1);
    moved.rows = table.rows.mid(record);
    moved.headerLine = table.headerLine + record;
    moved.fromSheet = table.fromSheet;
    moved.sheets = table.sheets;
    moved.sheet = table.sheet;
    moved.note = table.note;
    if (table.fromSheet) {
        // A sheet's rows end at their last filled cell; the title row above was shorter.
        for (QStringList& row : moved.rows) {
            while (row.size() < moved.header.size())
                row << QString();
        }
    }
    return moved;
}

QString repeatedTargetProblem(ExchangeBook book, const QStringList& header, const QStringList& mapping)
{
    const QList<ExchangeColumn> targets = importTargets(book);
    for (qsizetype first = 0; first < mapping.size(); ++first) {
        if (mapping.at(first).isEmpty())
            continue;
        const qsizetype second = mapping.indexOf(mapping.at(first), first + 1);
        if (second < 0)
            continue;
        QString title = mapping.at(first);
        for (const ExchangeColumn& target : targets) {
            if (target.column == title) {
                title = target.title;
                break;
            }
        }
        return u"第 %1 列“%2”和第 %3 列“%4”都导入为“%5”。一项只能由一列导入，请把其中一列改为“不导入”。"_s
            .arg(first + 1)
            .arg(header.value(first))
            .arg(second + 1)
            .arg(header.value(second), title);
    }
    return {};
}

QStringList missingTargets(ExchangeBook book, const QStringList& mapping)
{
    const QStringList needed = isAddressBook(book) ? QStringList{u"A01"_s, u"A02"_s} : QStringList{u"A16"_s};
    QStringList missing;
    for (const QString& column : needed) {
        // A pasted line gives the name; a row whose line has none is skipped as without one.
        if (mapping.contains(column) ||
            (column == targetOfRole(book, Role::Name) && mapping.contains(kWholeLine)))
            continue;
        for (const ExchangeColumn& target : importTargets(book)) {
            if (target.column == column)
                missing << target.title;
        }
    }
    return missing;
}

QStringList knownHeaderWords(ExchangeBook book, const QString& targetTitle, int count)
{
    QString column;
    for (const ExchangeColumn& target : importTargets(book)) {
        if (target.title == targetTitle)
            column = target.column;
    }
    QStringList words;
    for (const auto& [source, sets] : headerSources()) {
        for (const HeaderSet& set : sets) {
            if (targetOfRole(book, set.role) != column)
                continue;
            for (const QString& word : set.words) {
                if (words.size() < count && !words.contains(word))
                    words << word;
            }
        }
    }
    return words;
}

QString knownHeadersMarkdown()
{
    QString page = u"# 导入时可识别的表头\n\n"
                   "本页由程序中的表头表生成，测试检查两者一致；改表头表时请一并重新生成本页。\n\n"
                   "比较表头时不计空格、冒号和必填标记：“*收件人”“收件人(必填)”“收件人：”都当作“收件人”。"
                   "标有 † 的电话列是固定电话；文件中没有手机列时，它当作手机导入。"
                   "同一项有两列时，只有第一列导入，其余列不导入。\n"_s;
    for (const ExchangeBook book :
         {ExchangeBook::Customers, ExchangeBook::SenderUnits, ExchangeBook::Waybills}) {
        const QHash<QString, KnownHeader> known = knownHeaders(book);
        page += u"\n## %1\n\n| 导入为 | 可识别的表头 |\n| --- | --- |\n"_s.arg(bookName(book));
        for (const ExchangeColumn& target : importTargets(book)) {
            QStringList words;
            for (const auto& [source, sets] : headerSources()) {
                for (const HeaderSet& set : sets) {
                    if (targetOfRole(book, set.role) != target.column)
                        continue;
                    const bool phone = !mobileOfPhone(book, set.role).isEmpty();
                    for (const QString& word : set.words)
                        words << (phone ? word + u" †"_s : word);
                }
            }
            for (const ExchangeColumn& column : exportColumns(book)) {
                if (column.column == target.column &&
                    known.value(normalisedHeader(column.title)).target == target.column &&
                    !words.contains(column.title) && !words.contains(column.title + u" †"_s))
                    words.prepend(column.title);
            }
            page += u"| %1 | %2 |\n"_s.arg(target.title, words.isEmpty() ? u"—"_s : words.join(u"、"_s));
        }
    }
    page += u"\n## 表头的来源\n\n"_s;
    for (const auto& [source, sets] : headerSources()) {
        QStringList words;
        for (const HeaderSet& set : sets)
            words << set.words;
        page += u"- %1：%2\n"_s.arg(source, words.join(u"、"_s));
    }
    return page;
}

QStringList repeatedHeaderWords()
{
    QStringList seen;
    QStringList repeated;
    for (const auto& [source, sets] : headerSources()) {
        for (const HeaderSet& set : sets) {
            for (const QString& word : set.words) {
                const QString normalised = normalisedHeader(word);
                if (seen.contains(normalised))
                    repeated << word;
                seen << normalised;
            }
        }
    }
    return repeated;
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
    if (noReceiver)
        reasons << u"缺少收货方名称 %1"_s.arg(noReceiver);
    if (raggedRows)
        reasons << u"字段数不符 %1"_s.arg(raggedRows);
    if (blankRows)
        reasons << u"空行 %1"_s.arg(blankRows);
    if (totalsRows)
        reasons << u"合计行 %1"_s.arg(totalsRows);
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
    if (const QStringList missing = missingTargets(book, mapping); !missing.isEmpty())
        throw ZtError(u"没有导入为“%1”的列，请在列的下拉框中选择。"_s.arg(missing.first()));
    if (const QString problem = repeatedTargetProblem(book, table.header, mapping); !problem.isEmpty())
        throw ZtError(problem);
    const bool joinParts = joinsAddressParts(mapping);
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
        const int line = table.headerLine + 1 + int(index);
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
    const bool joinParts = joinsAddressParts(mapping);
    QList<QMap<QString, QString>> records;
    for (qsizetype index = 0; index < table.rows.size(); ++index) {
        if (std::optional<QMap<QString, QString>> record =
                recordOfRow(ExchangeBook::Waybills, table.rows.at(index), table.header.size(),
                            table.headerLine + 1 + int(index), mapping, joinParts, result)) {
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
