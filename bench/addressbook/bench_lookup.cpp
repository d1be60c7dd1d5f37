// How long a clerk waits for the lookup list: from a keystroke in the name edit to the list
// showing its rows (query, model fetch, grid layout and paint), over a customer book of
// 100,000 entries with realistic names, codes and addresses. Prints the median and the 95th
// percentile; the goal is a 95th percentile under 10 ms. Also prints the query plan, which
// must search the five code columns by their indexes.
//
//   bench_lookup [customers] [sequences]
#include "AddressBookStore.h"
#include "AddressLookup.h"
#include "BenchSupport.h"
#include "DataGrid.h"
#include "Db.h"
#include "PinyinWubi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

const QString kSurnames =
    u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程"
    "苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾"
    "毛郝龚邵万钱严覃武戴莫孔向汤单欧阳"_s;
const QString kGiven =
    u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉萍红娥玲芬燕彬鹏辉斌宇浩凯健俊帆"
    "帅旭宁龙林欣然佳怡子轩梓涵一诺浩宇雨桐思远晨阳博文嘉怡雅静家豪振国建华志强海燕春梅国庆"
    "晓东丹丹立新金凤玉兰德胜永刚小红桂芝文静婷婷亮亮"_s;
const QStringList kPlaces{u"北京市海淀区"_s, u"上海市浦东新区"_s, u"广州市天河区"_s, u"深圳市南山区"_s,
                          u"杭州市西湖区"_s, u"南京市鼓楼区"_s,   u"成都市武侯区"_s, u"武汉市洪山区"_s,
                          u"西安市雁塔区"_s, u"重庆市渝中区"_s,   u"长沙市岳麓区"_s, u"郑州市金水区"_s,
                          u"沈阳市和平区"_s, u"济南市历下区"_s,   u"青岛市市南区"_s, u"厦门市思明区"_s,
                          u"苏州市姑苏区"_s, u"天津市南开区"_s,   u"合肥市蜀山区"_s, u"昆明市五华区"_s};
const QString kStreets = u"人民解放建设中山新华和平文化胜利光明幸福长江黄河朝阳东风"_s;

struct Customer {
    QString code, name, pinyin, wubi, address, mobile;
};

QList<Customer> makeCustomers(int count)
{
    std::mt19937 random(20240601);
    auto pick = [&](int size) { return int(random() % unsigned(size)); };
    QList<Customer> customers;
    customers.reserve(count);
    for (int index = 0; index < count; ++index) {
        Customer c;
        c.code = u"K%1"_s.arg(index + 1, 6, 10, QLatin1Char('0'));
        c.name = kSurnames.at(pick(int(kSurnames.size())));
        for (int given = 1 + pick(2); given > 0; --given)
            c.name += kGiven.at(pick(int(kGiven.size())));
        c.pinyin = GetBM(c.name, CodeMode::Pinyin);
        c.wubi = GetBM(c.name, CodeMode::Wubi);
        const int street = pick(int(kStreets.size()) / 2) * 2;
        c.address =
            kPlaces.at(pick(int(kPlaces.size()))) + kStreets.mid(street, 2) + u"路%1号"_s.arg(1 + pick(999));
        c.mobile = u"13%1"_s.arg(pick(1000000000), 9, 10, QLatin1Char('0'));
        customers << c;
    }
    return customers;
}

void fill(const QList<Customer>& customers)
{
    Db::Transaction transaction;
    QSqlQuery insert(Db::connection());
    insert.prepare(u"insert into khda(A01,A02,A03,A04,A05,A06,A07,A08,A09,B1,B2,B3) "
                   "values(?,?,?,?,?,'',?,'','','中国','','')"_s);
    for (const Customer& c : customers) {
        for (const QString& value : {c.code, c.name, c.pinyin, c.wubi, c.address, c.mobile})
            insert.addBindValue(value);
        Db::exec(insert);
    }
    transaction.commit();
}

// What clerks type into the name edit: beginnings of pinyin and wubi codes, of Chinese names
// (through the input method, one character at a time), of codes and of addresses, and a space.
QList<QStringList> makeSequences(const QList<Customer>& customers, int count)
{
    std::mt19937 random(7);
    QList<QStringList> sequences;
    for (int index = 0; index < count; ++index) {
        const Customer& c = customers.at(int(random() % unsigned(customers.size())));
        QString typed;
        switch (index % 6) {
        case 0:
            typed = c.pinyin.toLower();
            break;
        case 1:
            typed = c.wubi;
            break;
        case 2:
            typed = c.name;
            break;
        case 3:
            typed = c.code.left(5);
            break;
        case 4:
            typed = c.address.left(3);
            break;
        default:
            typed = u" "_s;
            break;
        }
        QStringList keys;
        for (const QChar character : std::as_const(typed))
            keys << QString(character);
        sequences << keys;
    }
    return sequences;
}

void printPlan()
{
    const AddressBook& book = addressBook(AddressBookKind::Customers);
    QSqlQuery plan = Db::exec(u"EXPLAIN QUERY PLAN "_s + AddressBookStore::lookupStatement(book),
                              AddressBookStore::lookupValues(u"zs"_s));
    std::printf("query plan:\n");
    while (plan.next())
        std::printf("  %s\n", qPrintable(plan.value(u"detail"_s).toString()));
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int customerCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int sequenceCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300;

    QTemporaryDir folder;
    if (!BenchSupport::openScratchDataFile(folder))
        return 1;
    QElapsedTimer clock;
    clock.start();
    const QList<Customer> customers = makeCustomers(customerCount);
    fill(customers);
    std::printf("%d customers written in %lld ms\n", customerCount, clock.elapsed());
    printPlan();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* name = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(name);
    layout->addStretch();
    window.resize(766, 504);
    AddressLookup lookup(AddressBookKind::Customers, name, &window, AddressLookup::kCustomerPlace);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return 1;

    QList<double> times;
    qsizetype shownRows = 0;
    for (const QStringList& keys : makeSequences(customers, sequenceCount)) {
        before->setFocus();
        name->setFocus(Qt::TabFocusReason); // entering the edit empties it
        QCoreApplication::processEvents();
        for (const QString& key : keys) {
            clock.restart();
            if (key.at(0).unicode() < 0x80) {
                QTest::keyClick(name, key.at(0).toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(key);
                QApplication::sendEvent(name, &commit);
            }
            QCoreApplication::processEvents();
            times << double(clock.nsecsElapsed()) / 1e6;
            shownRows += lookup.grid()->gridModel()->rowCount();
        }
    }
    std::printf("%lld keystrokes, %.1f rows shown on average\n", qlonglong(times.size()),
                double(shownRows) / double(times.size()));
    std::printf("keystroke to list shown: p50 %.2f ms, p95 %.2f ms, max %.2f ms\n",
                BenchSupport::percentile(times, 0.5), BenchSupport::percentile(times, 0.95),
                BenchSupport::percentile(times, 1.0));
    return 0;
}
