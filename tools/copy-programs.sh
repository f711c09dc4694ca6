#!/usr/bin/env bash
# Copies the system's programs from the build into a directory: every
# executable the build names as the system does (upper-case names); test and
# tool executables are left out.
#
#   tools/copy-programs.sh BIN_DIR DEST_DIR
set -euo pipefail
for prog in "$1"/*; do
  name=$(basename "$prog")
  case "$name" in
    *[!A-Z0-9_]*) continue ;;
  esac
  [ -f "$prog" ] && [ -x "$prog" ] || continue
  cp -f "$prog" "$2/$name"
done
