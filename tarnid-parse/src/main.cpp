/*
 * Entry point: passes the command line unchanged to program_main and returns its status.
 */
#include "cli/modes.h"

int main(int argc, char** argv) { return tarnid::program_main(argc, argv); }
