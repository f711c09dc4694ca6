#!/usr/bin/env bash
# Lays out a sample catalog disc, the CD-ROM the installer runs from: the
# programs and the sample catalog (with QOBVER.DAT) in the disc's root.
#
#   tools/sample-disc.sh [--newer] BUILD_DIR DISC_DIR
#
# --newer makes the next quarter's disc: catalog date 12/01/96 instead of
# 09/01/96, some titles dropped, some with a new price or binding, and new
# titles that renumber the others. DISC_DIR must be empty, missing, or an
# earlier sample disc.
set -euo pipefail

newer=0
if [ "${1:-}" = --newer ]; then
  newer=1
  shift
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 [--newer] BUILD_DIR DISC_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
bin=$build/bin
if [ ! -x "$bin/INSTALL" ] || [ ! -x "$bin/qob-catbuild" ]; then
  echo "$bin/INSTALL or $bin/qob-catbuild is missing: build first (cmake -S . -B build && cmake --build build --target qob_run)" >&2
  exit 1
fi
mkdir -p "$2"
disc=$(cd "$2" && pwd)
if [ -n "$(ls -A "$disc")" ] && [ ! -f "$disc/QOBVER.DAT" ]; then
  echo "$disc is neither empty nor a sample disc" >&2
  exit 1
fi

"$(dirname "$0")/copy-programs.sh" "$bin" "$disc"

if [ "$newer" = 1 ]; then
  "$bin/qob-catbuild" --revised --date 12/01/96 "$disc" >/dev/null
else
  "$bin/qob-catbuild" "$disc" >/dev/null
fi
echo "sample disc ready in $disc"
