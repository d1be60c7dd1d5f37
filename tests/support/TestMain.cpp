// The main of every test program: runs the test classes registered with ZT_TEST.
#include "TestSupport.h"

#include "GuardedApplication.h"

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application object, so a test sees what the program does with an
    // error that leaves a handler.
    GuardedApplication application(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    return TestRegistry::run(argc, argv);
}
