// Whole-program tests of the print program: a sample installation with
// lists (and prepared orders) written by the test, QOBDEV.DAT pointed at a
// printer file, and the printed bytes read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "programs/order/ordblock.h"
#include "services/bookcat.h"
#include "services/codetab.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "titles/entries.h"
#include "tools/sample_install_testing.h"

namespace print_testing {

namespace fs = std::filesystem;

inline void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Gives the raw memory image of n consecutive elements, which is how the records are written to
// the data files. T must be trivially copyable, and n counts elements, not bytes.
template <class T>
std::string bytes_of(const T* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n * sizeof(T));
}

// Blanks the whole field first, then copies at most width bytes, so longer text is cut and no NUL
// is written. With width 6, "AB" becomes "AB" and four blanks.
inline void put(char* field, size_t width, const std::string& text) {
  std::memset(field, ' ', width);
  std::memcpy(field, text.data(), std::min(width, text.size()));
}
// The offset counts bytes from ord_bytes(h). Nothing checks that offset plus width stays inside
// the header.
inline void put(ListHeader* h, int offset, size_t width, const std::string& text) {
  put(ord_bytes(h) + offset, width, text);
}

struct Hand {
  std::string author{}, title{}, publisher{}, isbn{}, item{};
  int16_t quantity = 1;
  int32_t price = 0;
  bool priority = false;
};

// A list the test puts into the directory.
struct PrintList {
  std::string name{};
  // A number n above 0 takes record n - 1 of the catalog.
  std::vector<std::pair<int32_t, int16_t>> titles{};  // title number (0: not in catalog), quantity
  std::vector<Hand> hands{};
  char type = '1';
  char status = ' ';
  char xmit = ' ';
  char transmitted = ' ';
  std::vector<std::string> notes{};
  // Positions count book entries first, then audiovisual ones: with two titles and one av item, 2
  // marks the av item.
  std::vector<int> priority{};  // entries (0-based) with priority
  // Called after the totals are stored, so it may overwrite them, and before the header is written
  // out.
  std::function<void(ListHeader*)> order{};  // fills the order blocks
  // Six bytes are copied from it, so a non-empty id needs at least six characters.
  std::string catalog_id{};  // another catalog's id, or empty
  // Audiovisual entries, written after the book entries above.
  std::vector<AvListEntry> av{};
  std::vector<AvHandEntry> av_hands{};
};

// Fixture whose helpers run in order: config, order_text and make_lists prepare the installation,
// print runs the program, and printout or printed inspects the result. A derived SetUp must call
// this one first, because make_lists needs catalog_ loaded.
class PrintTest : public SampleInstallTest {
 protected:
  void SetUp() override {
    SampleInstallTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be tested
    // before the installation's files are read.
    if (HasFatalFailure()) return;
    std::string ver = slurp(qob_ / "FIXED" / "QOBVER.DAT");
    cat_catalog_id_from(ver.data(), static_cast<int>(ver.size()), cat_catalog_id);
    std::string titles = slurp(qob_ / "FIXED" / "BOOKTITL.DAT");
    // The division drops an incomplete last record, and the copy is sized from the vector, so it
    // stays within the bytes read.
    catalog_.resize(titles.size() / sizeof(TitleRecord));
    std::memcpy(catalog_.data(), titles.data(), catalog_.size() * sizeof(TitleRecord));
    cat_load_table_from((qob_ / "FIXED" / "QOBTABLE.DAT").c_str());
    // The program's DOS path is the file PRINTER.TXT under qob_, the one print() deletes and
    // printout() reads. A test that configures another printer leaves printed() false.
    config("C:\\QOB\\PRINTER.TXT", 60, "");
  }

  // QOBDEV.DAT with the printer name, lines per page and printer string.
  void config(const std::string& printer, int lines, const std::string& init) {
    fs::path p = qob_ / "QOBDEV.DAT";
    std::string text = slurp(p);
    std::vector<std::string> out;
    size_t at = 0;
    // Stops at the DOS end-of-file byte, which is added again when the file is written. A last
    // line without CR LF ends at the end of the text.
    while (at < text.size() && text[at] != '\x1a') {
      size_t e = text.find("\r\n", at);
      if (e == std::string::npos) e = text.size();
      out.push_back(text.substr(at, e - at));
      at = e + 2;
    }
    // Replaces the value in the first 40 columns and keeps the label that starts at column 40.
    // Rows count from 0, so the file must already have at least 12 of them.
    auto set = [&](size_t n, const std::string& v) {
      std::string label = out[n].size() > 40 ? out[n].substr(40) : "";
      char line[128];
      std::snprintf(line, sizeof line, "%-39s %s", v.c_str(), label.c_str());
      out[n] = line;
    };
    set(9, printer);
    set(10, std::to_string(lines));
    set(11, init);
    std::string joined;
    for (const auto& l : out) joined += l + "\r\n";
    spit(p, joined + "\x1a");
  }

