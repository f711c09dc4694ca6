// DOS file names on the host: drive map, separators, case, devices.
//
// QOB_DRIVE_C=/some/dir (one variable a letter) maps drive C: onto a host
// directory. '\' and '/' both separate components; each component is matched
// case-insensitively against what exists, and a component that does not
// exist keeps the spelling as written (so new files are created that way).
// ".." never climbs above the drive's root. A name without a drive is
// relative to the process's current directory.
#pragma once

#include <string>

enum PlatDevice {
  PLAT_DEV_NONE = 0,  // an ordinary file
  PLAT_DEV_NUL,       // NUL
  PLAT_DEV_PRN,       // PRN, LPT1..LPT9 (unit 1..9; PRN is unit 1)
  PLAT_DEV_COM,       // AUX, COM1..COM4 (unit 1..4; AUX is unit 1)
  PLAT_DEV_CON,       // CON
};

struct PlatDosName {
  std::string host;   // host path of the file (empty for a device)
  PlatDevice device;  // a DOS device name in any directory, any extension
  int unit;           // printer or port number of a device
  char drive;         // upper-case drive letter, or 0 when none was given
};

// Result codes of plat_dos_name.
constexpr int PLAT_NAME_OK = 0;
constexpr int PLAT_NAME_NOT_READY = 1;  // the drive letter is not mapped
constexpr int PLAT_NAME_INVALID = 2;    // empty or malformed name

int plat_dos_name(const char* dos_name, PlatDosName* out);

// The host directory a drive letter is mapped to, or empty when unmapped.
std::string plat_drive_root(char drive);
