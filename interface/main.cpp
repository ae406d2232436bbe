/*
 * Hands the command line to RunEngine, whose result becomes the exit status.
 */
#include "interface/startup.h"

int main(int argc, char** argv) { return RunEngine(argc, argv); }
