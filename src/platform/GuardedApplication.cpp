#include "GuardedApplication.h"

#include "Db.h"
#include "Dialogs.h"

#include <QWidget>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The window the error box belongs to: the receiver's own window when it is a widget,
// otherwise whatever window the user is working in.
QWidget* ownerOf(QObject* receiver)
{
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        return widget->window();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception&) {
        // Shown exactly as a command's own guard shows it.
        const std::exception_ptr error = std::current_exception();
        guarded(ownerOf(receiver), [&error] { std::rethrow_exception(error); });
    } catch (...) {
        dialogs().error(ownerOf(receiver), u"程序内部错误，命令没有完成。"_s);
    }
    return true;
}
