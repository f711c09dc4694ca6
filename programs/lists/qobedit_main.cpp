/*
 * Passes the command line to lm_manager_main and returns its result.
 */
#include "programs/lists/lists.h"

int main(int argc, char** argv) { return lm_manager_main(argc, argv); }
