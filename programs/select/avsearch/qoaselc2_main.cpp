// QOASELC2: the audiovisual category search.
#include "programs/select/avsearch/avsearch.h"

int main(int argc, char** argv) { return sel_av_engine_main(argc, argv); }
