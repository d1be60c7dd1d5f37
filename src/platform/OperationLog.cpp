#include "OperationLog.h"

#include "Clock.h"
#include "Db.h"
#include "Desk.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

namespace OperationLog {

void write(const QString& text, const QString& operatorTag, const QString& operatorName)
{
    QSqlQuery query(Db::connection());
    if (!query.prepare(u"Insert into rz (A01,A02,A03,A04,A05,A06) Values(:A01,:A02,:A03,:A04,:A05,:A06)"_s))
        throw ZtError(query.lastError().text());
    // The date and the time of day are read once, so that a row written at midnight keeps
    // the day its time belongs to.
    const QDateTime now = Clock::now();
    query.bindValue(u":A01"_s, now.date());
    query.bindValue(u":A02"_s, QString(u""_s));
    query.bindValue(u":A03"_s, QString(u"【"_s + operatorTag + u"】"_s + operatorName));
    query.bindValue(u":A04"_s, text);
    query.bindValue(u":A05"_s, Desk::name());
    query.bindValue(u":A06"_s, now.time().toString(u"HH:mm:ss"_s));
    Db::exec(query);
}

void clear()
{
    Db::exec(u"Delete from rz"_s);
}

QString listStatement()
{
    return u" select * from rz order by A00 desc "_s;
}

} // namespace OperationLog
