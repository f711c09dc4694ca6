// The set files of the sample catalog: the tree of subject headings and
// series that the series/subject selection walks (SETFILE.DAT, SETFILE.IDX,
// SETFILE.BKX) and the series' titles by item number (BOOKFILE.DAT).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What the set files need of one catalog title.
struct SetTitle {
  std::string item;                   // 6 characters, as in BOOKNO.IDX
  std::string series;                 // "Name ; volume", or empty
  std::vector<std::string> subjects;  // "Heading -- subdivision."
  int32_t price;                      // cents
  bool cdrom;
};

// Writes the four set files into dir. titles are in title-number order
// (title number = index + 1). Same titles, same bytes.
void write_set_files(const std::filesystem::path& dir, const std::vector<SetTitle>& titles);
