// The revision of the sample titles for a newer sample catalog.
#include "tools/catbuild_revise.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// Titles the newer catalog adds; they sort before every older title.
const char kNewTitles[] =
    "title: Aardvark Alphabet\nauthor: Quill, Harriet\npublisher: Bright Sparrow\nyear: 1996\n"
    "binding: LM\nprice: 14.95\ninterest: PR\ndewey: 421.1\nclass: easy\nisbn: 0-9610001-1-2\n"
    "item: 90001A2\nsubject: Alphabet.\n\n"
    "title: Aardvarks at Sea\nauthor: Quill, Harriet\npublisher: Bright Sparrow\nyear: 1996\n"
    "binding: P\nprice: 4.95\ninterest: PR\ndewey: 813.54\nclass: fiction easy\nisbn: 0-9610002-2-8\n"
    "item: 90002AX\nsubject: Aardvarks -- Fiction.\n\n"
    "title: Abacus Arithmetic\nauthor: Okafor, Lionel\npublisher: Fennimore Hall\nyear: 1996\n"
    "binding: T\nprice: 16.50\ninterest: EL\ndewey: 513.2\nisbn: 0-9610003-3-3\n"
    "item: 90003A7\nsubject: Arithmetic.\n\n"
    "title: Abbey Bells\nauthor: Okafor, Lionel\npublisher: Fennimore Hall\nyear: 1996\n"
    "binding: P\nprice: 5.95\ninterest: IN\ndewey: 813.54\nclass: fiction\nisbn: 0-9610004-4-9\n"
    "item: 90004A4\nsubject: Bells -- Fiction.\n\n";

// Returns what follows the colon without leading blanks, or an empty string if nothing does.
// Callers have already matched the field name with its colon.
std::string field_value(const std::string& line) {
  size_t colon = line.find(':');
  size_t start = line.find_first_not_of(' ', colon + 1);
  return start == std::string::npos ? "" : line.substr(start);
}

// index is the title's place among the titles of the source, from 0. Titles 2, 11, 20 and so on
// cost one dollar more (14.95 becomes 15.95); titles 11, 42 and so on change binding. Title 11
// gets both changes.
void revise_block(std::vector<std::string>& block, int index) {
  for (std::string& line : block) {
    if (index % 9 == 2 && line.rfind("price:", 0) == 0) {
      double price = std::strtod(field_value(line).c_str(), nullptr) + 1.0;
      char text[32];
      std::snprintf(text, sizeof text, "price: %.2f", price);
      line = text;
    }
    if (index % 31 == 11 && line.rfind("binding:", 0) == 0) {
      std::string b = field_value(line);
      // Paperback code P turns into T, and T, LM and R turn into P; other codes stay as they are.
      if (b == "P") line = "binding: T";
      else if (b == "T" || b == "LM" || b == "R") line = "binding: P";
    }
  }
}

// Splits a titles file into its header (comment lines before the first
// block) and its blocks of lines.
void split_blocks(const std::string& text, std::string* header, std::vector<std::vector<std::string>>* blocks) {
  std::istringstream in(text);
  std::string line;
  bool in_header = true;
  std::vector<std::string> block;
  while (std::getline(in, line)) {
    if (in_header && (line.empty() || line[0] == '#')) {
      *header += line + "\n";
      continue;
    }
    // From the first other line on, comment lines belong to the block they stand in.
    in_header = false;
    // A carriage return counts as blank, so files with CR LF line ends split at the same places.
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      if (!block.empty()) blocks->push_back(block);
      block.clear();
      continue;
    }
    block.push_back(line);
  }
  // Keeps a last block that has no blank line after it.
  if (!block.empty()) blocks->push_back(block);
}

// Looks through the whole block before changing anything, so a set line leaves the block untouched
// even when it follows the items.
void revise_av_block(std::vector<std::string>& block, int index) {
  std::vector<size_t> items;
  for (size_t i = 0; i < block.size(); i++) {
    if (block[i].rfind("set:", 0) == 0) return;
    if (block[i].rfind("item:", 0) == 0) items.push_back(i);
  }
  if (items.empty()) return;
  if (index % 7 == 3) {
    // "item: F NUMBER PRICE ...": the price, one dollar more.
    std::istringstream f(block[items[0]]);
    std::string tag, format, number, price, rest, word;
    f >> tag >> format >> number >> price;
    while (f >> word) rest += " " + word;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::strtod(price.c_str(), nullptr) + 1.0);
    // The line is put together again from its words, so runs of blanks shrink to one; note and
    // language follow the new price.
    block[items[0]] = tag + " " + format + " " + number + " " + text + rest;
  }
  // Only the item lines trade places and the lines between them stay. Three items a, b, c become
  // c, b, a. This comes after the price change, so in title 59, which gets both, the dearer item
  // ends up last.
  if (index % 11 == 4 && items.size() > 1) {
    std::vector<std::string> lines;
    for (size_t i : items) lines.push_back(block[i]);
    for (size_t k = 0; k < items.size(); k++) block[items[k]] = lines[items.size() - 1 - k];
  }
}

}  // namespace

std::string catbuild_revise_av_source(const std::string& text) {
  std::string header, out;
  std::vector<std::vector<std::string>> blocks;
  split_blocks(text, &header, &blocks);
  int index = 0;
  for (auto& block : blocks) {
    bool title = false;
    for (const std::string& l : block) title = title || l.rfind("title:", 0) == 0;
    // Drops titles 5, 22, 39 and so on. The count goes up for dropped titles too but not for
    // blocks without a title, which are copied unchanged.
    if (title && index++ % 17 == 5) continue;
    // The test above has already moved index on, hence the 1 taken off.
    if (title) revise_av_block(block, index - 1);
    for (const std::string& l : block) out += l + "\n";
    out += "\n";
  }
  return header + out;
}

// Works block by block like the audiovisual version, but blocks without a title line are left out
// of the result.
std::string catbuild_revise_source(const std::string& text) {
  std::istringstream in(text);
  std::string line, out, header;
  std::vector<std::string> block;
  bool in_header = true, is_title = false;
  int index = 0;
  auto flush = [&]() {
    if (block.empty()) return;
    if (is_title) {
      // Leaves out titles 7, 30, 53 and so on. They still count below, so the choice of later
      // titles depends only on their place in the source.
      if (index % 23 != 7) {
        revise_block(block, index);
        for (const std::string& l : block) out += l + "\n";
        out += "\n";
      }
      index++;
    }
    block.clear();
    is_title = false;
  };
  while (std::getline(in, line)) {
    if (in_header && (line.empty() || line[0] == '#')) {
      header += line + "\n";
      continue;
    }
    in_header = false;
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      flush();
      continue;
    }
    if (line.rfind("title:", 0) == 0) is_title = true;
    block.push_back(line);
  }
  // Handles a last block that ends with the file instead of a blank line.
  flush();
  return header + kNewTitles + out;
}

// If the source cannot be read, the result is source_path itself and no temporary file is made.
std::string catbuild_write_revised(const std::string& source_path, bool av) {
  std::ifstream in(source_path, std::ios::binary);
  if (!in) return source_path;  // the builder reports the missing file
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process number keeps builders running at the same time apart, and the two prefixes let one
  // process hold both files.
  std::filesystem::path out = std::filesystem::temp_directory_path() /
                              ((av ? "qob-revised-av-titles-" : "qob-revised-titles-") +
                               std::to_string(::getpid()) + ".txt");
  std::ofstream o(out, std::ios::binary);
  o << (av ? catbuild_revise_av_source(text) : catbuild_revise_source(text));
  return out.string();
}
