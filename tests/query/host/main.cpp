// Opens the query window on a program folder of its own, for trying it by hand or driving it
// from outside (xdotool) under a virtual display:
//   query-host <folder>
// The folder gets the delivered files where they are missing. Records are printed through the
// template designer as in the program; the settings value PdfFolder of the folder's Quorvel.ini
// sends them to PDF files. Log rows are also written to standard output.
#include "Db.h"
#include "DeliveredFiles.h"
#include "Fonts.h"
#include "OperationLog.h"
#include "ProgramFolder.h"
#include "TlsdyForm.h"

#include <QApplication>
#include <QTextStream>

namespace {
class PrintingLog : public LogWriter {
public:
    void rz(const QString& text) override
    {
        OperationLog::write(text);
        QTextStream(stdout) << "log: " << text << Qt::endl;
    }
};
} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2) {
        QTextStream(stderr) << "usage: query-host <folder>\n";
        return 2;
    }
    QString error;
    if (!DeliveredFiles::writeMissing(arguments.at(1), &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    qputenv(ProgramFolder::kOverrideVariable, arguments.at(1).toUtf8());
    Fonts::install();
    try {
        Db::openFile(ProgramFolder::file(QStringLiteral("data/zt.db")));
    } catch (const ZtError& failure) {
        QTextStream(stderr) << failure.message() << '\n';
        return 1;
    }
    PrintingLog log;
    PrintRequest request;
    auto* form = new TlsdyForm(log, request);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->exec();
    return 0;
}
