/*
 * Passes the command line to lm_merge_main with LM_BOOKS and returns its result.
 */
#include "programs/lists/lists.h"

int main(int argc, char** argv) { return lm_merge_main(argc, argv, LM_BOOKS); }
