// Print benchmark, run by hand:
//   build/bin/print_bench [DIR]
// Builds (once) a 50,000-title synthetic catalog in DIR (default
// /tmp/qob_print_bench) with qob-catbuild, writes a list of 5,000 titles
// spread over the catalog, and prints it Annotated into a file, with the
// progress line headless. Prints the wall time of the printout, the bytes
// printed, and for comparison the time of only reading the titles' records
// and kit texts the way the printout does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/files/files.h"
#include "platform/platform.h"
#include "programs/print/print.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/lookup.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kCatalog = 50000;
constexpr int32_t kTitles = 5000;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = argc > 1 ? argv[1] : "/tmp/qob_print_bench";
  if (!fs::exists(dir / "CAT" / "BOOKKIT.DAT")) {
    fs::create_directories(dir / "CAT");
    std::string cmd = std::string(QOB_BIN_DIR_BENCH) + "/qob-catbuild --synthetic " + std::to_string(kCatalog) +
                      " " + (dir / "CAT").string() + " >/dev/null";
    if (std::system(cmd.c_str()) != 0) return 1;
  }
  fs::create_directories(dir / "LISTS");
  fs::current_path(dir);
  cfg_device_defaults(&cfg_device);
  std::snprintf(cfg_device.storage, sizeof cfg_device.storage, "HHHHHH");
  std::snprintf(cfg_device.fixed_dir, sizeof cfg_device.fixed_dir, "CAT\\");
  std::snprintf(cfg_device.lists_dir, sizeof cfg_device.lists_dir, "LISTS\\");
  std::snprintf(cfg_device.printer, sizeof cfg_device.printer, "PRINTOUT.TXT");
  cat_build_paths(&cfg_device, &cat_paths);
  cat_title_reclen = 160;
  cat_set_currency("", "");
  std::snprintf(cat_catalog_id, sizeof cat_catalog_id, "960901");
  cat_load_table_from(cat_paths.qobtable);
  plat_test_reset();

  // The list: every tenth title of the catalog.
  std::ifstream titles(dir / "CAT" / "BOOKTITL.DAT", std::ios::binary);
  lst_init_header(&lst_header);
  std::memcpy(lst_header.dir.list_number, "1001", 4);
  lst_header.dir.title_type = '1';
  std::string file(reinterpret_cast<const char*>(&lst_header), sizeof lst_header);
  std::vector<int32_t> kit_offsets;
  for (int32_t k = 0; k < kTitles; k++) {
    int32_t number = 1 + k * (kCatalog / kTitles);
    TitleRecord r;
    titles.seekg(static_cast<std::streamoff>(number - 1) * 160);
    titles.read(reinterpret_cast<char*>(&r), sizeof r);
    ListEntry e{};
    e.title_number = number;
    e.author_key = e.dewey_key = e.publisher_key = -1;
    e.quantity = static_cast<int16_t>(1 + k % 3);
    std::memcpy(e.item_number, r.misc.item, 6);
    e.price = cat_price_cents(r.misc);
    file.append(reinterpret_cast<const char*>(&e), sizeof e);
    kit_offsets.push_back(r.kit_offset);
  }
  std::ofstream(dir / "LISTS" / "1001.LST", std::ios::binary) << file;
  fs::remove(dir / "LISTS" / "1001.ODO");

  prt_read_command_line();
  prt.annotated = 1;
  prt.kind = 'L';
  prt.copy_number = 1;
  prt_alloc_buffers("Memory allocation for kit file");

  auto t0 = std::chrono::steady_clock::now();
  prt_print_list();
  prt_close_printer();
  double print_s = seconds_since(t0);

  // Only the reads the printout makes: title records and kit texts.
  t0 = std::chrono::steady_clock::now();
  int16_t tf = Open_read(cat_paths.booktitl, cat_title_reclen, &prt_title);
  int16_t kf = Open_read(cat_paths.bookkit, FIO_BINARY);
  for (int32_t k = 0; k < kTitles; k++) {
    Get(tf, 1 + k * (kCatalog / kTitles));
    ttl_read_kit_text(kf, kit_offsets[static_cast<size_t>(k)], prt_work->kit);
  }
  Close(kf);
  Close(tf);
  double read_s = seconds_since(t0);

  std::printf("annotated printout of %li titles: %.3f s, %ju bytes printed\n", static_cast<long>(kTitles), print_s,
              static_cast<uintmax_t>(fs::file_size("PRINTOUT.TXT")));
  std::printf("reading the title records and kit texts alone: %.3f s\n", read_s);
  prt_free_buffers();
  return 0;
}
