// Filesort against GNU sort on 1,000,000 list entries of 32 bytes, sorted by
// title number (unsigned, bytes 0-3) and then the six characters at 20, as
// the list editor sorts a list in place under its 4096-byte header. GNU sort
// gets the same records as fixed-width text lines with the same keys (the
// number as ten digits, then the six characters) and runs on one thread.
// Both results are checked against each other; the times and their ratio
// are printed.
//
// Usage: qob-bench-filesort [scratch directory, default /tmp]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lib/files/filesort.h"

namespace {

constexpr int kCount = 1000000;
constexpr int kRec = 32;
constexpr int kHeader = 4096;

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The text line of a record: what GNU sort sees.
std::string line_of(const uint8_t* r) {
  const uint32_t title = r[0] | r[1] << 8 | r[2] << 16 | static_cast<uint32_t>(r[3]) << 24;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%010u%.6s%.16s", title, reinterpret_cast<const char*>(r + 20),
                reinterpret_cast<const char*>(r + 4));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path base = argc > 1 ? argv[1] : "/tmp";
  const std::filesystem::path dir = base / ("qob-bench-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const std::string list = (dir / "LIST.LST").string();
  const std::string text = (dir / "list.txt").string();
  const std::string sorted = (dir / "sorted.txt").string();

  // Title numbers with repeats, and letters, so that both keys matter.
  std::mt19937 rng(2026);
  std::vector<uint8_t> data(static_cast<size_t>(kHeader) + static_cast<size_t>(kCount) * kRec);
  for (int i = 0; i < kHeader; ++i) data[i] = static_cast<uint8_t>(i);
  std::string lines;
  lines.reserve(static_cast<size_t>(kCount) * 33);
  for (int i = 0; i < kCount; ++i) {
    uint8_t* r = data.data() + kHeader + static_cast<size_t>(i) * kRec;
    const uint32_t title = rng() % 400000;
    for (int b = 0; b < 4; ++b) r[b] = static_cast<uint8_t>(title >> (8 * b));
    for (int b = 4; b < kRec; ++b) r[b] = static_cast<uint8_t>('A' + rng() % 26);
    lines += line_of(r) + "\n";
  }
  std::ofstream(list, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                              static_cast<std::streamsize>(data.size()));
  std::ofstream(text, std::ios::binary).write(lines.data(), static_cast<std::streamsize>(lines.size()));

  const std::string params = list + ",," + dir.string() + "/,32,4096";
  auto t0 = std::chrono::steady_clock::now();
  const int32_t n = Filesort(params.c_str(), "0,4,UI,20,6,CSS");
  const double ours = seconds_since(t0);

  const std::string cmd = "LC_ALL=C sort -s --parallel=1 -k1.1,1.10 -k1.11,1.16 -T " +
                          dir.string() + " -o " + sorted + " " + text;
  t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const double gnu = seconds_since(t0);

  // Both orders must agree record for record.
  std::ifstream sorted_in(sorted);
  std::ifstream list_in(list, std::ios::binary);
  list_in.seekg(kHeader);
  std::string want;
  uint8_t rec[kRec];
  long same = 0;
  while (std::getline(sorted_in, want) && list_in.read(reinterpret_cast<char*>(rec), kRec))
    same += line_of(rec) == want;
  std::filesystem::remove_all(dir);

  std::printf("records             %d\n", kCount);
  std::printf("Filesort            %.3f s (%d entries)\n", ours, n);
  std::printf("GNU sort            %.3f s (exit %d)\n", gnu, rc);
  std::printf("GNU sort / Filesort %.2f\n", gnu / ours);
  std::printf("orders agree        %s\n", same == kCount && n == kCount ? "yes" : "NO");
  return same == kCount && n == kCount && rc == 0 ? 0 : 1;
}
