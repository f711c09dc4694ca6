/*
 * Passes the command line to sel_engine_main and exits with its result.
 */
#include "programs/search/engine.h"

int main(int argc, char** argv) { return sel_engine_main(argc, argv); }
