// Test installation for the list editor and the lookup: a temporary
// directory with the sample catalog, the directory for files, the lists and
// the work files, and a way to run the editor headless in a child process
// and look at the screen and the files it left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "services/bookcat.h"
#include "titles/entries.h"

namespace ttl_testing {

namespace fs = std::filesystem;

struct Installation {
  fs::path root;
  fs::path old_cwd;
  // Builds the catalog (once per process) and lays out the directories;
  // returns false when the catalog builder is not there.
  bool create(const std::string& name);
  void destroy();
  fs::path host(const std::string& rel) const { return root / rel; }
  // Start-up globals for this installation: configuration, paths, catalog
  // id, title record length, code tables and stop words.
  void start_up() const;
};

std::string read_all(const fs::path& p);
void write_all(const fs::path& p, const std::string& bytes);

// The catalog's title records (title number k at [k-1]).
const std::vector<TitleRecord>& catalog_titles(const Installation& inst);

// Work files of a list: a new header with title type and list number
// ("   -" for a new list), entries of the given title numbers (quantity 1,
// catalog price; paperbacks flagged) and hand entries.
struct WorkList {
  char title_type = '1';
  const char* list_number = "   -";
  const char* catalog_id = nullptr;  // the catalog's when null
  std::vector<int32_t> titles;
  std::vector<HandEntry> hands;
  std::vector<int32_t> marked;    // catalog entries (1-based) marked '*'
  std::vector<int32_t> priority;  // catalog entries given priority 'p'
};
void write_work_list(const Installation& inst, const WorkList& w);

ListHeader read_header(const fs::path& list_file);
std::vector<ListEntry> read_entries(const fs::path& list_file);
std::vector<HandEntry> read_hands(const fs::path& hand_file);

// What a headless run ended with.
struct HeadlessRun {
  int exit_code;
  std::vector<std::string> screen;  // the last screen dump, 25 rows
  std::vector<std::string> attrs;   // its attribute plane, 25 rows of 80 bytes
  // The attribute of a screen cell, -1 when the dump had none.
  int attr(int row, int col) const;
};

// Runs body in a child process with the key script queued; the child ends
// with 50 + body's result, or 99 when the script ran out while the program
// waited for a key (the screen is dumped then).
HeadlessRun run_headless(const Installation& inst, const std::string& keys,
                 const std::function<int()>& body);

// The usual editor set-up: the list window (screen rows 2-23, columns
// 1-78), the inputs, then ttl_browse_list.
// The Do Not Exceed notice counts as seen unless dne_seen is 0.
int browse(int32_t list_record, int changes, char title_type, int dne_seen = 1);

}  // namespace ttl_testing
