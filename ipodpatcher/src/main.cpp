/*
 * Hands the program's arguments to the command-line runner and returns its result as the exit
 * status.
 */
#include "command_line.h"

int main(int argc, char* argv[]) { return ipodpatcher::runCommandLine(argc, argv); }
