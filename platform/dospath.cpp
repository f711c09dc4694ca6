// DOS file names on the host: drive map, separators, case, devices.
#include "platform/dospath.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// A DOS device name is the part before the first dot, in any directory.
PlatDevice device_of(std::string last, int* unit) {
  if (!last.empty() && last.back() == ':') last.pop_back();
  std::string base = upper(last.substr(0, last.find('.')));
  *unit = 0;
  if (base == "NUL") return PLAT_DEV_NUL;
  if (base == "CON") return PLAT_DEV_CON;
  if (base == "PRN") {
    *unit = 1;
    return PLAT_DEV_PRN;
  }
  if (base == "AUX") {
    *unit = 1;
    return PLAT_DEV_COM;
  }
  if (base.size() == 4 && base.compare(0, 3, "LPT") == 0 && base[3] >= '1' && base[3] <= '9') {
    *unit = base[3] - '0';
    return PLAT_DEV_PRN;
  }
  if (base.size() == 4 && base.compare(0, 3, "COM") == 0 && base[3] >= '1' && base[3] <= '4') {
    *unit = base[3] - '0';
    return PLAT_DEV_COM;
  }
  return PLAT_DEV_NONE;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The spelling of name that exists in dir (exact first, then any case), or
// name itself when there is none.
std::string match(const std::string& dir, const std::string& name, bool* exists) {
  struct stat st;
  const std::string d = dir.empty() ? "." : dir;
  if (lstat(join(d, name).c_str(), &st) == 0) {
    *exists = true;
    return name;
  }
  *exists = false;
  // A name with few letters has few spellings: trying each is cheaper than
  // reading a large directory (a sort creates hundreds of run files). The
  // same spelling wins as in the directory scan below: the lowest in byte
  // order of those that exist.
  constexpr int kProbeLetters = 4;
  int letters[kProbeLetters];
  int nletters = 0;
  for (size_t i = 0; i < name.size() && nletters <= kProbeLetters; i++)
    if (std::isalpha(static_cast<unsigned char>(name[i]))) {
      if (nletters < kProbeLetters) letters[nletters] = static_cast<int>(i);
      nletters++;
    }
  if (nletters <= kProbeLetters) {
    std::string best;
    for (unsigned mask = 0; mask < (1u << nletters); mask++) {
      std::string v = name;
      for (int k = 0; k < nletters; k++) {
        unsigned char c = static_cast<unsigned char>(v[static_cast<size_t>(letters[k])]);
        v[static_cast<size_t>(letters[k])] =
            static_cast<char>((mask >> k) & 1 ? std::toupper(c) : std::tolower(c));
      }
      if (v == name || (!best.empty() && best <= v)) continue;
      if (lstat(join(d, v).c_str(), &st) == 0) best = v;
    }
    if (best.empty()) return name;
    *exists = true;
    return best;
  }
  DIR* dp = opendir(d.c_str());
  if (!dp) return name;
  std::string best;
  while (struct dirent* e = readdir(dp)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0 && (best.empty() || best > e->d_name))
      best = e->d_name;
  }
  closedir(dp);
  if (best.empty()) return name;
  *exists = true;
  return best;
}

std::string strip_trailing_slashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string real(const std::string& p) {
  char buf[PATH_MAX];
  if (!realpath(p.c_str(), buf)) return std::string();
  return buf;
}

// The root of the drive that holds dir (longest mapped root that contains
// it), or "/" when no mapped drive does.
std::string drive_root_of(const std::string& dir) {
  std::string best = "/";
  for (char d = 'A'; d <= 'Z'; d++) {
    std::string root = plat_drive_root(d);
    if (root.empty()) continue;
    std::string r = real(root);
    if (r.empty() || r == "/") continue;
    if ((dir == r || dir.compare(0, r.size() + 1, r + "/") == 0) && r.size() > best.size()) best = r;
  }
  return best;
}

}  // namespace

std::string plat_drive_root(char drive) {
  char var[] = "QOB_DRIVE_X";
  var[10] = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (var[10] < 'A' || var[10] > 'Z') return std::string();
  const char* v = std::getenv(var);
  if (!v || !*v) return std::string();
  return strip_trailing_slashes(v);
}

int plat_dos_name(const char* dos_name, PlatDosName* out) {
  out->host.clear();
  out->device = PLAT_DEV_NONE;
  out->unit = 0;
  out->drive = 0;
  if (!dos_name || !*dos_name) return PLAT_NAME_INVALID;
  std::string s = dos_name;
  std::string rest = s;
  if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
    out->drive = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    rest = s.substr(2);
  }
  std::vector<std::string> comps = split(rest);
  if (!comps.empty()) {
    int unit = 0;
    PlatDevice dev = device_of(comps.back(), &unit);
    if (dev != PLAT_DEV_NONE) {
      out->device = dev;
      out->unit = unit;
      return PLAT_NAME_OK;
    }
  }
  if (rest.find(':') != std::string::npos) return PLAT_NAME_INVALID;
  const bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  bool climbs = false;
  for (const std::string& c : comps) climbs = climbs || c == "..";

  std::string root;                // host directory the name cannot leave
  std::vector<std::string> under;  // components below root, as on the host
  if (out->drive) {
    root = plat_drive_root(out->drive);
    if (root.empty()) return PLAT_NAME_NOT_READY;
  } else if (!absolute && !climbs) {
    root = "";  // the current directory, left relative
  } else {
    std::string cwd = real(".");
    if (cwd.empty()) return PLAT_NAME_INVALID;
    root = drive_root_of(cwd);
    if (!absolute) {
      std::string below = cwd.substr(root == "/" ? 1 : root.size());
      under = split(below);
    }
  }

  // Components below root that exist keep the spelling found on disk.
  std::string dir = root;
  for (const std::string& u : under) dir = join(dir, u);
  bool exists = true;
  for (const std::string& c : comps) {
    if (c == ".") continue;
    if (c == "..") {
      if (!under.empty()) under.pop_back();
      dir = root;
      for (const std::string& u : under) dir = join(dir, u);
      exists = true;
      continue;
    }
    std::string found = exists ? match(dir, c, &exists) : c;
    under.push_back(found);
    dir = join(dir, found);
  }
  out->host = dir.empty() ? "." : dir;
  return PLAT_NAME_OK;
}
