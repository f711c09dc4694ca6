// Test helpers shared by the start-up and main-menu tests: whole files in
// and out, and a fresh temporary directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

inline std::string test_slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void test_spit(const std::filesystem::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

// A new empty directory under the system's temporary directory.
inline std::filesystem::path test_temp_dir(const std::string& prefix) {
  std::random_device rd;
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              (prefix + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}
