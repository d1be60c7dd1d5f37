#pragma once

#include <QObject>

// The main window's wheel rule: a wheel notch over any data grid moves the grid's current row
// by one (down when the wheel turns toward the user) and the grid gets no wheel event. Over
// anything else the wheel works as usual.
class GridWheelRule : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
