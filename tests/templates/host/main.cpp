// Opens the template windows on a program folder of its own, for trying them by hand or
// driving them from outside (xdotool) under a virtual display:
//   template-host <folder>            the template list
//   template-host <folder> <template> the designer on one template
// The folder gets the delivered files where they are missing.
#include "Db.h"
#include "DeliveredFiles.h"
#include "Fonts.h"
#include "OperationLog.h"
#include "ProgramFolder.h"
#include "TkddForm.h"
#include "TsjkddForm.h"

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
        QTextStream(stderr) << "usage: template-host <folder> [template]\n";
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
    if (arguments.size() > 2) {
        request.Texts[0] = arguments.at(2);
        showModal<TsjkddForm>(log, request, nullptr);
    } else {
        showModal<TkddForm>(log, request, nullptr);
    }
    return 0;
}
