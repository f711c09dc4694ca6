/*
 * Passes the command line to sels_main and returns its result.
 */
#include "programs/select/sels.h"

int main(int argc, char** argv) { return sels_main(argc, argv); }
