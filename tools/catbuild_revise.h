// The revision of the sample titles for a newer sample catalog: some
// titles dropped, some with a new price or binding, and new titles that
// come first in title order (so every later title gets a new number). Same
// input, same output.
#pragma once

#include <string>

// The titles file text, revised.
std::string catbuild_revise_source(const std::string& text);
// The audiovisual titles file text, revised: some titles dropped, the
// first item of some with a new price, the items of some in the opposite
// order (each item in another slot); sets are left as they are.
std::string catbuild_revise_av_source(const std::string& text);

// Writes the revised text of a titles file to a temporary file and returns
// its name (the caller removes it).
// av: the audiovisual titles file.
std::string catbuild_write_revised(const std::string& source_path, bool av = false);
