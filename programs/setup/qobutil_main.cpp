// QOBUTIL: the utilities program (configuration and colour editors).
#include "programs/setup/setup.h"

int main(int argc, char** argv) { return cfg_main(argc, argv); }
