// Why a connection to the database server failed, in the user's words.
#include "ServerProblems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ServerProblems {

namespace {

// One field of a password file line matches the value: "*" matches anything.
bool fieldMatches(const QString& field, const QString& value)
{
    // Apart from the wildcard, the comparison is exact and case-sensitive.
    return field == u"*"_s || field == value;
}

// The fields of a password file line: colons split them, a backslash takes the next character
// as it is.
QStringList passwordFields(const QString& line)
{
    // Starts with one empty field, so "a:b" gives two fields and "h\:x:5432" gives "h:x" and
    // "5432"; a backslash at the very end is kept as an ordinary character.
    QStringList fields{QString()};
    for (qsizetype index = 0; index < line.size(); ++index) {
        if (line[index] == u'\\' && index + 1 < line.size())
            fields.last() += line[++index];
        else if (line[index] == u':')
            fields << QString();
        else
            fields.last() += line[index];
    }
    return fields;
}

// The login name libpq uses when the settings name no user.
QString loginName()
{
    // PGUSER first, then USER, then LOGNAME; empty when none is set.
    const QString user = qEnvironmentVariable("PGUSER");
    if (!user.isEmpty())
        return user;
    const QString name = qEnvironmentVariable("USER");
    return name.isEmpty() ? qEnvironmentVariable("LOGNAME") : name;
}

// Whether the password file holds a line for the address, as libpq looks for it: a socket
// folder (or no host) is also matched by "localhost".
bool hasLineFor(const QString& file, const Db::ServerAddress& address)
{
    QFile passwords(file);
    if (!passwords.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // An empty host or one starting with '/' is a socket folder, which a "localhost" line also
    // matches.
    const bool socket = address.host.isEmpty() || address.host.startsWith(u'/');
    // A port of zero or below means the default 5432.
    const QString port = QString::number(address.port > 0 ? address.port : 5432);
    const QString user = address.user.isEmpty() ? loginName() : address.user;
    const QStringList lines = QString::fromUtf8(passwords.readAll()).split(u'\n');
    for (const QString& line : lines) {
        // Only a '#' in the first column marks a comment; indented text is parsed as a line.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = passwordFields(line);
        // A line needs at least five fields to count; the password field itself is never
        // inspected.
        if (fields.size() < 5)
            continue;
        const bool hostMatches =
            fieldMatches(fields[0], address.host) || (socket && fields[0] == u"localhost"_s);
        if (hostMatches && fieldMatches(fields[1], port) && fieldMatches(fields[2], address.name) &&
            fieldMatches(fields[3], user))
            return true;
    }
    return false;
}

// The name the server put in quotes, from the pattern's first group.
QString quoted(const QRegularExpressionMatch& match)
{
    return match.captured(1);
}

// What is wrong when the server asked for a password and none was found.
QString noPassword(const Db::ServerAddress& address)
{
    const QString file = passwordFile();
    const QString shown = QDir::toNativeSeparators(file);
    struct stat status {};
    // stat failing means the file is missing or cannot be reached, so the message asks for it to
    // be made with mode 0600.
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return u"服务器要求输入密码，但本机没有密码文件 "
               u"%1。\n请建立这个文件，每行写一个：服务器:端口:数据库:用户:密码，"
               "并把它的权限设为 0600(chmod 0600 %1)。"_s.arg(shown);
    // Any group or other bit makes libpq skip the file; the mode is shown in octal padded to four
    // digits, e.g. 0644.
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        return u"密码文件 %1 的权限是 %2，别的用户也能读取，所以不会使用其中的密码。\n请把权限改为 0600(chmod 0600 %1)。"_s
            .arg(shown, QString::number(status.st_mode & 0777, 8).rightJustified(4, u'0'));
    if (!hasLineFor(file, address)) {
        const QString host = address.host.isEmpty() ? u"localhost"_s : address.host;
        const QString port = QString::number(address.port > 0 ? address.port : 5432);
        const QString user = address.user.isEmpty() ? loginName() : address.user;
        return u"密码文件 %1 中没有与服务器 %2、端口 %3、数据库“%4”、用户“%5”相符的一行。\n"
               "可能是数据库名称或用户填错了，也可能是密码文件缺少这一行。"_s.arg(shown, host, port,
                                                                                  address.name, user);
    }
    // The file exists, is private and has a matching line, yet no password arrived.
    return u"服务器要求输入密码，但没有得到密码。"_s;
}

} // namespace

QString passwordFile()
{
    const QString named = qEnvironmentVariable("PGPASSFILE");
    return named.isEmpty() ? QDir::homePath() + u"/.pgpass"_s : named;
}

QString explain(const Db::ServerAddress& address, const QString& serverText)
{
    // An empty host is shown as "本机" (this machine) in the messages.
    const QString host = address.host.isEmpty() ? u"本机"_s : address.host;
    const QString port = QString::number(address.port > 0 ? address.port : 5432);
    const auto has = [&serverText](const QString& words) {
        return serverText.contains(words, Qt::CaseInsensitive);
    };
    // These patterns are case-sensitive, unlike has(); they pull the quoted name out of the
    // server's English text.
    static const QRegularExpression database(u"database \"([^\"]*)\" does not exist"_s);
    static const QRegularExpression role(u"role \"([^\"]*)\" does not exist"_s);
    static const QRegularExpression password(u"password authentication failed for user \"([^\"]*)\""_s);
    // Checks run from the most specific to the most general and the first match wins, so a missing
    // database is reported before any broader phrase that text might also contain.
    if (const QRegularExpressionMatch match = database.match(serverText); match.hasMatch())
        return u"服务器 %1 上没有名为“%2”的数据库：数据库名称填错了，或者这个数据库还没有建立。"_s.arg(
            host, quoted(match));
    if (const QRegularExpressionMatch match = role.match(serverText); match.hasMatch())
        return u"服务器 %1 上没有名为“%2”的用户：用户填错了，或者这个用户还没有建立。"_s.arg(host,
                                                                                             quoted(match));
    // The server gives no reason here, so noPassword looks at the password file itself to find
    // one.
    if (has(u"no password supplied"_s))
        return noPassword(address);
    if (const QRegularExpressionMatch match = password.match(serverText); match.hasMatch())
        return u"用户“%1”的密码不对：请改正密码文件 %2 中的密码。"_s.arg(
            quoted(match), QDir::toNativeSeparators(passwordFile()));
    if (has(u"Peer authentication failed"_s) || has(u"Ident authentication failed"_s))
        return u"服务器只接受与本机登录用户同名的数据库用户，这个用户被拒绝。"_s;
    if (has(u"no pg_hba.conf entry"_s))
        return u"服务器不允许这台电脑、这个用户或这个数据库连接：需要数据库管理员在服务器的 pg_hba.conf 中允许。"_s;
    if (has(u"too many connections"_s) || has(u"remaining connection slots"_s))
        return u"数据库服务器的连接数已满，请稍后再试，或请数据库管理员增加连接数。"_s;
    if (has(u"could not translate host name"_s) || has(u"Name or service not known"_s) ||
        has(u"Temporary failure in name resolution"_s))
        return u"找不到服务器“%1”：服务器名称填错了，或者网络不通。"_s.arg(host);
    // A missing socket file is reported like a refused port: both mean nothing is listening where
    // the settings point.
    if (has(u"Connection refused"_s) || (has(u"No such file or directory"_s) && has(u"socket"_s)))
        return u"连接不到数据库服务器 %1 的端口 %2：服务器没有运行，或者服务器、端口填错了。"_s.arg(host,
                                                                                                    port);
    if (has(u"timeout expired"_s) || has(u"timed out"_s) || has(u"No route to host"_s) ||
        has(u"Network is unreachable"_s))
        return u"数据库服务器 %1 没有回应：网络不通，或者服务器停止了响应。"_s.arg(host);
    // Checked last, since "permission denied" can also appear inside the texts matched above.
    if (has(u"permission denied"_s))
        return u"这个用户没有本程序需要的权限(读写本程序的表，或者在空数据库中建表)。"_s;
    return QString();
}

} // namespace ServerProblems
