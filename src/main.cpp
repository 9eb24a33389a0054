/*
 * Hands the command line to runGame and exits with the code it returns.
 */
#include "engine/startup.h"

int main(int argc, char* argv[]) { return vorrak::runGame(argc, argv); }
