/*
 * Passes the command line to lm_edit_main with LM_AUDIOVISUAL and returns its result.
 */
#include "programs/lists/lists.h"

int main(int argc, char** argv) { return lm_edit_main(argc, argv, LM_AUDIOVISUAL); }
