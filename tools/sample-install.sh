#!/usr/bin/env bash
# Lays out a sample installation and starts the main menu on it.
#
#   tools/sample-install.sh BUILD_DIR SAMPLE_DIR
#
# SAMPLE_DIR/C is drive C: with the installation directory C:\QOB\ and its
# FIXED, FILES, LISTS and TEMP subdirectories; SAMPLE_DIR/D is drive D:, the
# catalog disc. Every group of catalog files and the programs are read from
# C:\QOB\FIXED\ (storage letters HHHHHH). Lists, the list directory and the
# configuration survive a second run; the programs and the catalog are
# refreshed. With QOB_SAMPLE_NO_START=1 the menu is not started.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SAMPLE_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
sample=$(cd "$2" && pwd)
bin=$build/bin

if [ ! -x "$bin/QOBMENU" ]; then
  echo "$bin/QOBMENU is missing: build first (./dev.sh build)" >&2
  exit 1
fi

qob=$sample/C/QOB
mkdir -p "$qob/FIXED" "$qob/FILES" "$qob/LISTS" "$qob/TEMP" "$sample/D"

# The programs: every executable the build names as the system does
# (upper-case names), into the program directory.
"$(dirname "$0")/copy-programs.sh" "$bin" "$qob/FIXED"

# The catalog: written onto the disc, then copied to the hard disk.
CATALOG_BUILDER=$bin/qob-catbuild
if [ -x "$CATALOG_BUILDER" ]; then
  "$CATALOG_BUILDER" "$sample/D"
  find "$sample/D" -maxdepth 1 -type f -exec cp -f {} "$qob/FIXED/" \;
else
  echo "note: no sample catalog builder ($CATALOG_BUILDER); the catalog is not installed" >&2
fi

# One line of QOBDEV.DAT: the value, blanks up to column 40, the label, CR LF.
devline() { printf '%-39s %s\r\n' "$1" "$2"; }

if [ ! -f "$qob/QOBDEV.DAT" ]; then
  {
    devline '6.1 ' 'Program and file version'
    devline '21' 'Parameters in this file'
    devline 'HHHHHH' 'Data on CD-ROM or hard drive'
    devline 'D:\' 'Drive/subdirectory for CD-ROM'
    devline 'C:\QOB\FIXED\' 'Drive/subdirectory for fixed data'
    devline 'C:\QOB\FILES\' 'Drive/subdirectory for files'
    devline 'C:\QOB\LISTS\' 'Drive/subdirectory for lists'
    devline 'C:\QOB\TEMP\' 'Drive/subdirectory for temp files'
    devline 'A:\' 'Diskette drive'
    devline 'LPT1' 'Printer device name'
    devline '60' 'Printed lines per page'
    devline '' 'Printer initialization string'
    devline '' 'Printer exit string'
    devline '2' 'Modem port number'
    devline '' 'Modem baud rate'
    devline 'AT&FE1Q0V1' 'Modem initialization string'
    devline 'ATH0Z' 'Modem reset string'
    devline '1-800-555-0100' 'Modem telephone number'
    devline '1024' 'Modem file transfer block size'
    devline '' 'Currency name if not U.S. dollar'
    devline '' 'Currency units per U.S. dollar'
    printf '\032'
  } >"$qob/QOBDEV.DAT"
fi

# QOBCOLOR.DAT: palette 2 selected, the four built-in palettes, four custom
# palettes not yet created.
block() { # kind, 17 attributes
  local kind=$1; shift
  printf '\\000\\%03o' "$kind"
  for a in "$@"; do printf '\\%03o' "$a"; done
  for _ in $(seq 13); do printf '\\000'; done
}
colors() {
  printf '\\002'; for _ in $(seq 31); do printf '\\000'; done
  block 1 7 9 15 112 7 7 112 143 7 112 7 112 1 7 1 7 1
  block 2 63 62 62 112 30 26 112 238 110 112 10 47 110 78 78 110 110
  block 3 7 39 7 39 7 7 39 135 7 39 7 112 39 7 7 39 39
  block 4 7 112 7 112 7 7 112 135 7 112 7 112 112 7 7 112 112
  for _ in 1 2 3 4; do block 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0; done
}
if [ ! -f "$qob/QOBCOLOR.DAT" ]; then
  # shellcheck disable=SC2059 # the format is the file's bytes as escapes
  printf "$(colors)" >"$qob/QOBCOLOR.DAT"
fi

export QOB_DRIVE_C=$sample/C
export QOB_DRIVE_D=$sample/D
# Drive A: (the diskette of QOBEXIMP): a directory of the sample unless
# QOB_DRIVE_A names another one (a mounted USB stick).
if [ -z "${QOB_DRIVE_A:-}" ]; then
  mkdir -p "$sample/A"
  export QOB_DRIVE_A=$sample/A
fi

if [ "${QOB_SAMPLE_NO_START:-0}" = 1 ]; then
  echo "sample installation ready in $qob"
  exit 0
fi
cd "$qob"
exec "$qob/FIXED/QOBMENU"
