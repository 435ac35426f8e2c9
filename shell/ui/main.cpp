// The program's entry point.
#include "shell/ui/program_main.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv); }
