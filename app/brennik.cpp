// The engine: started by a chess GUI, speaks the xboard protocol on
// standard input and output.
#include "shell/startup.h"

int main(int argc, char** argv) { return brennik::engineMain(argc, argv); }
