/*
 * Runs xfr_main on the unchanged arguments and exits with its result.
 */
#include "programs/transmit/eximp.h"

int main(int argc, char** argv) { return xfr_main(argc, argv); }
