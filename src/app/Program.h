#pragma once

// The program's start: one running copy per desktop, the fonts and the Chinese standard
// dialogs, then the main window and the message loop until it closes.
int runProgram(int argc, char* argv[]);
