#pragma once

#include "BookExchange.h"
#include "QueryStore.h"

#include <QString>
#include <QStringList>

class QTextStream;

// "kddprint print …": prints waybill records from the data file with a template, without a
// window or a login, through the same query and the same print engine as the windows. It
// writes nothing to the data file but the log rows, and any number may run beside the window.
// "kddprint import …" and "kddprint export …" bring a book in from a CSV or XLSX file and take
// it out again, with the rules of the import window.
namespace CommandLine {

// The exit codes.
enum Exit : int {
    Printed = 0,
    BadArguments = 1,
    DataProblem = 2,   // the data file or the template
    OutputProblem = 3, // the printer or the output file
};

// What "print" was asked to do.
struct PrintOptions {
    QString templateName;
    QString pdfFile;     // empty: a printer
    QString printerName; // empty: the default printer
    QString programDir;  // empty: the program folder as the window finds it
    QueryCriteria criteria;
    bool markedOnly = false;
    bool criteriaGiven = false; // any of the query window's criteria was given
    QString recordsFile;        // print the records of this CSV/XLSX file instead of the data file's
    bool help = false;
};

// What "import" or "export" was asked to do.
struct ExchangeOptions {
    bool importing = true; // import; otherwise export
    ExchangeBook book = ExchangeBook::Customers;
    QString file;
    QString programDir; // empty: the program folder as the window finds it
    bool help = false;
};

// True when the program's arguments ask for the command line rather than the window.
bool wanted(int argc, char* argv[]);

// The help, in Chinese and English.
QString helpText();
// "kddprint <version>", as --version prints it.
QString versionText();

// Reads the arguments after the program name. Criteria not given take in every record (all
// days, all serial numbers, any name). False with a message on a bad argument.
bool parse(const QStringList& arguments, PrintOptions& options, QString& error);
// The same for "import" and "export": --book customers|units|waybills and one file.
bool parse(const QStringList& arguments, ExchangeOptions& options, QString& error);

// The serial numbers of the records the options print, in print order (newest first).
// Needs the data file open. Raises ZtError.
QList<qint64> serials(const PrintOptions& options);

// Runs the command with the arguments after the program name; messages go to out and err.
// Needs an application object.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The whole command: an application on the offscreen platform (unless QT_QPA_PLATFORM names
// another), then run(). It shows no window, so a display is never needed, and one that is
// set but does not answer cannot stop it.
int main(int argc, char* argv[]);

} // namespace CommandLine
