/*
 * Passes the command line to aself_main and returns its result.
 */
#include "programs/select/avself.h"

int main(int argc, char** argv) { return aself_main(argc, argv); }
