// Moving the data file's rows to a PostgreSQL server (系统管理 → 迁移到服务器).
#include "ServerMigration.h"

#include "DataFile.h"
#include "DatabaseSettings.h"
#include "Dialogs.h"
#include "OperationLog.h"
#include "Passwords.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The tables in the order they are copied: a template's elements are checked against the
// templates the server had before any was added.
const QStringList& copyOrder()
{
    static const QStringList tables{u"setup"_s, u"kdd"_s, u"khda"_s, u"dwda"_s, u"kddinfo"_s, u"rz"_s};
    return tables;
}

struct TableWords {
    QString name;    // the table in the user's words
    QString skipped; // why its rows were left out
};

TableWords wordsFor(const QString& table)
{
    static const QHash<QString, TableWords> words{
        {u"kdd"_s, {u"快递单模板"_s, u"服务器上已有同名模板"_s}},
        {u"setup"_s, {u"模板元素"_s, u"属于服务器上已有的同名模板"_s}},
        {u"khda"_s, {u"客户档案"_s, u"编码或名称在服务器上已有"_s}},
        {u"dwda"_s, {u"单位信息"_s, u"编码或名称在服务器上已有"_s}},
        {u"kddinfo"_s, {u"快递单信息"_s, u"服务器上已有这条记录：序号和内容都相同"_s}},
        {u"rz"_s, {u"操作日志"_s, u"服务器上已有这条记录：序号和内容都相同"_s}},
    };
    return words.value(table);
}

// The statement that finds a row the server already has under another serial, by the
// table's own key; empty for the tables only the serial identifies.
QString sameKeyStatement(const QString& table)
{
    if (table == u"setup"_s || table == u"kdd"_s)
        return u"select 1 from kdd where lower(A01) = lower(?)"_s;
    if (table == u"khda"_s || table == u"dwda"_s)
        return u"select 1 from %1 where lower(A01) = lower(?) or lower(A02) = lower(?)"_s.arg(table);
    return QString();
}

QString existingDataFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw ZtError(u"数据文件不存在: %1"_s.arg(QDir::toNativeSeparators(path)));
    return path;
}

QString placeOf(const Db::ServerAddress& address)
{
    const QString host = address.host.isEmpty() ? u"本机"_s : address.host;
    return address.port > 0 ? u"%1:%2"_s.arg(host).arg(address.port) : host;
}

bool sameValue(const QVariant& left, const QVariant& right)
{
    if (left.isNull() || right.isNull())
        return left.isNull() == right.isNull();
    return left.toString() == right.toString();
}

} // namespace

ServerMigration::ServerMigration(const QString& dataFile, const Db::ServerAddress& target)
    : m_source(u"migration-source"_s, existingDataFile(dataFile)), m_target(u"migration-target"_s, target)
{
    QStringList present;
    QSqlQuery tables = m_source.exec(u"select lower(name) from sqlite_master where type='table'"_s);
    while (tables.next())
        present << tables.value(0).toString();
    for (const QString& table : Db::requiredTables()) {
        if (!present.contains(table))
            throw ZtError(u"数据文件缺少表 %1"_s.arg(table));
    }
}

int ServerMigration::rowCount() const
{
    int rows = 0;
    for (const QString& table : copyOrder()) {
        QSqlQuery count = m_source.exec(u"select count(*) from "_s + table);
        rows += count.next() ? count.value(0).toInt() : 0;
    }
    return rows;
}

bool ServerMigration::targetHoldsRecords() const
{
    for (const QString& table : {u"kddinfo"_s, u"khda"_s, u"dwda"_s}) {
        QSqlQuery made = m_target.exec(u"select to_regclass(?) is not null"_s, {table});
        if (!made.next() || !made.value(0).toBool())
            continue;
        QSqlQuery rows = m_target.exec(u"select exists (select 1 from %1)"_s.arg(table));
        if (rows.next() && rows.value(0).toBool())
            return true;
    }
    return false;
}

bool ServerMigration::run(const std::function<bool(int done, const QString& table)>& progress)
{
    m_counts.clear();
    m_stopped = false;
    // The data file is read as one snapshot while other programs may write to it.
    m_source.begin();
    QSqlDatabase target = m_target.database();
    QSqlQuery made = m_target.exec(u"select to_regclass('kddinfo') is not null"_s);
    const bool tablesThere = made.next() && made.value(0).toBool();
    made.finish();
    m_target.begin();
    Db::makeServerTables(target, Db::FirstRows::Left);
    if (tablesThere) {
        // Tables in use by other workstations are checked (and completed) in a short
        // transaction of their own: the copy must hold no lock that keeps a workstation from
        // starting or saving. An empty database gets its tables with the rows, all or nothing.
        m_target.commit();
        m_target.begin();
    }
    int done = 0;
    for (const QString& table : copyOrder()) {
        copyTable(table, done, progress);
        if (m_stopped) {
            m_target.rollback();
            m_source.rollback();
            return false;
        }
    }
    copySharedSettings();
    m_target.commit();
    m_source.rollback();
    return true;
}

