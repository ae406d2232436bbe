#include "interface/engine_state.h"

int main(int argc, char** argv) { return RunEngine(argc, argv); }
