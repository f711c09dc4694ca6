// Test installation for the list editor and the lookup (no tests here).
#include "titles/fixture_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/browse.h"

namespace ttl_testing {

namespace {

// One directory per test process: ctest runs the tests side by side.
const std::string& process_tag() {
  // Drawn once per process, so the catalog directory and the installation roots carry the same
  // tag.
  static std::string tag = std::to_string(std::random_device{}());
  return tag;
}

fs::path catalog_dir() {
  static fs::path dir = fs::temp_directory_path() / ("ttl_catalog_" + process_tag());
  return dir;
}

// Removed when the test program ends (not in the children of death tests,
// which end through exit handlers).
class CatalogCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    // With an error code, a failed removal does not throw at the end of the run.
    std::error_code ec;
    fs::remove_all(catalog_dir(), ec);
  }
};
// Registered during static initialisation, before the tests run; GoogleTest takes ownership of the
// object.
const auto* const catalog_cleanup = ::testing::AddGlobalTestEnvironment(new CatalogCleanup);

bool catalog_built() {
  // -1 not tried yet, 0 failed, 1 built. A failure is remembered too, so the builder is not tried
  // again for each test.
  static int built = -1;
  if (built < 0) {
    fs::path tool = fs::path(QOB_BIN_DIR) / "qob-catbuild";
    if (!fs::exists(tool)) {
      built = 0;
    } else {
      fs::remove_all(catalog_dir());
      fs::create_directories(catalog_dir());
      std::string cmd = tool.string() + " --date 03/15/95 " + catalog_dir().string() + " >/dev/null";
      built = std::system(cmd.c_str()) == 0;
    }
  }
  return built == 1;
}

}  // namespace

// A file that cannot be opened gives an empty string, not an error.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_all(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Installation::create(const std::string& name) {
  if (!catalog_built()) return false;
  root = fs::temp_directory_path() / ("ttl_" + name + "_" + process_tag());
  fs::remove_all(root);
  for (const char* d : {"CAT", "FILES", "LISTS", "TEMP", "PROG"}) fs::create_directories(root / d);
  // Each installation gets its own copy, so what a test does to its catalog files does not reach
  // the next one.
  for (const auto& f : fs::directory_iterator(catalog_dir()))
    fs::copy_file(f.path(), root / "CAT" / f.path().filename());
  old_cwd = fs::current_path();
  // The configured directories are relative ("CAT\\"), so they resolve only while the root is the
  // current directory.
  fs::current_path(root);
  return true;
}

void Installation::destroy() {
  // The root is empty when create stopped for want of a catalog; there is then no directory to go
  // back to.
  if (root.empty()) return;
  // Leaves the root before it is removed. With TTL_KEEP set in the environment, the files stay for
  // inspection.
  fs::current_path(old_cwd);
  if (!std::getenv("TTL_KEEP")) fs::remove_all(root);
}

// Needs create first, for the current directory and the catalog files. The order inside matters as
// well: the directories go into cfg_device before cat_build_paths takes it to make cat_paths.
void Installation::start_up() const {
  setenv("QOB_NOW", "2026-12-27T10:30:00", 1);
  cfg_device_defaults(&cfg_device);
  std::snprintf(cfg_device.cdrom_dir, sizeof cfg_device.cdrom_dir, "CAT\\");
  std::snprintf(cfg_device.files_dir, sizeof cfg_device.files_dir, "FILES\\");
  std::snprintf(cfg_device.lists_dir, sizeof cfg_device.lists_dir, "LISTS\\");
  std::snprintf(cfg_device.temp_dir, sizeof cfg_device.temp_dir, "TEMP\\");
  cat_build_paths(&cfg_device, &cat_paths);
  std::snprintf(cat_paths.program_dir, sizeof cat_paths.program_dir, "PROG\\");
  std::string ver = read_all(root / "CAT" / "QOBVER.DAT");
  cat_catalog_id_from(ver.data(), static_cast<int>(ver.size()), cat_catalog_id);
  cat_title_reclen = CAT_TITLE_LEN;
  cat_set_currency("", "");
  cat_free_tables();
  cat_load_table_from("CAT\\QOBTABLE.DAT");
  cat_free_stop_words();
  cat_load_stop_from("CAT\\QOBSTOP.DAT");
}

