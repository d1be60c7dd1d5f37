#include "AddressBookStore.h"

#include "Db.h"
#include "TestSupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(AddressBookKind)
Q_DECLARE_METATYPE(AddressBookStore::SaveOutcome)

namespace {

AddressBookEntry entry(const QString& code, const QString& name, const QString& pinyin = {},
                       const QString& wubi = {}, const QString& address = {})
{
    return {{u"A01"_s, code}, {u"A02"_s, name}, {u"A03"_s, pinyin}, {u"A04"_s, wubi}, {u"A05"_s, address}};
}

// The codes of the entries a typed text finds, in order of code.
QStringList lookup(const AddressBook& book, const QString& typed)
{
    QStringList codes;
    QSqlQuery query =
        Db::exec(AddressBookStore::lookupStatement(book), AddressBookStore::lookupValues(typed));
    while (query.next())
        codes << query.value(u"A01"_s).toString();
    codes.sort();
    return codes;
}

} // namespace

class TestAddressBookStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookupFindsByTheBeginningOfAnyCodeColumn_data();
    void lookupFindsByTheBeginningOfAnyCodeColumn();
    void lookupUsesTheIndexOfEveryColumn_data();
    void lookupUsesTheIndexOfEveryColumn();
    void saveRefuses_data();
    void saveRefuses();
    void saveStoresTrimmedTextsExactly_data();
    void saveStoresTrimmedTextsExactly();
    void removeDeletesOnlyTheGivenRow_data();
    void removeDeletesOnlyTheGivenRow();
};

void TestAddressBookStore::lookupFindsByTheBeginningOfAnyCodeColumn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("code") << u"K0"_s << QStringList{u"K01"_s, u"K02"_s};
    QTest::newRow("name") << u"张三"_s << QStringList{u"K01"_s, u"X9"_s};
    QTest::newRow("pinyin code, other letter case") << u"ls"_s << QStringList{u"K02"_s};
    QTest::newRow("wubi code") << u"xtd"_s << QStringList{u"K01"_s};
    QTest::newRow("address") << u"上海"_s << QStringList{u"K02"_s};
    QTest::newRow("blanks around the text") << u"  K02 "_s << QStringList{u"K02"_s};
    QTest::newRow("blanks only: the whole book") << u" "_s << QStringList{u"K01"_s, u"K02"_s, u"X9"_s};
    QTest::newRow("typed % keeps its meaning") << u"%海"_s << QStringList{u"K01"_s, u"K02"_s};
    QTest::newRow("typed _ keeps its meaning") << u"K_2"_s << QStringList{u"K02"_s};
    QTest::newRow("middle of a name finds nothing") << u"三"_s << QStringList{};
    QTest::newRow("nothing") << u"qqq"_s << QStringList{};
}

void TestAddressBookStore::lookupFindsByTheBeginningOfAnyCodeColumn()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    TestFolder folder;
    QVERIFY(folder.isValid());
    const AddressBook& book = addressBook(AddressBookKind::Customers);
    QCOMPARE(AddressBookStore::save(book, entry(u"K01"_s, u"张三"_s, u"ZS"_s, u"xtdg"_s, u"北京市海淀区"_s)),
             AddressBookStore::SaveOutcome::Saved);
    QCOMPARE(AddressBookStore::save(book, entry(u"K02"_s, u"李四"_s, u"LS"_s, u"sblh"_s, u"上海市"_s)),
             AddressBookStore::SaveOutcome::Saved);
    QCOMPARE(AddressBookStore::save(book, entry(u"X9"_s, u"张三丰"_s, u"ZSF"_s, u"xddh"_s, u"武当山"_s)),
             AddressBookStore::SaveOutcome::Saved);
    QCOMPARE(lookup(book, typed), codes);
}

void TestAddressBookStore::lookupUsesTheIndexOfEveryColumn_data()
{
    QTest::addColumn<AddressBookKind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::newRow("khda letters") << AddressBookKind::Customers << u"zs"_s;
    QTest::newRow("khda Chinese") << AddressBookKind::Customers << u"张"_s;
    QTest::newRow("khda digits") << AddressBookKind::Customers << u"10"_s;
    QTest::newRow("dwda letters") << AddressBookKind::SenderUnits << u"zs"_s;
}

void TestAddressBookStore::lookupUsesTheIndexOfEveryColumn()
{
    QFETCH(AddressBookKind, kind);
    QFETCH(QString, typed);
    TestFolder folder;
    QVERIFY(folder.isValid());
    const AddressBook& book = addressBook(kind);
    if (Db::onServer()) {
        // The server plans for the table's size; with sequential scans ruled out, the plan
        // shows whether an index can serve every column's prefix search.
        QString sql = AddressBookStore::lookupStatement(book);
        QStringList literals;
        for (int number = 1; sql.contains(u'?'); ++number) {
            sql.replace(sql.indexOf(u'?'), 1, u"$"_s + QString::number(number));
            literals << u"'"_s + typed + u"%'"_s;
        }
        Db::execStatement(u"SET enable_seqscan = off"_s);
        Db::execStatement(u"PREPARE lookup AS "_s + sql);
        QSqlQuery plan(Db::connection());
        QVERIFY(plan.exec(u"EXPLAIN EXECUTE lookup("_s + literals.join(u',') + u')'));
        QStringList steps;
        while (plan.next())
            steps << plan.value(0).toString();
        const QString text = steps.join(u'\n');
        for (const QString& column : {u"a01"_s, u"a02"_s, u"a03"_s, u"a04"_s, u"a05"_s})
            QVERIFY2(text.contains(u"Index Scan on %1_%2"_s.arg(book.table, column)), qPrintable(text));
        QVERIFY2(!text.contains(u"Seq Scan"_s), qPrintable(text));
        return;
    }
    QSqlQuery plan = Db::exec(u"EXPLAIN QUERY PLAN "_s + AddressBookStore::lookupStatement(book),
                              AddressBookStore::lookupValues(typed));
    QStringList steps;
    while (plan.next())
        steps << plan.value(u"detail"_s).toString();
    const QString text = steps.join(u'\n');
    for (const QString& column : {u"A01"_s, u"A02"_s, u"A03"_s, u"A04"_s, u"A05"_s}) {
        const QString search = u"SEARCH %1 USING INDEX %1_%2 (%2>? AND %2<?)"_s.arg(book.table, column);
        QVERIFY2(text.contains(search), qPrintable(text));
    }
    QVERIFY2(!text.contains(u"SCAN"_s), qPrintable(text));
}

