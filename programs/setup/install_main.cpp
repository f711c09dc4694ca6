// INSTALL: the installer.
#include "programs/setup/install.h"

int main(int argc, char** argv) { return ins_main(argc, argv); }