// Read from the first installation asked and kept for the process, which works because the
// installations copy one catalog. Later changes to a BOOKTITL.DAT are not seen here.
const std::vector<TitleRecord>& catalog_titles(const Installation& inst) {
  static std::vector<TitleRecord> titles;
  if (titles.empty()) {
    std::string bytes = read_all(inst.host("CAT/BOOKTITL.DAT"));
    titles.resize(bytes.size() / sizeof(TitleRecord));
    std::memcpy(titles.data(), bytes.data(), titles.size() * sizeof(TitleRecord));
  }
  return titles;
}

void write_work_list(const Installation& inst, const WorkList& w) {
  ListHeader h;
  lst_init_header(&h);
  if (w.catalog_id) std::memcpy(h.dir.catalog_id, w.catalog_id, 6);
  std::memcpy(h.dir.list_number, w.list_number, 4);
  h.dir.title_type = w.title_type;
  const auto& cat = catalog_titles(inst);
  std::vector<ListEntry> entries;
  for (int32_t t : w.titles) {
    ListEntry e{};
    e.title_number = t;
    e.author_key = e.dewey_key = e.publisher_key = -1;
    e.quantity = 1;
    // A number outside the catalog still makes an entry, with a zeroed item number, price 0 and no
    // flags, so tests can list titles the catalog lacks.
    if (t >= 1 && t <= static_cast<int32_t>(cat.size())) {
      const TitleRecord& r = cat[t - 1];
      std::memcpy(e.item_number, r.misc.item, 6);
      e.price = cat_price_cents(r.misc);
      if (cat_is_paperback_type(r.misc.type)) e.flags |= ENTRY_PAPERBACK;
      if (cat_is_cdrom_type(r.misc.type)) e.flags |= ENTRY_CDROM;
    }
    entries.push_back(e);
  }
  // Positions are 1-based and must lie within titles; they are not checked.
  for (int32_t k : w.marked) entries[k - 1].mark = '*';
  for (int32_t k : w.priority) entries[k - 1].priority = 'p';
  ttl_write_totals(&h, ttl_totals_of(entries.data(), static_cast<int32_t>(entries.size()),
                                     w.hands.data(), static_cast<int32_t>(w.hands.size())));
  // The raw header, then the entries without gaps: two entries make 4096 + 2 * 32 = 4160 bytes.
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(ListEntry));
  write_all(inst.host("TEMP/$$$$$$$$.1"), bytes);
  // Clears the hand entries of an earlier list; a file that is not there is no error.
  fs::remove(inst.host("TEMP/$$$$$$$$.6"));
  if (!w.hands.empty())
    write_all(inst.host("TEMP/$$$$$$$$.6"),
              std::string(reinterpret_cast<const char*>(w.hands.data()),
                          w.hands.size() * sizeof(HandEntry)));
}

ListHeader read_header(const fs::path& list_file) {
  ListHeader h;
  // A short or missing file leaves the rest of the header zero.
  std::memset(&h, 0, sizeof h);
  std::string bytes = read_all(list_file);
  std::memcpy(&h, bytes.data(), bytes.size() < sizeof h ? bytes.size() : sizeof h);
  return h;
}

std::vector<ListEntry> read_entries(const fs::path& list_file) {
  std::string bytes = read_all(list_file);
  std::vector<ListEntry> out;
  // Starts after the header and drops an incomplete last entry; a file no longer than its header
  // gives no entries.
  for (size_t off = sizeof(ListHeader); off + sizeof(ListEntry) <= bytes.size(); off += sizeof(ListEntry)) {
    ListEntry e;
    std::memcpy(&e, bytes.data() + off, sizeof e);
    out.push_back(e);
  }
  return out;
}

