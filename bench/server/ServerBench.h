#pragma once

// What the server benchmarks share: where the throwaway server is, a fresh database on it, a
// program folder whose settings file points at it, the customers they seed and the waybill
// records they generate on the server itself.

#include "AddressBook.h"
#include "DatabaseSettings.h"
#include "Db.h"
#include "PinyinWubi.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace ServerBench {

using namespace Qt::StringLiterals;

// The server from --host, --port and --user among the arguments (taken out of them), else from
// ZT_TEST_PGHOST and ZT_TEST_PGUSER as scripts/pg-cluster.sh exports them.
inline Db::ServerAddress serverFromArguments(QStringList& arguments, const QString& database)
{
    Db::ServerAddress address;
    address.host = qEnvironmentVariable("ZT_TEST_PGHOST");
    address.user = qEnvironmentVariable("ZT_TEST_PGUSER");
    address.name = database;
    for (qsizetype at = 0; at + 1 < arguments.size();) {
        const QString name = arguments.at(at);
        const QString value = arguments.at(at + 1);
        if (name == u"--host"_s)
            address.host = value;
        else if (name == u"--port"_s)
            address.port = value.toInt();
        else if (name == u"--user"_s)
            address.user = value;
        else {
            ++at;
            continue;
        }
        arguments.remove(at, 2);
    }
    return address;
}

// Drops the database left by an earlier run and makes it anew, empty; false with a message.
inline bool createDatabase(const Db::ServerAddress& server)
{
    const QString connection = u"bench-admin"_s;
    bool ok = true;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(u"QPSQL"_s, connection);
        admin.setHostName(server.host);
        if (server.port > 0)
            admin.setPort(server.port);
        admin.setUserName(server.user);
        admin.setDatabaseName(u"postgres"_s);
        if (!admin.open()) {
            std::fprintf(stderr, "cannot reach the server: %s\n", qPrintable(admin.lastError().text()));
            ok = false;
        } else {
            // The name is the benchmark's own, never outside input.
            QSqlQuery statement(admin);
            for (const QString& sql :
                 {u"DROP DATABASE IF EXISTS %1"_s.arg(server.name),
                  u"CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0"_s.arg(server.name)}) {
                if (ok && !statement.exec(sql)) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(sql),
                                 qPrintable(statement.lastError().text()));
                    ok = false;
                }
            }
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// Makes folder a program folder whose settings file chooses the server, written by the same
// code the settings window uses.
inline bool makeProgramFolder(const QString& folder, const Db::ServerAddress& server)
{
    QDir(folder).mkpath(u"data"_s);
    SettingsStore settings(QDir(folder).filePath(QString::fromUtf16(ProgramFolder::kSettingsFileName)));
    DatabaseSettings::Choice choice;
    choice.server = true;
    choice.address = server;
    return DatabaseSettings::write(settings, choice);
}

// The characters names are made of, each once.
inline QString distinctCharacters(const QString& text)
{
    QString result;
    for (const QChar character : text) {
        if (!result.contains(character))
            result += character;
    }
    return result;
}

inline const QString& surnames()
{
    static const QString characters = distinctCharacters(
        u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程"
        "苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾"_s);
    return characters;
}

inline const QString& givenNames()
{
    static const QString characters = distinctCharacters(
        u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂华玉萍红娥玲芬燕彬鹏辉斌宇浩凯健俊帆"
        "帅旭宁龙林欣然佳怡子轩梓涵一诺雨桐思远晨阳博文嘉雅家豪振国建志海春梅庆晓东丹立新金凤"_s);
    return characters;
}

struct Customer {
    QString code, name, pinyin, wubi, address, mobile;
};

// The customer of the seeded book at index: codes K000001 …, and three-character names that
// differ for every index (a surname and two given characters, the index spread over them).
inline Customer seededCustomer(int index)
{
    const qint64 s = surnames().size();
    const qint64 g = givenNames().size();
    const qint64 spread = (qint64(index) * 7919) % (s * g * g);
    Customer c;
    c.code = u"K%1"_s.arg(index + 1, 6, 10, QLatin1Char('0'));
    c.name = QString(surnames().at(spread % s)) + givenNames().at((spread / s) % g) +
             givenNames().at(spread / (s * g));
    c.pinyin = GetBM(c.name, CodeMode::Pinyin);
    c.wubi = GetBM(c.name, CodeMode::Wubi);
    static const QStringList places{u"北京市海淀区"_s, u"上海市浦东新区"_s, u"广州市天河区"_s,
                                    u"深圳市南山区"_s, u"杭州市西湖区"_s,   u"成都市武侯区"_s};
    c.address = places.at(index % places.size()) + u"人民路%1号"_s.arg(index % 999 + 1);
    c.mobile = u"13%1"_s.arg((qint64(index) * 104729) % 1000000000, 9, 10, QLatin1Char('0'));
    return c;
}

