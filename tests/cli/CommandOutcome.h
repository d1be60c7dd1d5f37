#pragma once

#include "CommandLine.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// What a run of the command line gave: its exit code and what it wrote to each stream.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// Runs the command in this process, as the executable's main does after making the application.
inline Outcome runCommand(const QStringList& arguments)
{
    Outcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.code = CommandLine::run(arguments, out, err);
    out.flush();
    err.flush();
    return outcome;
}
