#include "CommandLine.h"
#include "Program.h"

int main(int argc, char* argv[])
{
    // "kddprint print …" and "kddprint --help" print without a window, a login or the
    // single-copy lock; anything else starts the program's window.
    if (CommandLine::wanted(argc, argv))
        return CommandLine::main(argc, argv);
    return runProgram(argc, argv);
}
