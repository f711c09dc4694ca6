/*
 * Passes the command line to asels_main and returns its result.
 */
#include "programs/select/avsels.h"

int main(int argc, char** argv) { return asels_main(argc, argv); }