std::vector<HandEntry> read_hands(const fs::path& hand_file) {
  std::string bytes = read_all(hand_file);
  // Hand files have no header, and a partial record is dropped: 300 bytes give 300 / 128 = 2
  // entries.
  std::vector<HandEntry> out(bytes.size() / sizeof(HandEntry));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(HandEntry));
  return out;
}

HeadlessRun run_headless(const Installation& inst, const std::string& keys,
                 const std::function<int()>& body) {
  fs::path screen = inst.host("screen.txt");
  // Otherwise a run that dumps nothing would show the screen of the run before.
  fs::remove(screen);
  setenv("QOB_SCREEN", screen.c_str(), 1);
  setenv("QOB_SCREEN_ATTRS", "1", 1);
  // Static, so that the captureless lambda can set it. The lambda runs in the parent on the
  // child's exit status.
  static int code;
  code = -1;
  auto record = [](int status) {
    // Tries the listed codes in turn; another code, or death by a signal, leaves -1. It accepts
    // any status, so the caller must check exit_code itself.
    for (int c : {0, 3, 50, 51, 53, 98, 99})
      if (::testing::ExitedWithCode(c)(status)) code = c;
    return true;
  };
  // The child inherits the environment set above. Whatever body changes in memory is lost with the
  // child; only the exit code and the files come back.
  EXPECT_EXIT(
      {
        plat_test_reset();
        inst.start_up();
        plat_test_queue_script(keys.c_str());
        int r = body();
        plat_exit(50 + r);
      },
      record, "");
  unsetenv("QOB_SCREEN");
  unsetenv("QOB_SCREEN_ATTRS");
  HeadlessRun run;
  run.exit_code = code;
  std::string dump = read_all(screen);
  // The file can hold several dumps; the last one is the screen at the end.
  size_t last = dump.rfind("=== ");
  if (last != std::string::npos) {
    size_t pos = dump.find('\n', last);
    for (int r = 0; r < 25 && pos != std::string::npos; r++) {
      size_t next = dump.find('\n', pos + 1);
      run.screen.push_back(dump.substr(pos + 1, next == std::string::npos ? std::string::npos
                                                                          : next - pos - 1));
      pos = next;
    }
    size_t plane = dump.find("--- attributes\n", last);
    if (plane != std::string::npos) {
      // 15 is the length of the marker line with its newline. A row is 80 cells of two hex digits
      // plus a newline, 161 characters, so cell 3 is read from digits 6 and 7.
      pos = plane + 15;
      for (int r = 0; r < 25 && pos + 160 <= dump.size(); r++, pos += 161) {
        std::string row;
        for (int c = 0; c < 80; c++)
          row += static_cast<char>(std::stoi(dump.substr(pos + 2 * c, 2), nullptr, 16));
        run.attrs.push_back(row);
      }
    }
  }
  // Tests may index all 25 rows even without a dump. The attribute rows are not padded; attr
  // answers -1 for those.
  run.screen.resize(25);
  return run;
}

int HeadlessRun::attr(int row, int col) const {
  if (row < 0 || row >= static_cast<int>(attrs.size()) || col < 0 || col >= 80) return -1;
  // Without the cast an attribute from 0x80 up could come out negative and be mixed up with -1.
  return static_cast<unsigned char>(attrs[row][col]);
}

// Needs start_up first. The globals are set before ttl_browse_list because it takes no arguments;
// a list_record of 0 stands for a list not yet in the directory.
int browse(int32_t list_record, int changes, char title_type, int dne_seen) {
  cat_dne_flag = dne_seen;
  vid_open_window(2, 23, 1, 78, vid_role[VID_ROLE_OTHER_FIELDS]);
  ttl_list_record = list_record;
  ttl_changes = changes;
  ttl_title_type = title_type;
  ttl_specific_mode = 0;
  return ttl_browse_list();
}

}  // namespace ttl_testing
