#include "Program.h"

#include "ChineseQtTexts.h"
#include "Dialogs.h"
#include "Fonts.h"
#include "GuardedApplication.h"
#include "MainWindow.h"
#include "ProgramIcon.h"
#include "ProgramVersion.h"
#include "SingleInstance.h"

#include <QDateTime>
#include <QTextStream>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// With ZT_STARTUP_PROBE set, the program prints the wall-clock time in milliseconds at which
// the login window is shown and ends there: the start-up benchmark reads it.
class StartupProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == u"LoginDialog"_s) {
            QTextStream(stdout) << QDateTime::currentMSecsSinceEpoch() << Qt::endl;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
};

} // namespace

int runProgram(int argc, char* argv[])
{
    ChineseQtTexts::preferChineseDates();
    GuardedApplication application(argc, argv);
    const QString title = u"快递单打印 "_s;
    QApplication::setApplicationName(title);
    QApplication::setApplicationVersion(QString::fromUtf16(kProgramVersion));
    ProgramIcon::install();

    Fonts::install();
    QFont font(u"宋体"_s);
    font.setPixelSize(12);
    QApplication::setFont(font);

    ChineseQtTexts::install(application);

    SingleInstance instance(title);
    switch (instance.claim()) {
    case SingleInstance::Outcome::Claimed:
        break;
    case SingleInstance::Outcome::AlreadyRunning:
        dialogs().message(nullptr, title, u"该程序已经运行!!!"_s, Dialogs::Icon::None);
        return 0;
    case SingleInstance::Outcome::Failed:
        dialogs().message(nullptr, title, u"无法确认是否已有一个程序在运行：\n"_s + instance.reason(),
                          Dialogs::Icon::Critical);
        return 1;
    }

    if (qEnvironmentVariableIsSet("ZT_STARTUP_PROBE"))
        application.installEventFilter(new StartupProbe(&application));

    MainWindow main;
    if (!main.dataFileOpened())
        return 1;
    main.show();
    return application.exec();
}
