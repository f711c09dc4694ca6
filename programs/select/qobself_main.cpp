/*
 * Passes the command line to self_main and returns its result.
 */
#include "programs/select/selfset.h"

int main(int argc, char** argv) { return self_main(argc, argv); }
