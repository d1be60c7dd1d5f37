#pragma once

#include "Db.h"
#include "Dialogs.h"
#include "OperationLog.h"

#include <QFont>
#include <QList>
#include <QQueue>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <functional>

class QAction;
class QMenu;

// A fresh program folder for one test: a temporary folder holding the delivered files (data
// file from the schema, background picture, settings defaults), made the program folder for
// the process, with the shared connection open on its data file.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    bool isValid() const { return m_valid; }
    QString path() const;                        // with a trailing separator
    QString file(const QString& relative) const; // path() + relative
    QString dataFile() const { return file(QStringLiteral("data/zt.db")); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previousFolder;
    QString m_serverDatabase; // the throwaway server database, when the tests run on the server
    bool m_valid = false;
};

// The server the tests run against when ZT_TEST_ENGINE=postgresql: the throwaway cluster
// scripts/pg-cluster.sh starts (ZT_TEST_PGHOST, ZT_TEST_PGUSER). Each TestFolder gets a fresh
// database of its own there, made from the program's schema when it is opened.
namespace TestServer {
bool chosen();    // the tests of this run are on the server
bool available(); // a server was started for them
Db::ServerAddress address(const QString& database);
QString createDatabase(); // empty (with a warning) when it cannot
void dropDatabase(const QString& name);
// Runs sql on a connection of its own to the server's maintenance database (roles, databases):
// empty when it worked, else the server's reason.
QString runOnServer(const QString& sql);
} // namespace TestServer

// For a test of the embedded data file itself (its file, its locks, its damage): skipped when
// the tests run on the server.
#define ZT_DATA_FILE_ONLY()                                                                                  \
    do {                                                                                                     \
        if (TestServer::chosen())                                                                            \
            QSKIP("a test of the embedded data file");                                                       \
    } while (false)

// Makes the program folder's settings file impossible to write (a folder takes its name) and
// returns its path; empty when that could not be done.
QString makeSettingsUnwritable();

// Runs a select on the shared connection and returns every row as a list of texts.
QList<QStringList> rows(const QString& sql, const QVariantList& values = {});
// The first column of the first row, or an invalid value.
QVariant scalar(const QString& sql, const QVariantList& values = {});
// Inserts one row into table with the given columns (values bound); the others stay absent.
void insertRow(const QString& table, const QVariantMap& columns);
// The batch-printing marks as the engine keeps them (column A20 of the data file; on the server
// this workstation's own marks): writes the mark of one record, or of every record (serial 0).
void storeMark(const QString& mark, qint64 serial = 0);
// The marks as the query window reads them, newest record first.
QStringList marksNewestFirst();
// The serials of the records holding the mark, newest first.
QStringList serialsMarked(const QString& mark);
// A second connection to the database the test runs on, under name, as another program or
// workstation has it (close it and remove it with QSqlDatabase::removeDatabase after use).
QSqlDatabase openOtherConnection(const QString& name);
// The texts of the operation log, oldest first.
QStringList logTexts();

// Fills table kddinfo on the shared connection, closes it, and writes garbage over the last
// pages of the data file at path, as a failing disk leaves them. False when the file could
// not be written.
bool damageTablePages(const QString& path);

// Fills the customers book (names 客户名0000 to 客户名0199), closes the shared connection and
// changes one byte of the index khda_A02 in the data file at path, as a failing disk may: the
// entry of 客户名0100 then names 客户名0101. The pages stay well formed, so SQLite's quick
// check passes; only its integrity check finds the row missing from the index. False when the
// index entry could not be found or the file not written.
bool damageIndexPage(const QString& path);

// While it lives, writing a file past bytes fails part way, as on a full disk: the process's
// file size limit, with the signal that limit raises ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return m_set; }

private:
    qint64 m_previous = -1;
    void (*m_previousHandler)(int) = nullptr;
    bool m_set = false;
};

// Makes a file of the kind at path with hostile_files.py (beside this file): "zipbomb",
// "farcolumn", "ods", "docx", "numbers". False when the generator failed.
bool makeSampleFile(const QString& kind, const QString& path);

// The dialog seam for tests: every call is noted; answers come from queues the test fills.
// An empty queue answers Cancel (question, font, input) or an empty file name.
class RecordingDialogs : public Dialogs {
public:
    struct Call {
        QString kind; // "message", "action" (a message with an action button), "error", "question",
                      // "askToSave", "choose", "open", "save", "folder", "font", "input", "preview"
        QString caption;
        QString text;
        Icon icon = Icon::None;
        QString action; // the action button's text of an "action" call
    };

