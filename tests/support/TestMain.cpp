// The main of every test program: runs the test classes registered with ZT_TEST.
#include "TestSupport.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    return TestRegistry::run(argc, argv);
}
