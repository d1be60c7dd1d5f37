// How long the address books take to compute the pinyin and wubi codes of a name, as the
// address book window does whenever a name is typed before it is saved: both codes of each of
// 100,000 realistic names (persons, with the surnames read otherwise and compound surnames,
// companies and units, and addresses). Prints the best and median of several rounds for the
// whole set and for each mode alone; the goal is both codes of all the names in under 1 s.
//
//   bench_codes [names] [rounds]
#include "PinyinWubi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

const QString kSurnames =
    u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程"
    "苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾"
    "毛郝龚邵万钱严覃武戴莫孔向汤单区查解仇朴乐翟盖"_s;
const QStringList kCompoundSurnames{u"欧阳"_s, u"司马"_s, u"诸葛"_s, u"上官"_s,
                                    u"长孙"_s, u"澹台"_s, u"尉迟"_s};
const QString kGiven = u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂华玉萍红娥玲芬燕彬鹏辉斌宇浩凯健俊帆"
                       "帅旭宁龙林欣然佳怡子轩梓涵一诺雨桐思远晨阳博文嘉雅家豪振国建志海春梅庆晓东丹立新金凤"
                       "德胜永小芝婷亮长重行乐会朝"_s;
const QStringList kPlaces{u"北京"_s, u"上海"_s, u"广州"_s, u"深圳"_s, u"杭州"_s, u"南京"_s,
                          u"成都"_s, u"武汉"_s, u"西安"_s, u"重庆"_s, u"长沙"_s, u"郑州"_s,
                          u"沈阳"_s, u"济南"_s, u"青岛"_s, u"厦门"_s, u"苏州"_s, u"天津"_s,
                          u"合肥"_s, u"长春"_s, u"番禺"_s, u"乐清"_s, u"六安"_s, u"蚌埠"_s};
const QStringList kTrades{u"贸易"_s,     u"科技"_s,         u"物流"_s,     u"电子"_s,
                          u"建设银行"_s, u"会计师事务所"_s, u"音乐培训"_s, u"重型机械"_s,
                          u"五金"_s,     u"服装"_s,         u"食品"_s,     u"汽车销售"_s,
                          u"单位食堂"_s, u"查询中心"_s,     u"房地产"_s,   u"装饰工程"_s};
const QStringList kKinds{u"有限公司"_s, u"股份有限公司"_s, u"分行"_s, u"商行"_s, u"经营部"_s, u"厂"_s};
const QStringList kDistricts{u"岳麓区"_s, u"朝阳区"_s, u"渝中区"_s, u"思明区"_s,
                             u"长安区"_s, u"闵行区"_s, u"解放区"_s};
const QString kStreets = u"人民解放建设中山新华和平文化胜利光明幸福长江黄河朝阳东风"_s;

QStringList makeNames(int count)
{
    std::mt19937 random(20240611);
    auto pick = [&](qsizetype size) { return qsizetype(random() % unsigned(size)); };
    QStringList names;
    names.reserve(count);
    for (int index = 0; index < count; ++index) {
        QString name;
        const unsigned kind = random() % 20;
        if (kind < 11) { // a person
            name = random() % 25 ? QString(kSurnames.at(pick(kSurnames.size())))
                                 : kCompoundSurnames.at(pick(kCompoundSurnames.size()));
            for (int given = 1 + int(random() % 2); given > 0; --given)
                name += kGiven.at(pick(kGiven.size()));
        } else if (kind < 17) { // a company or unit
            name = kPlaces.at(pick(kPlaces.size())) + kSurnames.at(pick(kSurnames.size())) +
                   kGiven.at(pick(kGiven.size())) + kTrades.at(pick(kTrades.size())) +
                   kKinds.at(pick(kKinds.size()));
        } else { // an address
            const qsizetype street = pick(kStreets.size() / 2) * 2;
            name = kPlaces.at(pick(kPlaces.size())) + u"市"_s + kDistricts.at(pick(kDistricts.size())) +
                   kStreets.mid(street, 2) + u"路%1号"_s.arg(1 + pick(999));
        }
        names << name;
    }
    return names;
}

struct Round {
    double both = 0, pinyin = 0, wubi = 0;
};

// The milliseconds one pass over names takes in the given modes; sink keeps the work alive.
double pass(const QStringList& names, bool pinyin, bool wubi, qsizetype& sink)
{
    QElapsedTimer clock;
    clock.start();
    for (const QString& name : names) {
        if (pinyin)
            sink += GetBM(name, CodeMode::Pinyin).size();
        if (wubi)
            sink += GetBM(name, CodeMode::Wubi).size();
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int nameCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int roundCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    const QStringList names = makeNames(nameCount);

    qsizetype sink = 0;
    pass(names.mid(0, 1000), true, true, sink); // warm up

    QList<double> both, pinyin, wubi;
    for (int round = 0; round < roundCount; ++round) {
        both << pass(names, true, true, sink);
        pinyin << pass(names, true, false, sink);
        wubi << pass(names, false, true, sink);
    }
    std::printf("%d names, %d rounds (%lld code letters)\n", nameCount, roundCount, qlonglong(sink));
    const auto report = [&](const char* what, const QList<double>& times) {
        std::printf("%-18s best %7.1f ms, median %7.1f ms, %.2f us per name\n", what,
                    *std::min_element(times.begin(), times.end()), median(times),
                    median(times) * 1000.0 / double(nameCount));
    };
    report("pinyin and wubi:", both);
    report("pinyin only:", pinyin);
    report("wubi only:", wubi);
    std::printf("goal: both codes of 100,000 names in under 1000 ms\n");
    return 0;
}
