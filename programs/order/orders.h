// The order programs QOBORDER (book lists), QOBORDCD (CD-ROM lists) and
// QOAORDER (audiovisual lists).
#pragma once

int ord_main(int argc, char** argv);
int ord_main_cd(int argc, char** argv);
int ord_main_av(int argc, char** argv);