  // An order text table with every row the printout reads.
  void order_text() {
    std::string t =
        "$$$$$$$ vendor address\r\n"
        ".Varnock Library Resources\r\n"
        ".1200 Orchard Parkway, Millbrook, OH 45100\r\n"
        "\r\n"
        "$$$$$$$ book process specifications (short)\r\n"
        "-A- Inside front cover\r\n-A- Inside back cover\r\n"
        "-C- Next number on file\r\n-C- Starting with _\r\n-C- No accession numbers\r\n"
        "-D- Typed\r\n-D- Blank\r\n"
        "-E- By title\r\n-E- By author\r\n-E- Other\r\n"
        "-F- Strip in spine\r\n-F- Strip under pocket\r\n-F- Strip every _ pages\r\n"
        "\r\n"
        "$$$$$$$ book electronic specifications (short)\r\n"
        "-A- IBM compatible\r\n-A- Macintosh\r\n"
        "-B- 3.5 inch\r\n-B- 5.25 inch\r\n"
        "-C- Quillpoint Library System\r\n-C- Other: _ version _\r\n"
        "-D- USMARC\r\n-D- MicroLIF\r\n"
        "-F- Next number on file\r\n-F- Starting with _\r\n-F- Set aside _ thru _\r\n"
        "-G- Codabar\r\n-G- Code 39\r\n-G- Other: _\r\n"
        "-I- 1 Upper left of front cover\r\n-I- 3 Upper right of front cover\r\n"
        "-I- T Top of back cover\r\n-I- S Spine\r\n"
        "\r\n"
        "$$$$$$$ book call number specifications (short)\r\n";
    // Twelve letters with five choices each give 60 rows, from "-A- Rule A1 (detail)" to "-L- Rule
    // L5 (detail)".
    for (char row = 'A'; row <= 'L'; row++)
      for (int c = 1; c <= 5; c++) t += std::string("-") + row + "- Rule " + row + std::to_string(c) + " (detail)\r\n";
    t += "\r\n";
    spit(qob_ / "FIXED" / "QOBORDER.DAT", t);
  }

  // The directory with these lists, numbered from 1001, and their files.
  void make_lists(const std::vector<PrintList>& lists) {
    // Clears files of an earlier call in the same test. An old ODO file would otherwise remain
    // beside a new list that has no hand-added titles.
    for (const auto& f : fs::directory_iterator(qob_ / "LISTS")) fs::remove(f.path());
    // Record 0 of the directory is this master header, so the first list is record 1. Its list
    // number is the last one in use: two lists give 1002.
    ListHeader master;
    lst_init_header(&master);
    char num[16];
    std::snprintf(num, sizeof num, "%04d", 1000 + static_cast<int>(lists.size()));
    std::memcpy(master.dir.list_number, num, 4);
    std::string dir = bytes_of(&master, 1);
    for (size_t i = 0; i < lists.size(); i++) {
      const PrintList& t = lists[i];
      ListHeader h;
      lst_init_header(&h);
      std::snprintf(num, sizeof num, "%04d", 1001 + static_cast<int>(i));
      std::memcpy(h.dir.list_number, num, 4);
      put(h.dir.name, 40, t.name);
      for (size_t k = 0; k < t.notes.size() && k < 5; k++) put(h.dir.notes[k], 40, t.notes[k]);
      // Fixed dates, not the clock, so that printouts compared byte for byte do not change between
      // runs.
      std::memcpy(h.dir.created, "960515", 6);
      std::memcpy(h.dir.updated, "960520", 6);
      h.dir.title_type = t.type;
      h.dir.order_status = t.status;
      h.dir.xmit_mark = t.xmit;
      h.dir.transmitted = t.transmitted;
      if (!t.catalog_id.empty()) std::memcpy(h.dir.catalog_id, t.catalog_id.data(), 6);
      std::vector<ListEntry> entries;
      for (auto [number, qty] : t.titles) {
        ListEntry e{};
        e.author_key = e.dewey_key = e.publisher_key = -1;
        e.quantity = qty;
        if (number > 0) {
          // at() throws for a number beyond the catalog instead of reading past its end.
          const TitleRecord& r = catalog_.at(static_cast<size_t>(number - 1));
          e.title_number = number;
          std::memcpy(e.item_number, r.misc.item, 6);
          e.price = cat_price_cents(r.misc);
          if (cat_is_paperback_type(r.misc.type)) e.flags |= ENTRY_PAPERBACK;
          if (cat_is_cdrom_type(r.misc.type)) e.flags |= ENTRY_CDROM;
        } else {
          // An entry without a catalog record: number -1, with its own item number and a price of
          // 12.34 in cents.
          e.title_number = -1;
          std::memcpy(e.item_number, "51603 ", 6);
          e.price = 1234;
          e.flags = ENTRY_PAPERBACK;
        }
        entries.push_back(e);
      }
      for (const AvListEntry& a : t.av) {
        ListEntry e;
        // Both entry kinds share the LST file's record slots, so the bytes are carried over
        // unchanged.
        std::memcpy(&e, &a, sizeof e);
        entries.push_back(e);
      }
      // Runs once both kinds of entries are in place, since the positions cover them all.
      for (int k : t.priority) entries[static_cast<size_t>(k)].priority = 'p';
      std::vector<HandEntry> hands;
      for (const Hand& hd : t.hands) {
        HandEntry he;
        // Zeroes the bytes that no field below sets, because the whole record is written to disk.
        std::memset(&he, 0, sizeof he);
        he.quantity = hd.quantity;
        he.priority = hd.priority ? 'p' : 0;
        he.price = hd.price;
        put(he.item_number, 6, hd.item);
        put(he.author, 20, hd.author);
        put(he.title, 50, hd.title);
        put(he.publisher, 15, hd.publisher);
        put(he.isbn, 10, hd.isbn);
        hands.push_back(he);
      }
      for (const AvHandEntry& a : t.av_hands) {
        HandEntry he;
        std::memcpy(&he, &a, sizeof he);
        hands.push_back(he);
      }
      // Computed from the entries just built, so the header agrees with the files unless the order
      // function changes it.
      ttl_write_totals(&h, ttl_totals_of(entries.data(), static_cast<int32_t>(entries.size()), hands.data(),
                                         static_cast<int32_t>(hands.size())));
      if (t.order) t.order(&h);
      // The same finished header goes into the directory and to the front of the LST file.
      dir += bytes_of(&h, 1);
      spit(list_file(1001 + static_cast<int>(i), "LST"), bytes_of(&h, 1) + bytes_of(entries.data(), entries.size()));
      if (!hands.empty()) spit(list_file(1001 + static_cast<int>(i), "ODO"), bytes_of(hands.data(), hands.size()));
    }
    spit(qob_ / "FILES" / "QOBHEAD.DAT", dir);
  }

