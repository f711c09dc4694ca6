// QOBSELS: a new list of specific book or CD-ROM titles, looked up one by
// one; audiovisual titles go to QOASELS.
#pragma once

int sels_main(int argc, char** argv);
