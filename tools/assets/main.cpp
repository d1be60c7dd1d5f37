// Writes the files delivered beside the program that are still missing in the folder given.
#include "DeliveredFiles.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: zt-assets <program folder>\n";
        return 2;
    }
    QString error;
    if (!DeliveredFiles::writeMissing(arguments.at(1), &error)) {
        QTextStream(stderr) << "zt-assets: " << error << '\n';
        return 1;
    }
    return 0;
}
