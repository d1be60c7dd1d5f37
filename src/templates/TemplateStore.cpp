#include "TemplateStore.h"

#include "Clock.h"
#include "Db.h"
#include "Desk.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

TemplatePage StoredTemplate::openedPage() const
{
    const auto opened = [this](double stored) {
        return tenthsKept ? millimetresFromTenths(tenthsOfMillimetre(stored)) : wholeMillimetres(stored);
    };
    TemplatePage result = page;
    result.topMargin = opened(page.topMargin);
    result.leftMargin = opened(page.leftMargin);
    result.paperWidth = opened(page.paperWidth);
    result.paperHeight = opened(page.paperHeight);
    return result;
}

namespace TemplateStore {

namespace {

QString nameInUseStatement()
{
    return u"Select A01 from kdd where "_s + Db::Sql::sameText(u"A01"_s);
}
const QString kCreate = u"Insert into kdd(A01,A02)  Values(?,?)"_s;
const QString kCopyDefault =
    u"Insert into setup(A01,A02,A03,A04,A05,A06,A07,A08,A09,A10,A11,A12,A13,A14,A15,A16,A17,A18,A19,A20,A21,"
    "A22)  Select ?,A02,A03,A04,A05,A06,A07,A08,A09,A10,A11,A12,A13,A14,A15,A16,A17,A18,A19,A20,A21,A22 "
    "from setup where A01=?"_s;
// New templates shrink texts that do not fit, unless the copied row already has its choice.
const QString kShrinkNewTexts = u"update setup set A13=1 where A01=? and A13 is null"_s;
QString deleteRowsStatement()
{
    return u"Delete from setup where "_s + Db::Sql::sameText(u"A01"_s);
}
const QString kDeleteTemplate = u"Delete from kdd where A00=?"_s;
QString loadStatement()
{
    return u"select * from setup where "_s + Db::Sql::sameText(u"A01"_s);
}
// A13 keeps a text field's fit (empty: runs on, as every row saved before the choice), A14
// whether the barcode shows its number.
const QString kInsertText = u"Insert into setup(A01,A02,A03,A04,A05,A06,A07,A08,A09,A10,A13,A14,A23) "
                            "Values(?,?,?,?,?,?,(?),?,?,?,?,?,?)"_s;
const QString kInsertPostcode = u"Insert into setup(A01,A02,A03,A04,A05,A06,A07,A08,A09,A10,A21,A23) "
                                "Values(?,?,?,?,?,?,(?),?,?,?,?,?)"_s;
QString writeStyleStatement()
{
    return u"update setup set A12=? where (%1) and (A02=?)"_s.arg(Db::Sql::sameText(u"A01"_s));
}
// A22 = 1 marks the lengths as kept to a tenth of a millimetre.
QString writePageStatement()
{
    return u"update setup set A16=?,A17=?,A18=?,A19=?,A20=?,A22=1 where "_s + Db::Sql::sameText(u"A01"_s);
}
QString clearPictureStatement()
{
    return u"update setup set A23='' where "_s + Db::Sql::sameText(u"A01"_s);
}

QString versionStatement()
{
    return u"select A03, A04, A05 from kdd where "_s + Db::Sql::sameText(u"A01"_s);
}
// Counts the version up in this desk's name; with the last condition bound, only from the
// version the designer opened.
QString countStatement(bool checked)
{
    return u"update kdd set A03=coalesce(A03,0)+1, A04=?, A05=? where "_s + Db::Sql::sameText(u"A01"_s) +
           (checked ? u" and coalesce(A03,0)=?"_s : QString());
}
const QString kCountAll = u"update kdd set A03=coalesce(A03,0)+1, A04=?, A05=?"_s;
const QString kRelist = u"Insert into kdd(A01,A02,A03,A04,A05)  Values(?,'',1,?,?)"_s;

QString changeTime()
{
    return Clock::now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// The first write of a change to the template's rows, inside its transaction: counts the
// version up. False when opened is given and the template is no longer at it (nothing is
// written then). On the data file this write comes first, so a second desk waits here for
// the first desk's save to end rather than failing on a stale read.
bool countVersion(const QString& name, const std::optional<TemplateVersion>& opened, Relist relist)
{
    if (opened.has_value() && !opened->listed) {
        // Opened without a kdd row (a new name, or a template deleted before): only while
        // there still is none.
        if (version(name).listed)
            return false;
        if (relist == Relist::Yes)
            Db::exec(kRelist, {name, Desk::name(), changeTime()});
        return true;
    }
    const bool checked = opened.has_value();
    QVariantList values{Desk::name(), changeTime(), name};
    if (checked)
        values << opened->number;
    QSqlQuery count = Db::exec(countStatement(checked), values);
    if (count.numRowsAffected() > 0)
        return true;
    // Deleted meanwhile (given a version), or never listed.
    if (checked)
        return false;
    if (relist == Relist::Yes)
        Db::exec(kRelist, {name, Desk::name(), changeTime()});
    return true;
}

void writeRows(const QString& name, const QList<TemplateElement>& elements, const TemplatePage& page);

// Page lengths are kept with two decimals.
double twoDecimals(double millimetres)
{
    return QString::number(millimetres, 'f', 2).toDouble();
}

} // namespace

QString listStatement()
{
    return u"Select * from kdd order by A00"_s;
}

QString listNewestFirstStatement()
{
    return u"Select * from kdd order by A00 desc"_s;
}

bool nameInUse(const QString& name)
{
    QSqlQuery query = Db::exec(nameInUseStatement(), {name});
    return query.next();
}

void create(const QString& name, const QString& remark)
{
    Db::Transaction transaction;
    Db::Sql::lockTemplate(name);
    Db::exec(kCreate, {name, remark});
    Db::exec(kCopyDefault, {name, QString::fromUtf16(kDefaultTemplate)});
    Db::exec(kShrinkNewTexts, {name});
    transaction.commit();
}

void remove(qint64 serial, const QString& name)
{
    Db::Transaction transaction;
    Db::Sql::lockTemplate(name);
    Db::exec(deleteRowsStatement(), {name});
    Db::exec(kDeleteTemplate, {serial});
    transaction.commit();
}

TemplateVersion version(const QString& name)
{
    TemplateVersion result;
    QSqlQuery query = Db::exec(versionStatement(), {name});
    if (query.next()) {
        result.listed = true;
        result.number = query.value(0).toLongLong();
        result.desk = query.value(1).toString();
        result.time = query.value(2).toString();
    }
    return result;
}

StoredTemplate load(const QString& name)
{
    StoredTemplate result;
    result.version = version(name);
    QSqlQuery query = Db::exec(loadStatement(), {name});
    bool first = true;
    while (query.next()) {
        const QSqlRecord record = query.record();
        auto value = [&](const char16_t* column) { return record.value(QString::fromUtf16(column)); };
        SetupRow row;
        row.element = value(u"A02").toString();
        row.top = value(u"A03").toInt();
        row.left = value(u"A04").toInt();
        row.width = value(u"A05").toInt();
        row.height = value(u"A06").toInt();
        row.shown = value(u"A07").toInt() != 0;
        row.fontFace = value(u"A08").toString();
        row.fontSize = value(u"A09").toInt();
        row.colour = qint32(quint32(value(u"A10").toLongLong()));
        row.styleCode = value(u"A12").toInt();
        row.charSpacing = value(u"A21").toInt();
        row.fit = fitFromCode(value(u"A13"));
        const QVariant numberShown = value(u"A14");
        row.numberShown = numberShown.isNull() || numberShown.toInt() != 0;
        if (first) {
            result.page.topMargin = value(u"A16").toDouble();
            result.page.leftMargin = value(u"A17").toDouble();
            result.page.paperWidth = value(u"A18").toDouble();
            result.page.paperHeight = value(u"A19").toDouble();
            result.page.landscape = value(u"A20").toInt() == 1;
            result.page.picturePath = value(u"A23").toString();
            result.tenthsKept = value(u"A22").toInt() == 1;
            first = false;
        }
        // The first row of an element counts, as a lookup by name would find it.
        if (!result.rows.contains(row.element))
            result.rows.insert(row.element, row);
    }
    return result;
}

SaveResult save(const QString& name, const QList<TemplateElement>& elements, const TemplatePage& page,
                const std::optional<TemplateVersion>& opened, Relist relist)
{
    // Two desks saving the same template: the second waits for the first to end; then, given
    // the version it opened, it is refused, and otherwise it replaces every row of the first.
    // Either way no template is ever left with rows of two saves.
    TemplateVersion after;
    const bool written = [&] {
        Db::Transaction transaction;
        Db::Sql::lockTemplate(name);
        if (!countVersion(name, opened, relist))
            return false;
        writeRows(name, elements, page);
        // Read while the change is still this desk's alone.
        after = version(name);
        transaction.commit();
        return true;
    }();
    return {written, written ? after : version(name)};
}

namespace {

void writeRows(const QString& name, const QList<TemplateElement>& elements, const TemplatePage& page)
{
    Db::exec(deleteRowsStatement(), {name});
    for (const TemplateElement& element : elements) {
        if (!element.isStored())
            continue;
        QVariantList values{
            name,           element.name,          element.top,      element.left,     element.width,
            element.height, element.shown ? 1 : 0, element.fontFace, element.fontSize, element.colour};
        if (element.kind == ElementKind::Postcode) {
            values << element.charSpacing;
        } else {
            const bool text = element.kind == ElementKind::Text || element.kind == ElementKind::CheckMark;
            values << (text ? fitCode(element.fit) : fitCode(TextFit::RunOn));
            values << (element.kind == ElementKind::Barcode ? QVariant(element.numberShown ? 1 : 0)
                                                            : QVariant(QMetaType::fromType<int>()));
        }
        values << page.picturePath;
        Db::exec(element.kind == ElementKind::Postcode ? kInsertPostcode : kInsertText, values);
        Db::exec(writeStyleStatement(), {styleCode(element.style), name, element.name});
    }
    Db::exec(writePageStatement(),
             {twoDecimals(page.topMargin), twoDecimals(page.leftMargin), twoDecimals(page.paperWidth),
              twoDecimals(page.paperHeight), page.landscape ? 1 : 2, name});
}

} // namespace

SaveResult clearPicture(const QString& name, const std::optional<TemplateVersion>& opened)
{
    TemplateVersion after;
    const bool written = [&] {
        Db::Transaction transaction;
        Db::Sql::lockTemplate(name);
        if (!countVersion(name, opened, Relist::No))
            return false;
        Db::exec(clearPictureStatement(), {name});
        // Read while the change is still this desk's alone.
        after = version(name);
        transaction.commit();
        return true;
    }();
    return {written, written ? after : version(name)};
}

void countClearedTemplates()
{
    Db::exec(kCountAll, {Desk::name(), changeTime()});
}

} // namespace TemplateStore
