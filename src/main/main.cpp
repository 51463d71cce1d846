/*
 * Program entry: passes the command line to RunOrvella and returns its result as the exit code.
 */
#include "src/main/OrvellaApp.h"

int main(int argc, char** argv) { return orvella::RunOrvella(argc, argv); }
