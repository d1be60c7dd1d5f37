#include "CommandLine.h"
#include "Program.h"

#include <csignal>

int main(int argc, char* argv[])
{
#ifdef SIGXFSZ
    // A write beyond the file-size limit then fails like a write onto a full disk: the program
    // says so and removes its unfinished file, rather than being ended part way.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // "kddprint print …", "import …", "export …" and "--help" run without a window, a login or
    // the single-copy lock, and so does anything else on the command line that is not one of
    // Qt's options for windows (it gets the usage); without arguments the window starts.
    if (CommandLine::wanted(argc, argv))
        return CommandLine::main(argc, argv);
    return runProgram(argc, argv);
}