void TestAddressBookStore::saveRefuses_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<AddressBookStore::SaveOutcome>("outcome");
    using Outcome = AddressBookStore::SaveOutcome;
    QTest::newRow("code empty") << QString() << u"王五"_s << Outcome::Incomplete;
    QTest::newRow("code blanks") << u"  "_s << u"王五"_s << Outcome::Incomplete;
    QTest::newRow("name empty") << u"K09"_s << QString() << Outcome::Incomplete;
    QTest::newRow("same code") << u"K01"_s << u"王五"_s << Outcome::DuplicateCode;
    QTest::newRow("same code with blanks and other case")
        << u" k01 "_s << u"王五"_s << Outcome::DuplicateCode;
    QTest::newRow("same name with blanks") << u"K09"_s << u"  张三 "_s << Outcome::DuplicateName;
    QTest::newRow("same code and name: the code is named") << u"K01"_s << u"张三"_s << Outcome::DuplicateCode;
}

void TestAddressBookStore::saveRefuses()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(AddressBookStore::SaveOutcome, outcome);
    TestFolder folder;
    QVERIFY(folder.isValid());
    for (const AddressBookKind kind : {AddressBookKind::Customers, AddressBookKind::SenderUnits}) {
        const AddressBook& book = addressBook(kind);
        QCOMPARE(AddressBookStore::save(book, entry(u"K01"_s, u"张三"_s)),
                 AddressBookStore::SaveOutcome::Saved);
        QCOMPARE(AddressBookStore::save(book, entry(code, name)), outcome);
        QCOMPARE(scalar(u"select count(*) from "_s + book.table).toInt(), 1);
    }
}

void TestAddressBookStore::saveStoresTrimmedTextsExactly_data()
{
    QTest::addColumn<AddressBookKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("khda quotes and wildcards") << AddressBookKind::Customers << u"O'Brien \"100%\"_x"_s;
    QTest::newRow("dwda quotes and wildcards") << AddressBookKind::SenderUnits << u"O'Brien \"100%\"_x"_s;
    QTest::newRow("khda name longer than 255 bytes")
        << AddressBookKind::Customers << u"很长的名字"_s.repeated(40);
}

void TestAddressBookStore::saveStoresTrimmedTextsExactly()
{
    QFETCH(AddressBookKind, kind);
    QFETCH(QString, name);
    TestFolder folder;
    QVERIFY(folder.isValid());
    const AddressBook& book = addressBook(kind);
    AddressBookEntry typed = entry(u" K'1 "_s, u"  "_s + name + u"\t"_s, u"ZS "_s);
    typed.insert(u"A09"_s, u" 100081 "_s);
    QCOMPARE(AddressBookStore::save(book, typed), AddressBookStore::SaveOutcome::Saved);

    const QList<QStringList> stored = rows(u"select "_s + book.columns.join(u',') + u" from "_s + book.table);
    QCOMPARE(stored.size(), 1);
    QStringList expected(book.columns.size(), QString());
    expected[0] = u"K'1"_s;
    expected[1] = name;
    expected[2] = u"ZS"_s;
    expected[8] = u"100081"_s;
    QCOMPARE(stored[0], expected);
    // Inputs left empty are stored as empty texts, not as nulls.
    QCOMPARE(scalar(u"select count(*) from "_s + book.table + u" where A05 = '' and A06 = ''"_s).toInt(), 1);
    // The stored name is recognised again, quotes and all.
    QCOMPARE(AddressBookStore::save(book, entry(u"K2"_s, name)),
             AddressBookStore::SaveOutcome::DuplicateName);
}

void TestAddressBookStore::removeDeletesOnlyTheGivenRow_data()
{
    QTest::addColumn<AddressBookKind>("kind");
    QTest::newRow("khda") << AddressBookKind::Customers;
    QTest::newRow("dwda") << AddressBookKind::SenderUnits;
}

void TestAddressBookStore::removeDeletesOnlyTheGivenRow()
{
    QFETCH(AddressBookKind, kind);
    TestFolder folder;
    QVERIFY(folder.isValid());
    const AddressBook& book = addressBook(kind);
    for (const QString& code : {u"K'1"_s, u"K2"_s, u"K3"_s})
        QCOMPARE(AddressBookStore::save(book, entry(code, u"名"_s + code)),
                 AddressBookStore::SaveOutcome::Saved);
    const QString key = scalar(u"select A00 from "_s + book.table + u" where A01 = 'K''1'"_s).toString();
    AddressBookStore::remove(book, key);
    QCOMPARE(rows(u"select A01 from "_s + book.table + u" order by A01"_s),
             (QList<QStringList>{{u"K2"_s}, {u"K3"_s}}));
}

ZT_TEST(TestAddressBookStore)
#include "tst_addressbookstore.moc"
