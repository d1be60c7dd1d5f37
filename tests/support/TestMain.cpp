// The main of every test program: runs the test classes registered with ZT_TEST.
#include "TestSupport.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    return TestRegistry::run(argc, argv);
}
