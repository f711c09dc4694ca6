// Text helpers of the sample catalog builder's readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace catbuild {

// Stops the build with a message (exit code 2).
[[noreturn]] inline void fail(const std::string& msg) {
  std::fprintf(stderr, "qob-catbuild: %s\n", msg.c_str());
  std::exit(2);
}

inline std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

inline std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The parts of s between separators, trimmed, empty ones left out.
inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) {
    part = trim(part);
    if (!part.empty()) out.push_back(part);
  }
  return out;
}

// The generators' random numbers: the same seed, the same catalog.
struct Lcg {
  uint64_t s;
  uint32_t next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(s >> 33);
  }
  template <class T, size_t N>
  const T& pick(const T (&a)[N]) { return a[next() % N]; }
};

}  // namespace catbuild
