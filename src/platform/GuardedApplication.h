#pragma once

#include <QApplication>

// The application object of the program and of its tests. Every slot, timer and event handler
// runs inside notify(), so this is the one place that keeps an error from leaving them: an
// error a command did not handle is shown in the standard error box with its own text, and
// the program goes on with the next event.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
