// The audiovisual part of the sample catalog builder: AVAN.DAT, AVIX.IDX,
// AVPTR.DAT and AVSET.IDX from the audiovisual titles file (or generated),
// and the audiovisual sections of QOBTABLE.DAT.
#pragma once

#include <string>

// The audiovisual sections of QOBTABLE.DAT, lines ended by CR LF.
std::string catbuild_av_table_text();

// Writes the audiovisual files into dir: from the titles file, or `synthetic`
// generated titles when it is above 0. The code tables must be loaded (the
// builder parses its own QOBTABLE.DAT first). A wrong entry of the titles
// file stops the build with the file and line.
void catbuild_av(const std::string& dir, const std::string& source, long synthetic);
