/*
 * Passes the command line to sel1_main and returns its result.
 */
#include "programs/select/selc1.h"

int main(int argc, char** argv) { return sel1_main(argc, argv); }