void ServerMigration::carrySharedSetting(const QString& key, const QHash<QString, QString>& values)
{
    if (!values.isEmpty())
        m_shared.insert(key, values);
}

void ServerMigration::copySharedSettings()
{
    m_sharedCopied.clear();
    for (auto key = m_shared.cbegin(); key != m_shared.cend(); ++key) {
        // A desk writing the first value of the key at this moment waits for the copy (and
        // then finds the server's values), as two desks writing it at once do.
        m_target.exec(u"select pg_advisory_xact_lock(hashtext(?))"_s, {u"sharedsettings "_s + key.key()});
        QSqlQuery held =
            m_target.exec(u"select exists (select 1 from sharedsettings where key = ?)"_s, {key.key()});
        if (held.next() && held.value(0).toBool())
            continue;
        for (auto value = key->cbegin(); value != key->cend(); ++value)
            m_target.exec(u"insert into sharedsettings (key, name, value) values (?, ?, ?)"_s,
                          {key.key(), value.key(), value.value()});
        m_sharedCopied.insert(key.key());
    }
}

void ServerMigration::copyTable(const QString& table, int& done,
                                const std::function<bool(int, const QString&)>& progress)
{
    // The columns the program knows that the data file has (an old file may lack the log's
    // workstation), and which of them the server keeps as text.
    QStringList sourceColumns;
    QSqlQuery info = m_source.exec(u"select upper(name) from pragma_table_info(?)"_s, {table});
    while (info.next())
        sourceColumns << info.value(0).toString();
    QStringList columns = Db::tableColumns(table);
    columns.removeIf([&](const QString& column) { return !sourceColumns.contains(column); });
    QSet<QString> textColumns;
    QSqlQuery types = m_target.exec(u"select upper(column_name) from information_schema.columns "
                                    "where table_schema = current_schema() and lower(table_name) = ? "
                                    "and data_type = 'text'"_s,
                                    {table});
    while (types.next())
        textColumns.insert(types.value(0).toString());

    const int serialColumn = int(columns.indexOf(u"A00"_s));
    const QString list = columns.join(u',');
    QString insertSql = Db::insertStatement(table, columns);
    QSqlQuery atSerial;
    QSqlQuery nextSerial;
    if (serialColumn >= 0) {
        // A serial another workstation took meanwhile is not an error: the row is not
        // inserted, and is then compared with the row that holds the serial.
        insertSql += u" on conflict (A00) do nothing"_s;
        atSerial = m_target.prepare(u"select %1 from %2 where A00 = ?"_s.arg(list, table));
        // New serials come from the table's own sequence, moved first past every serial of the
        // data file: the copied rows keep their serials, and the workstations saving meanwhile
        // take serials after them, so that nobody waits for a serial this transaction holds.
        QSqlQuery there = m_source.exec(u"select coalesce(max(A00), 0) from "_s + table);
        const qint64 sourceLast = there.next() ? there.value(0).toLongLong() : 0;
        m_target.exec(u"select setval(pg_get_serial_sequence(?, 'a00'), "
                      "greatest(nextval(pg_get_serial_sequence(?, 'a00')), ?))"_s,
                      {table, table, sourceLast});
        nextSerial = m_target.prepare(u"select nextval(pg_get_serial_sequence(?, 'a00'))"_s);
    }
    QSqlQuery insert = m_target.prepare(insertSql);
    const QString keySql = sameKeyStatement(table);
    QSqlQuery sameKey = keySql.isEmpty() ? QSqlQuery() : m_target.prepare(keySql);

    Count& count = m_counts[table];
    const TableWords words = wordsFor(table);
    QSqlQuery rows = m_source.exec(
        u"select %1 from %2%3"_s.arg(list, table, serialColumn >= 0 ? u" order by A00"_s : QString()));
    while (rows.next()) {
        if (!progress(++done, words.name)) {
            m_stopped = true;
            return;
        }
        QVariantList values;
        for (int index = 0; index < columns.size(); ++index) {
            const QVariant value = rows.value(index);
            if (rows.isNull(index))
                values << QVariant();
            else if (textColumns.contains(columns[index]))
                values << value.toString();
            else if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
                values << QVariant(); // an empty text where the server keeps a number
            else
                values << value;
        }
        if (!keySql.isEmpty()) {
            QVariantList key{values.value(int(columns.indexOf(u"A01"_s)))};
            if (table == u"khda"_s || table == u"dwda"_s)
                key << values.value(int(columns.indexOf(u"A02"_s)));
            Db::run(sameKey, key);
            const bool known = sameKey.next();
            sameKey.finish();
            if (known) {
                ++count.skipped;
                continue;
            }
        }
        if (serialColumn >= 0) {
            Db::run(insert, values);
            const bool inserted = insert.numRowsAffected() > 0;
            insert.finish();
            if (inserted) {
                ++count.copied;
                continue;
            }
            // The serial is taken. Left out only when it holds this very record; any other
            // record, however alike (three identical parcels of one day), is copied under a
            // new serial.
            Db::run(atSerial, {values[serialColumn]});
            bool identical = atSerial.next();
            for (int index = 0; index < columns.size() && identical; ++index)
                identical = index == serialColumn || sameValue(atSerial.value(index), values[index]);
            atSerial.finish();
            if (identical) {
                ++count.skipped;
                continue;
            }
            Db::run(nextSerial, {table});
            nextSerial.next();
            values[serialColumn] = nextSerial.value(0);
            nextSerial.finish();
            ++count.renumbered;
        }
        Db::run(insert, values);
        if (insert.numRowsAffected() == 0)
            throw ZtError(u"%1的新序号 %2 在服务器上已被占用，迁移没有完成。"_s.arg(words.name)
                              .arg(values.value(serialColumn).toLongLong()));
        insert.finish();
        ++count.copied;
    }
}

