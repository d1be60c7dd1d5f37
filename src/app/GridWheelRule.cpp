#include "GridWheelRule.h"

#include "DataGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

bool GridWheelRule::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    DataGrid* grid = nullptr;
    for (QWidget* widget = QApplication::widgetAt(wheel->globalPosition().toPoint()); widget && !grid;
         widget = widget->parentWidget())
        grid = qobject_cast<DataGrid*>(widget);
    if (!grid)
        return QObject::eventFilter(watched, event);
    const Qt::Key key = wheel->angleDelta().y() < 0 ? Qt::Key_Down : Qt::Key_Up;
    QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    return true;
}