  fs::path list_file(int number, const char* ext) const {
    return qob_ / "LISTS" / (std::to_string(number) + "." + ext);
  }

  // A stand-in for a program that is not the subject of the test: it
  // records its command line in log.txt.
  void stand_in(const std::string& program) {
    fs::path p = qob_ / "FIXED" / program;
    // Appends, so successive starts are logged in order until the test removes log.txt.
    spit(p, "#!/bin/sh\necho \"" + program + " $*\" >> " + (root_ / "log.txt").string() + "\n");
    fs::permissions(p, fs::perms::owner_all);
  }
  std::string log() const { return slurp(root_ / "log.txt"); }

  // A stand-in spooler: its arguments to spool-args.txt, its standard input
  // appended to spool-job.txt; while spool-fail.txt holds a number above 0
  // it counts down and the job fails. Returns the QOB_LPTn value.
  std::string spooler() {
    fs::path p = root_ / "spool.sh";
    std::string d = root_.string();
    // Input is stored before the failure check, so a failed job's bytes are kept too. A count of 2
    // fails two jobs and lets the third succeed.
    spit(p, "#!/bin/sh\necho \"$@\" >> " + d + "/spool-args.txt\ncat >> " + d +
                "/spool-job.txt\nn=$(cat " + d + "/spool-fail.txt 2>/dev/null || echo 0)\n"
                "if [ \"$n\" -gt 0 ]; then echo $((n - 1)) > " + d + "/spool-fail.txt; exit 1; fi\n");
    fs::permissions(p, fs::perms::owner_all);
    return "|" + p.string();
  }
  std::string spooled() const { return slurp(root_ / "spool-job.txt"); }

  // Runs QOBPRINT (or another program) with a fresh screen file.
  int print(const std::string& args, const std::string& keys, const std::string& env = "") {
    // Without these removals a run that prints nothing would show the previous run's output.
    fs::remove(root_ / "screen.txt");
    fs::remove(qob_ / "PRINTER.TXT");
    return run(args, keys, env);
  }
  std::string printout() const { return slurp(qob_ / "PRINTER.TXT"); }
  bool printed() const { return fs::exists(qob_ / "PRINTER.TXT"); }

  // A golden printer file in programs/print/testdata; QOB_REGOLD=1 rewrites it.
  void expect_golden(const std::string& name, const std::string& bytes) {
    fs::path p = fs::path(QOB_SOURCE_DIR) / "programs" / "print" / "testdata" / name;
    // Only the variable's presence counts, so even QOB_REGOLD=0 rewrites the file.
    if (std::getenv("QOB_REGOLD") != nullptr) {
      fs::create_directories(p.parent_path());
      spit(p, bytes);
    }
    std::string want = slurp(p);
    // An empty golden file counts as missing. The assertion leaves only this function, and the
    // calling test goes on.
    ASSERT_FALSE(want.empty()) << "missing golden file " << p;
    if (want != bytes) {
      spit(root_ / name, bytes);
      // Finds the first difference, or the shorter length if one text begins the other. A
      // difference at byte 100 shows 120 bytes from byte 60.
      size_t i = 0;
      while (i < want.size() && i < bytes.size() && want[i] == bytes[i]) i++;
      ADD_FAILURE() << name << " differs at byte " << i << " (got " << (root_ / name) << ")\nwant: "
                    << want.substr(i > 40 ? i - 40 : 0, 120) << "\ngot:  " << bytes.substr(i > 40 ? i - 40 : 0, 120);
    }
  }

  // The title records in file order; title number n is at index n - 1.
  std::vector<TitleRecord> catalog_;
};

}  // namespace print_testing
