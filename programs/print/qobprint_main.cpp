/*
 * Process entry point, passing the command line unchanged to prt_main.
 */
#include "programs/print/print.h"

int main(int argc, char** argv) { return prt_main(argc, argv); }
