#include "TestSupport.h"

#include "DatabaseSettings.h"
#include "Db.h"
#include "DeliveredFiles.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

TestFolder::TestFolder()
{
    m_previousFolder = qgetenv(ProgramFolder::kOverrideVariable);
    if (!m_dir.isValid())
        return;
    qputenv(ProgramFolder::kOverrideVariable, QDir(m_dir.path()).absolutePath().toUtf8());
    QString error;
    if (!DeliveredFiles::writeMissing(m_dir.path(), &error)) {
        qWarning("TestFolder: %s", qPrintable(error));
        return;
    }
    try {
        if (TestServer::chosen()) {
            m_serverDatabase = TestServer::createDatabase();
            if (m_serverDatabase.isEmpty())
                return;
            SettingsStore settings;
            DatabaseSettings::Choice choice;
            choice.server = true;
            choice.address = TestServer::address(m_serverDatabase);
            if (!DatabaseSettings::write(settings, choice)) {
                qWarning("TestFolder: cannot write the database settings");
                return;
            }
            DatabaseSettings::open(choice, dataFile());
        } else {
            Db::openFile(dataFile());
        }
        m_valid = true;
    } catch (const ZtError& failure) {
        qWarning("TestFolder: %s", qPrintable(failure.message()));
    }
}

TestFolder::~TestFolder()
{
    Db::close();
    if (!m_serverDatabase.isEmpty())
        TestServer::dropDatabase(m_serverDatabase);
    if (m_previousFolder.isNull())
        qunsetenv(ProgramFolder::kOverrideVariable);
    else
        qputenv(ProgramFolder::kOverrideVariable, m_previousFolder);
}

bool damageTablePages(const QString& path)
{
    for (int row = 0; row < 300; ++row)
        insertRow(u"kddinfo"_s, {{u"A01"_s, QString(300, QChar(u'址'))}});
    Db::exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    Db::close();
    constexpr qint64 kPages = 3 * 4096;
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(file.size() - kPages) &&
           file.write(QByteArray(kPages, '\x5a')) == kPages;
}