// Writes customers 0 … count-1 of the seeded book into khda, many rows a statement, every
// value bound.
inline void fillCustomers(int count)
{
    constexpr int kRowsPerStatement = 500;
    Db::Transaction transaction;
    for (int first = 0; first < count; first += kRowsPerStatement) {
        const int rows = std::min(kRowsPerStatement, count - first);
        QStringList places;
        QVariantList values;
        for (int index = first; index < first + rows; ++index) {
            const Customer c = seededCustomer(index);
            places << u"(?,?,?,?,?,'',?,'','','中国','','')"_s;
            values << c.code << c.name << c.pinyin << c.wubi << c.address << c.mobile;
        }
        Db::exec(u"insert into khda(A01,A02,A03,A04,A05,A06,A07,A08,A09,B1,B2,B3) values "_s +
                     places.join(u','),
                 values);
    }
    transaction.commit();
}

// One statement that writes count waybill records entered evenly from firstDay up to lastDay
// (generated on the database itself: generate_series on the server, a recursive select on the
// data file). Barcodes are "31" and eleven digits of the record's number; on the data file the
// records before markedBefore carry the mark of earlier queries.
inline QString recordsStatement(bool server, int count, const QDate& firstDay, const QDate& lastDay,
                                const QDate& markedBefore = {})
{
    const qint64 span = firstDay.daysTo(lastDay) + 1;
    const QString name =
        u"substr('%1', n %% %2 + 1, 1) || substr('%3', (n / %2) %% %4 + 1, 1) || "
        "case when n %% 3 = 0 then '' else substr('%3', (n / 7) %% %4 + 1, 1) end"_s.arg(surnames())
            .arg(surnames().size())
            .arg(givenNames())
            .arg(givenNames().size());
    const QString columns =
        u"insert into "
        u"kddinfo(A01,A02,A03,A04,A05,A06,A07,A08,A09,A10,A11,A12,A13,A14,A15,A16,A17,A18,A19,A20,"
        "B1,B2,B3) "_s;
    const QString values =
        u"select '杭州市西湖区文三路' || (n %% 999 + 1) || '号', nm, '0571-' || (60000000 + n), "
        "'139' || (10000000 + n), '上海市浦东新区世纪大道100号', '陈经理', '021-88886666', '13900000000', "
        "case n %% 4 when 0 then '顺达贸易有限公司' when 1 then '远方电子商行' when 2 then '华丰服饰' "
        "else '新星文具店' end, '陈', case n %% 3 when 0 then '服装' when 1 then '文件' else '样品' end, "
        "%1, %2, %3, %4, nm, '' || (100000 + n %% 800000), '310000', %5, %6, '中国', '', ''"_s.replace(
            u"%%"_s, u"%"_s);
    if (server) {
        const QString day = u"to_char(d, 'YYYY-MM-DD')"_s;
        return columns +
               values.arg(day, u"to_char(d, 'YYYY')"_s, u"to_char(d, 'MM')"_s, u"to_char(d, 'DD')"_s,
                          u"'31' || lpad(n::text, 11, '0')"_s, u"NULL"_s) +
               u" from (select n, date '%1' + (n::bigint * %2 / %3)::int as d, %4 as nm "
               "from generate_series(0, %5) n) s"_s.arg(firstDay.toString(Qt::ISODate))
                   .arg(span)
                   .arg(count)
                   .arg(QString(name).replace(u"%%"_s, u"%"_s))
                   .arg(count - 1);
    }
    const QString mark = markedBefore.isValid()
                             ? u"case when d < '%1' then '√' end"_s.arg(markedBefore.toString(Qt::ISODate))
                             : u"NULL"_s;
    return u"with recursive s(n) as (select 0 union all select n + 1 from s where n < %1) "_s.arg(count - 1) +
           columns +
           values.arg(u"d"_s, u"substr(d, 1, 4)"_s, u"substr(d, 6, 2)"_s, u"substr(d, 9, 2)"_s,
                      u"'31' || substr('00000000000' || n, -11)"_s, mark) +
           u" from (select n, date('%1', '+' || (n * %2 / %3) || ' days') as d, %4 as nm from s) t"_s
               .arg(firstDay.toString(Qt::ISODate))
               .arg(span)
               .arg(count)
               .arg(QString(name).replace(u"%%"_s, u"%"_s));
}

inline double ms(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace ServerBench
