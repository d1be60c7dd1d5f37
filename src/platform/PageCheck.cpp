#include "PageCheck.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

using namespace Qt::StringLiterals;

namespace PageCheck {

namespace {
std::atomic<bool> g_deferred = false;
} // namespace

void setDeferred(bool deferred)
{
    g_deferred = deferred;
}

bool deferred()
{
    return g_deferred;
}

QStringList problems(const QString& path)
{
    const QString name = u"PageCheck"_s;
    QStringList found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (!db.open()) {
            found << db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (query.exec(u"PRAGMA quick_check"_s)) {
                while (query.next())
                    found << query.value(0).toString();
            }
            if (query.lastError().isValid())
                found << query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (found == QStringList{u"ok"_s})
        return {};
    return found.mid(0, 5);
}

} // namespace PageCheck
