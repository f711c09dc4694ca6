// The order programs QOBORDER (book lists) and QOBORDCD (CD-ROM lists).
#pragma once

int ord_main(int argc, char** argv);
int ord_main_cd(int argc, char** argv);