bool damageIndexPage(const QString& path)
{
    Db::Transaction transaction;
    for (int row = 0; row < 200; ++row)
        insertRow(u"khda"_s, {{u"A01"_s, u"K%1"_s.arg(row)},
                              {u"A02"_s, u"客户名%1"_s.arg(row, 4, 10, QLatin1Char('0'))}});
    transaction.commit();
    const int pageSize = scalar(u"PRAGMA page_size"_s).toInt();
    Db::exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    Db::close();
    QFile file(path);
    if (pageSize <= 0 || !file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // The name is in the table's page and in the index's; the index page is the one whose
    // header says so (0x0a: index leaf, 0x02: index interior; page 1 has its header at 100).
    const QByteArray name = u"客户名0100"_s.toUtf8();
    for (qsizetype at = bytes.indexOf(name); at >= 0; at = bytes.indexOf(name, at + 1)) {
        const qsizetype page = at / pageSize;
        const char type = bytes.at(page * pageSize + (page == 0 ? 100 : 0));
        if (type != '\x0a' && type != '\x02')
            continue;
        // 0100 becomes 0101: still in order before the real 0101, whose row comes later.
        const qsizetype digit = at + name.size() - 1;
        return file.seek(digit) && file.write("1", 1) == 1 && file.flush();
    }
    return false;
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    m_previous = qint64(limit.rlim_cur);
    limit.rlim_cur = rlim_t(bytes);
    m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = rlim_t(m_previous);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::signal(SIGXFSZ, m_previousHandler);
}

bool makeSampleFile(const QString& kind, const QString& path)
{
    // The system's Python, with nothing but its own modules.
    const QString interpreter =
        QFileInfo::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
    QProcess python;
    python.start(interpreter, {QStringLiteral(ZT_SAMPLE_FILES_SCRIPT), kind, path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return false;
    }
    return QFileInfo(path).isFile();
}

namespace TestServer {

QString runOnServer(const QString& sql)
{
    const QString name = u"test-server"_s;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
        const Db::ServerAddress server = address(u"postgres"_s);
        db.setHostName(server.host);
        db.setUserName(server.user);
        db.setDatabaseName(server.name);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(sql))
                error = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

bool chosen()
{
    return qEnvironmentVariable("ZT_TEST_ENGINE") == u"postgresql"_s;
}

bool available()
{
    return !qEnvironmentVariable("ZT_TEST_PGHOST").isEmpty();
}

Db::ServerAddress address(const QString& database)
{
    Db::ServerAddress server;
    server.host = qEnvironmentVariable("ZT_TEST_PGHOST");
    server.user = qEnvironmentVariable("ZT_TEST_PGUSER");
    server.name = database;
    return server;
}

QString createDatabase()
{
    static int made = 0;
    const QString name = u"zt_test_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++made);
    const QString error = runOnServer(u"CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'"_s.arg(name));
    if (!error.isEmpty()) {
        qWarning("TestServer: %s", qPrintable(error));
        return QString();
    }
    return name;
}

void dropDatabase(const QString& name)
{
    runOnServer(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(name));
}

} // namespace TestServer

QString TestFolder::path() const
{
    return ProgramFolder::path();
}

QString TestFolder::file(const QString& relative) const
{
    return path() + relative;
}

QList<QStringList> rows(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = Db::exec(sql, values);
    QList<QStringList> result;
    while (query.next()) {
        QStringList row;
        for (int column = 0; column < query.record().count(); ++column)
            row << query.value(column).toString();
        result << row;
    }
    return result;
}

QVariant scalar(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = Db::exec(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

void insertRow(const QString& table, const QVariantMap& columns)
{
    Db::exec(Db::insertStatement(table, columns.keys()), columns.values());
}

void storeMark(const QString& mark, qint64 serial)
{
    if (Db::onServer()) {
        Db::exec(
            u"insert into kddmark (workstation, serial, mark) select ?, A00, ? from kddinfo "
            "where ? = 0 or A00 = ? on conflict (workstation, serial) do update set mark = excluded.mark"_s,
            {Db::workstation(), mark, serial, serial});
    } else if (serial == 0) {
        Db::exec(u"update kddinfo set A20 = ?"_s, {mark});
    } else {
        Db::exec(u"update kddinfo set A20 = ? where A00 = ?"_s, {mark, serial});
    }
}

QStringList marksNewestFirst()
{
    QStringList marks;
    const QString sql = u"select A20 from "_s + Db::Sql::recordSource() + u" order by A00 desc"_s;
    for (const QStringList& row : rows(sql, Db::Sql::recordSourceValues()))
        marks << row.value(0);
    return marks;
}

QStringList serialsMarked(const QString& mark)
{
    QStringList serials;
    const QString sql =
        u"select A00 from "_s + Db::Sql::recordSource() + u" where A20 = ? order by A00 desc"_s;
    for (const QStringList& row : rows(sql, Db::Sql::recordSourceValues() + QVariantList{mark}))
        serials << row.value(0);
    return serials;
}

QSqlDatabase openOtherConnection(const QString& name)
{
    const QSqlDatabase shared = Db::connection();
    QSqlDatabase other = QSqlDatabase::addDatabase(shared.driverName(), name);
    other.setDatabaseName(shared.databaseName());
    other.setHostName(shared.hostName());
    other.setUserName(shared.userName());
    other.setPort(shared.port());
    if (!other.open())
        qWarning("openOtherConnection: %s", qPrintable(other.lastError().text()));
    return other;
}

QStringList logTexts()
{
    QStringList texts;
    for (const QStringList& row : rows(u"select A04 from rz order by A00"_s))
        texts << row.value(0);
    return texts;
}

RecordingDialogs::RecordingDialogs()
{
    onPreview = [](QPrinter& printer, const std::function<void(QPrinter*)>& paint) { paint(&printer); };
    setDialogs(this);
}

RecordingDialogs::~RecordingDialogs()
{
    setDialogs(nullptr);
}

QStringList RecordingDialogs::texts(const QString& kind) const
{
    QStringList result;
    for (const Call& call : calls) {
        if (call.kind == kind)
            result << call.text;
    }
    return result;
}

int RecordingDialogs::count(const QString& kind) const
{
    return int(texts(kind).size());
}

void RecordingDialogs::message(QWidget*, const QString& caption, const QString& text, Icon icon)
{
    calls.append({u"message"_s, caption, text, icon, QString()});
}

OpenedUrls::OpenedUrls()
{
    QDesktopServices::setUrlHandler(u"file"_s, this, "open");
}

OpenedUrls::~OpenedUrls()
{
    QDesktopServices::unsetUrlHandler(u"file"_s);
}

bool RecordingDialogs::messageWithAction(QWidget*, const QString& caption, const QString& text, Icon icon,
                                         const QString& action)
{
    calls.append({u"action"_s, caption, text, icon, action});
    return !actions.isEmpty() && actions.dequeue();
}

void RecordingDialogs::error(QWidget*, const QString& text)
{
    calls.append({u"error"_s, QString(), text, Icon::Critical, QString()});
}

bool RecordingDialogs::question(QWidget*, const QString& caption, const QString& text)
{
    calls.append({u"question"_s, caption, text, Icon::None, QString()});
    return !answers.isEmpty() && answers.dequeue();
}

Dialogs::SaveChoice RecordingDialogs::askToSave(QWidget*, const QString& caption, const QString& text)
{
    calls.append({u"askToSave"_s, caption, text, Icon::None, QString()});
    return saveChoices.isEmpty() ? SaveChoice::Cancel : saveChoices.dequeue();
}

int RecordingDialogs::choose(QWidget*, const QString& caption, const QString& text,
                             const QStringList& buttons)
{
    calls.append({u"choose"_s, caption, text + u"\n["_s + buttons.join(u"] ["_s) + u']', Icon::None, {}});
    return choices.isEmpty() ? int(buttons.size() - 1) : choices.dequeue();
}

QString RecordingDialogs::openFileName(QWidget*, const QString& title, const QString& start,
                                       const QString& filter)
{
    calls.append({u"open"_s, title, start, Icon::None, QString()});
    fileFilters << filter;
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString RecordingDialogs::saveFileName(QWidget*, const QString& title, const QString& start,
                                       const QString& filter)
{
    calls.append({u"save"_s, title, start, Icon::None, QString()});
    fileFilters << filter;
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString RecordingDialogs::folderName(QWidget*, const QString& title, const QString& start)
{
    calls.append({u"folder"_s, title, start, Icon::None, QString()});
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

bool RecordingDialogs::chooseFont(QWidget*, QFont& font, QColor& colour)
{
    calls.append({u"font"_s, QString(), font.family(), Icon::None, QString()});
    if (fontChoices.isEmpty())
        return false;
    fontChoices.dequeue()(font, colour);
    return true;
}

bool RecordingDialogs::inputText(QWidget*, const QString& caption, const QString& prompt, QString& answer)
{
    calls.append({u"input"_s, caption, prompt, Icon::None, QString()});
    if (inputs.isEmpty() || inputs.head().isNull()) {
        if (!inputs.isEmpty())
            inputs.dequeue();
        return false;
    }
    answer = inputs.dequeue();
    return true;
}

void RecordingDialogs::preview(QWidget*, QPrinter& printer, const std::function<void(QPrinter*)>& paint)
{
    calls.append({u"preview"_s, QString(), QString(), Icon::None, QString()});
    if (onPreview)
        onPreview(printer, paint);
}

std::unique_ptr<Dialogs::Progress> RecordingDialogs::progress(QWidget*, const QString& caption, int total)
{
    calls.append({u"progress"_s, caption, QString::number(total), Icon::None, QString()});
    class Recorded final : public Progress {
    public:
        explicit Recorded(RecordingDialogs& owner) : m_owner(owner) {}
        bool advance(int done, const QString& text) override
        {
            m_owner.progressTexts << text;
            if (m_owner.onProgress)
                m_owner.onProgress(done);
            return m_owner.cancelAfter < 0 || done < m_owner.cancelAfter;
        }

    private:
        RecordingDialogs& m_owner;
    };
    return std::make_unique<Recorded>(*this);
}

void TableLog::writeLog(const QString& text)
{
    OperationLog::write(text);
    written << text;
}

QString makeSettingsUnwritable()
{
    const QString ini = ProgramFolder::file(u"Quorvel.ini"_s);
    QFile::remove(ini);
    return QDir().mkpath(ini) ? ini : QString();
}

void refuseInserts(const QString& table, const QString& condition, const QString& message)
{
    const QString trigger = u"refuse_"_s + table;
    if (Db::onServer()) {
        Db::execStatement(u"create function %1() returns trigger language plpgsql as "
                          "$$ begin raise exception '%2'; end $$"_s.arg(trigger, message));
        Db::execStatement(
            u"create trigger %1 before insert on %2 for each row %3 execute function %1()"_s.arg(
                trigger, table, condition.isEmpty() ? QString() : u"when ("_s + condition + u')'));
    } else {
        Db::execStatement(
            u"create trigger %1 before insert on %2 %3 begin select raise(abort, '%4'); end"_s.arg(
                trigger, table, condition.isEmpty() ? QString() : u"when "_s + condition, message));
    }
}

void allowInserts(const QString& table)
{
    const QString trigger = u"refuse_"_s + table;
    Db::execStatement(Db::onServer() ? u"drop trigger %1 on %2"_s.arg(trigger, table)
                                     : u"drop trigger "_s + trigger);
}

QString refuseLogRows()
{
    refuseInserts(u"rz"_s, QString(), u"日志表不接受新行"_s);
    return u"日志表不接受新行"_s;
}

void allowLogRows()
{
    allowInserts(u"rz"_s);
}

void runFromEventLoop(const std::function<void()>& action)
{
    bool ended = false;
    QTimer::singleShot(0, qApp, [&] {
        // Set however the handler ends, also when an error leaves it.
        struct EndMark {
            bool& ended;
            ~EndMark() { ended = true; }
        } mark{ended};
        action();
    });
    if (!QTest::qWaitFor([&ended] { return ended; }, 30000))
        qWarning("the handler run from the event loop did not end within 30 s");
}

void whenPopup(std::function<void(QMenu*)> action)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(menu);
        if (menu->isVisible())
            menu->close();
    });
    poll->start();
}

void choose(QMenu* menu, QAction* item)
{
    menu->setActiveAction(item);
    QTest::keyClick(menu, Qt::Key_Return);
}

void commitText(QWidget* widget, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(widget, &commit);
}

void typeText(QWidget* widget, const QString& text)
{
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        QTest::keyClicks(widget, text);
    else
        commitText(widget, text);
}

void whenModal(std::function<void(QWidget*)> action)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            action(modal);
        }
    });
    poll->start();
}

