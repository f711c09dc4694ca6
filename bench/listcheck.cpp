// qob-listcheck QOBDIR: how far the list directory and the list files of an
// installation (QOBDIR holds FILES, LISTS and TEMP) disagree. Used by
// bench/durability_measure.sh; prints one line of counts:
//   records       directory records
//   twice         list numbers held by more than one record
//   deleted       records marked deleted ("~~~~") still in the directory
//   no_file       records whose NNNN.LST is missing
//   orphans       NNNN.LST files no record names (empty ones included)
//   empty         NNNN.LST files of 0 bytes
//   lone_odo      NNNN.ODO files without NNNN.LST
//   header        records that differ from their list file's header (the
//                 copy and transmit marks aside)
//   totals        list files whose header totals are not those of their
//                 entries and hand entries
//   temps         temporary files of whole-file replacements (.qobtmp-*)
//   torn          1 when QOBHEAD.DAT is not a whole number of records
//
// qob-listcheck --make QOBDIR CATALOG_ID: writes three lists 1001-1003 (three
// catalog entries and one hand entry each, 1001 and 1002 marked for
// copying) and their directory, for the measurements to start from.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "services/listdir.h"
#include "titles/entries.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

template <class T>
std::string raw(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

void make_lists(const fs::path& qob, const char* catalog_id) {
  ListHeader master;
  std::memset(&master, ' ', sizeof master);
  char* m = reinterpret_cast<char*>(&master);
  for (int k = 0; k < 8; k++) {
    m[510 + 512 * k] = '\r';
    m[511 + 512 * k] = '\n';
  }
  std::memcpy(master.dir.version, "6.1 ", 4);
  std::memcpy(master.dir.catalog_id, catalog_id, 6);
  std::memcpy(master.dir.list_number, "1003", 4);
  std::string dir = raw(master);
  for (int i = 0; i < 3; i++) {
    ListHeader h = master;
    char num[8];
    std::snprintf(num, sizeof num, "%d", 1001 + i);
    std::memcpy(h.dir.list_number, num, 4);
    std::memcpy(h.dir.name, "MEASURED", 8);
    h.dir.title_type = '1';
    h.dir.copy_mark = i < 2 ? '*' : ' ';
    std::string lst;
    std::vector<ListEntry> entries;
    for (int t = 1; t <= 3; t++) {
      ListEntry e{};
      e.title_number = t + i;
      e.author_key = e.dewey_key = e.publisher_key = -1;
      e.quantity = 1;
      e.price = 1000;
      entries.push_back(e);
    }
    HandEntry he;
    std::memset(&he, ' ', sizeof he);
    he.quantity = 2;
    he.priority = he.mark = 0;
    he.price = 500;
    std::memcpy(he.title, "AS IS", 5);
    ttl_write_totals(&h, ttl_totals_of(entries.data(), 3, &he, 1));
    lst = raw(h);
    for (const ListEntry& e : entries) lst += raw(e);
    spit(qob / "LISTS" / (std::string(num) + ".LST"), lst);
    spit(qob / "LISTS" / (std::string(num) + ".ODO"), raw(he));
    dir += raw(h);
  }
  spit(qob / "FILES" / "QOBHEAD.DAT", dir);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
    make_lists(argv[2], argv[3]);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s QOBDIR | --make QOBDIR CATALOG_ID\n", argv[0]);
    return 2;
  }
  fs::path qob = argv[1];
  std::string dir = slurp(qob / "FILES" / "QOBHEAD.DAT");
  int records = 0, twice = 0, deleted = 0, no_file = 0, orphans = 0, empty = 0, lone_odo = 0, header = 0,
      totals = 0, temps = 0, torn = dir.size() % 4096 != 0;
  std::map<std::string, int> seen;
  for (size_t at = 4096; at + 4096 <= dir.size(); at += 4096) {
    records++;
    std::string rec = dir.substr(at, 4096);
    std::string number = rec.substr(42, 4);
    if (number[0] == '~') {
      deleted++;
      continue;
    }
    if (seen[number]++ == 1) twice++;
    fs::path lst = qob / "LISTS" / (number + ".LST");
    if (!fs::exists(lst)) {
      no_file++;
      continue;
    }
    std::string head = slurp(lst).substr(0, 4096);
    if (head.size() == 4096) {
      head[371] = rec[371];
      head[372] = rec[372];
    }
    if (head != rec) header++;
  }
  for (const auto& e : fs::directory_iterator(qob / "LISTS")) {
    std::string name = e.path().filename().string();
    if (name.rfind(".qobtmp-", 0) == 0) temps++;
    if (name.size() != 8 || name[4] != '.') continue;
    std::string number = name.substr(0, 4), ext = name.substr(5);
    if (ext == "ODO" && !fs::exists(qob / "LISTS" / (number + ".LST"))) lone_odo++;
    if (ext != "LST") continue;
    std::string lst = slurp(e.path());
    if (lst.empty()) empty++;
    if (!seen.count(number)) orphans++;
    if (lst.size() < 4096) continue;
    std::vector<ListEntry> entries((lst.size() - 4096) / sizeof(ListEntry));
    if (!entries.empty()) std::memcpy(entries.data(), lst.data() + 4096, entries.size() * sizeof(ListEntry));
    std::string odo = slurp(qob / "LISTS" / (number + ".ODO"));
    std::vector<HandEntry> hands(odo.size() / sizeof(HandEntry));
    if (!hands.empty()) std::memcpy(hands.data(), odo.data(), hands.size() * sizeof(HandEntry));
    ListHeader h;
    std::memcpy(&h, lst.data(), sizeof h);
    ttl_write_totals(&h, ttl_totals_of(entries.data(), static_cast<int32_t>(entries.size()), hands.data(),
                                       static_cast<int32_t>(hands.size())));
    if (std::memcmp(&h, lst.data(), sizeof h) != 0) totals++;
  }
  for (const fs::path& d : {qob, qob / "FILES", qob / "TEMP"})
    for (const auto& e : fs::directory_iterator(d))
      if (e.path().filename().string().rfind(".qobtmp-", 0) == 0) temps++;
  std::printf(
      "records=%d twice=%d deleted=%d no_file=%d orphans=%d empty=%d lone_odo=%d header=%d totals=%d temps=%d "
      "torn=%d\n",
      records, twice, deleted, no_file, orphans, empty, lone_odo, header, totals, temps, torn);
  return 0;
}
