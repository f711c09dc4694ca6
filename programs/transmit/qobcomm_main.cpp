/*
 * Hands the command line to com_main, whose result becomes the exit status.
 */
#include "programs/transmit/comm.h"

int main(int argc, char** argv) { return com_main(argc, argv); }