namespace TestRegistry {

namespace {
QList<QPair<QString, std::function<QObject*()>>>& registered()
{
    static QList<QPair<QString, std::function<QObject*()>>> classes;
    return classes;
}
} // namespace

bool add(const char* name, std::function<QObject*()> factory)
{
    registered().append({QString::fromLatin1(name), std::move(factory)});
    return true;
}

int run(int argc, char* argv[])
{
    // Class names given first on the command line choose the classes; the rest of the
    // arguments go to QtTest as usual.
    QStringList chosen;
    QList<char*> rest{argv[0]};
    for (int index = 1; index < argc; ++index) {
        const QString argument = QString::fromLocal8Bit(argv[index]);
        const bool isClass = std::any_of(registered().cbegin(), registered().cend(),
                                         [&](const auto& entry) { return entry.first == argument; });
        if (isClass)
            chosen << argument;
        else
            rest << argv[index];
    }
    if (TestServer::chosen() && !TestServer::available()) {
        std::printf("SKIP: these tests run against a PostgreSQL server, and none was started "
                    "(scripts/pg-cluster.sh start sets ZT_TEST_PGHOST)\n");
        return 0;
    }
    // Every class runs in a process of its own: QtTest keeps state from one run to the next
    // (a skip in one class's initTestCase would empty the next class), and so do the
    // environment and the shared connection.
    if (chosen.isEmpty() && registered().size() > 1) {
        QStringList passOn;
        for (qsizetype index = 1; index < rest.size(); ++index)
            passOn << QString::fromLocal8Bit(rest[index]);
        int failures = 0;
        for (const auto& entry : registered()) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), QStringList{entry.first} + passOn);
            if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
                qWarning("%s did not finish normally", qPrintable(entry.first));
                ++failures;
                continue;
            }
            failures += child.exitCode();
        }
        return failures;
    }
    int failures = 0;
    for (const auto& [name, factory] : registered()) {
        if (!chosen.isEmpty() && !chosen.contains(name))
            continue;
        std::unique_ptr<QObject> test(factory());
        failures += QTest::qExec(test.get(), int(rest.size()), rest.data());
    }
    return failures;
}

} // namespace TestRegistry
