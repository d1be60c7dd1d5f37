// Moving the data file's rows to a PostgreSQL server (系统管理 → 迁移到服务器).
#pragma once

#include "Db.h"

#include <QHash>
#include <QSet>

#include <functional>

class LogWriter;
class QWidget;
class SettingsStore;

// Copies every row of the six tables of a data file into a database on the server, in one
// transaction, on connections of its own: the shared connection is not touched. An empty
// database first gets the program's tables (without the default templates: the data file's own
// come across). Rows already there are not doubled: a template whose name the server has (in any
// letter case) is left out with its elements, an address-book entry whose code or name it has is
// left out, and a record or log row is left out only when the server holds that very row (the
// same serial, every column the same); any other row whose serial is taken, however alike it is
// to rows already there, gets a new serial from the server. Other workstations go on saving
// meanwhile: no table is locked, and their new rows take serials after the copied ones.
class ServerMigration {
public:
    // What became of one table's rows.
    struct Count {
        int copied = 0;     // new rows on the server, the renumbered ones among them
        int renumbered = 0; // copied under a new serial, theirs being taken by a different row
        int skipped = 0;    // already on the server
    };

    // Opens the data file (which must hold the six tables) and the server database; ZtError
    // with the reason when either cannot be opened.
    ServerMigration(const QString& dataFile, const Db::ServerAddress& target);

    // The rows of the data file, the steps of a progress window.
    int rowCount() const;
    // Whether the server database already holds waybill records or address-book entries.
    bool targetHoldsRecords() const;

    // Copies everything. progress is told the rows done so far and the table's name in words;
    // when it answers false the copy stops, nothing stays on the server, and the result is
    // false. A failure raises ZtError and leaves nothing on the server either.
    bool run(const std::function<bool(int done, const QString& table)>& progress);

    // The desk's own values of a shared setting (the shop's password hashes): run copies them
    // into the server's shared settings when the server holds no value of that key yet, and
    // never over the server's own values.
    void carrySharedSetting(const QString& key, const QHash<QString, QString>& values);
    // Whether run copied the values of the key, or left the server's own in place.
    bool sharedSettingCopied(const QString& key) const { return m_sharedCopied.contains(key); }

    Count count(const QString& table) const { return m_counts.value(table); }
    // What was copied and left out, table by table, in words.
    QString summary() const;

private:
    void copyTable(const QString& table, int& done, const std::function<bool(int, const QString&)>& progress);
    void copySharedSettings();

    Db::OwnConnection m_source;
    Db::OwnConnection m_target;
    QHash<QString, Count> m_counts;
    QHash<QString, QHash<QString, QString>> m_shared;
    QSet<QString> m_sharedCopied;
    bool m_stopped = false;
};

// "迁移到服务器": copies the program folder's data file to the server database the settings
// name (saying so when they name none), asking first, and again when that database already
// holds records, with the desk's password hashes when the server has none yet; then sets the settings to the
// server, which the program uses from its next start. Logged as "迁移到服务器" when done.
void migrateToServer(QWidget* parent, SettingsStore& settings, LogWriter& log);
