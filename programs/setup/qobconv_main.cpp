// QOBCONV: the list conversion program.
#include "programs/setup/convert.h"

int main(int argc, char** argv) { return cnv_main(argc, argv); }