    RecordingDialogs();           // installs itself
    ~RecordingDialogs() override; // restores the Qt dialogs

    QList<Call> calls;
    QQueue<bool> answers;           // question
    QQueue<bool> actions;           // message with an action button: true presses it; empty: OK
    QStringList fileFilters;        // the type filter of each open and save dialog, in order
    QQueue<SaveChoice> saveChoices; // unsaved changes; empty answers Cancel
    QQueue<int> choices;            // choose: the button's index; empty answers the last (the way out)
    QQueue<QString> fileNames;      // open, save and folder
    QQueue<QString> inputs;         // input box; a null QString answers Cancel
    QQueue<std::function<void(QFont&, QColor&)>> fontChoices; // font dialog: change the font
    // Called with the printer and the paint function of each preview (default: paints once
    // onto the printer as given).
    std::function<void(QPrinter&, const std::function<void(QPrinter*)>&)> onPreview;
    // Progress windows: each is noted as a "progress" call with its caption; the texts they
    // were given are kept in order. With cancelAfter set, 取消 is pressed once that many steps
    // are done. onProgress, when set, is called at each step with the steps done, before that.
    QStringList progressTexts;
    int cancelAfter = -1;
    std::function<void(int)> onProgress;

    // Texts of the calls of one kind, in order.
    QStringList texts(const QString& kind) const;
    int count(const QString& kind) const;

    void message(QWidget* parent, const QString& caption, const QString& text, Icon icon) override;
    bool messageWithAction(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                           const QString& action) override;
    void error(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& caption, const QString& text) override;
    SaveChoice askToSave(QWidget* parent, const QString& caption, const QString& text) override;
    int choose(QWidget* parent, const QString& caption, const QString& text,
               const QStringList& buttons) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& start,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& start,
                         const QString& filter) override;
    QString folderName(QWidget* parent, const QString& title, const QString& start) override;
    bool chooseFont(QWidget* parent, QFont& font, QColor& colour) override;
    bool inputText(QWidget* parent, const QString& caption, const QString& prompt, QString& answer) override;
    void preview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override;
    std::unique_ptr<Progress> progress(QWidget* parent, const QString& caption, int total) override;
};

// While it lives, the files and folders the program hands to the desktop's programs
// (QDesktopServices::openUrl of a file URL) are noted here instead of opened.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

// A log writer for windows tested without the main window: writes real rows to table rz
// and remembers the texts.
class TableLog : public LogWriter {
public:
    QStringList written;
    void writeLog(const QString& text) override;
};

// Makes the database refuse new rows of table that meet the condition (every new row when it
// is empty; "new.A01 = 'K3'"), with message as its error text, as a full disk or a damaged
// table would; allowInserts undoes it.
void refuseInserts(const QString& table, const QString& condition, const QString& message);
void allowInserts(const QString& table);

// Makes the data file refuse every new row of the operation log, as a read-only or damaged log
// table does, and returns the database's own text for the refusal. allowLogRows() undoes it.
QString refuseLogRows();
void allowLogRows();

// Runs action from the event loop, the way a user's click or a timer runs a handler, and
// waits until it has ended (with an error or without).
void runFromEventLoop(const std::function<void()>& action);

// Runs action on the next pop-up menu once it is up (for menus opened with exec() inside the
// code under test), then closes the menu if the action left it open.
void whenPopup(std::function<void(QMenu*)> action);
// Chooses an item of an open menu the way a user does with the keyboard.
void choose(QMenu* menu, QAction* item);

// Types Chinese text into a widget the way an input method does: as one committed string.
void commitText(QWidget* widget, const QString& text);
// Types text into a widget: ASCII key by key, other text the way an input method commits it.
void typeText(QWidget* widget, const QString& text);

// Runs action once the next modal window is up, then lets it go on (for windows that are
// opened with exec() inside the code under test). The action gets the active modal widget.
void whenModal(std::function<void(QWidget*)> action);

// Every subsystem has one test program made of several test classes. Each class registers
// itself with ZT_TEST(Class); the program's main runs them all in turn, each in a child
// process of its own (or only the classes named on the command line, e.g.
// "tst_app TestMainWindow", in this process).
namespace TestRegistry {
bool add(const char* name, std::function<QObject*()> factory);
int run(int argc, char* argv[]);
} // namespace TestRegistry

#define ZT_TEST(Class)                                                                                       \
    static const bool ztRegistered##Class = TestRegistry::add(#Class, []() -> QObject* { return new Class; });