QString ServerMigration::summary() const
{
    QStringList lines;
    for (const QString& table : {u"kdd"_s, u"setup"_s, u"khda"_s, u"dwda"_s, u"kddinfo"_s, u"rz"_s}) {
        const Count numbers = count(table);
        const TableWords words = wordsFor(table);
        QString line = u"%1：复制 %2 条"_s.arg(words.name).arg(numbers.copied);
        if (numbers.renumbered > 0)
            line += u"(其中 %1 条的序号在服务器上已被占用，换了新序号)"_s.arg(numbers.renumbered);
        if (numbers.skipped > 0)
            line += u"，跳过 %1 条(%2)"_s.arg(numbers.skipped).arg(words.skipped);
        lines << line;
    }
    return lines.join(u'\n');
}

void migrateToServer(QWidget* parent, SettingsStore& settings, LogWriter& log)
{
    guarded(parent, [&] {
        DatabaseSettings::Choice choice = DatabaseSettings::read(settings);
        if (choice.address.name.trimmed().isEmpty()) {
            tip(parent,
                u"还没有设置数据库服务器。\n请先在 系统管理 → 数据库设置 中填写服务器和数据库名称并保存。"_s);
            return;
        }
        const QString caption = u"迁移到服务器"_s;
        const QString where =
            u"数据库服务器 %1 上的数据库 %2"_s.arg(placeOf(choice.address), choice.address.name);
        if (!dialogs().question(parent, caption,
                                u"把本机数据文件中的全部数据复制到%1吗？\n"
                                "复制完成后，下次启动程序时改用数据库服务器。"_s.arg(where)))
            return;
        ServerMigration migration(dataFilePath(), choice.address);
        // The shop's passwords as this desk keeps them.
        QHash<QString, QString> passwords;
        for (const QString& name : settings.names(Passwords::key()))
            passwords.insert(name, settings.read(Passwords::key(), name));
        migration.carrySharedSetting(Passwords::key(), passwords);
        if (migration.targetHoldsRecords() &&
            !dialogs().question(parent, caption,
                                u"%1中已有快递单信息或档案。\n"
                                "把本机数据加到其中吗？服务器上已有的同名模板、档案不会重复复制，"
                                "序号和内容都相同的记录也不会。"_s.arg(where))) {
            tip(parent, u"没有迁移，数据库服务器上没有任何改动。"_s);
            return;
        }
        bool finished = false;
        {
            const std::unique_ptr<Dialogs::Progress> window =
                dialogs().progress(parent, caption, migration.rowCount());
            finished = migration.run([&](int done, const QString& table) {
                return window->advance(done, u"正在复制%1 %2"_s.arg(table).arg(done));
            });
        }
        if (!finished) {
            tip(parent, u"迁移已取消，数据库服务器上没有任何改动。"_s);
            return;
        }
        choice.server = true;
        choice.problem.clear();
        const bool saved = DatabaseSettings::write(settings, choice);
        log.writeLog(caption);
        QString passwordNote;
        if (!passwords.isEmpty())
            passwordNote = migration.sharedSettingCopied(Passwords::key())
                               ? u"\n管理员和操作员密码：已复制到服务器"_s
                               : u"\n管理员和操作员密码：服务器上已有，沿用服务器上的密码"_s;
        tip(parent, u"已复制到%1：\n"_s.arg(where) + migration.summary() + passwordNote + u"\n\n"_s +
                        (saved ? u"下次启动程序时使用数据库服务器。"_s
                               : u"但设置无法保存到 %1，程序仍使用本机数据文件。"_s.arg(
                                     QDir::toNativeSeparators(settings.fileName()))));
    });
}
