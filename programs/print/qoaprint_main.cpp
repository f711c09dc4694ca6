/*
 * Passes the command line to prt_av_main, which does the work.
 */
#include "programs/print/avprint.h"

int main(int argc, char** argv) { return prt_av_main(argc, argv); }
