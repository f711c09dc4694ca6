#!/usr/bin/env bash
# Measures how well saved lists survive two stations at once, kills at
# random instants and a full disk, on the programs of a build:
#
#   bench/durability_measure.sh BUILD_DIR [ROUNDS] [TRIES]
#
# BUILD_DIR/bin holds the programs (any build of the system, also an older
# one); the checker bench/listcheck.cpp (qob-listcheck) comes from
# CHECK_BIN (default BUILD_DIR/bin). ROUNDS (default 100) rounds of two
# stations saving a new list from the search at the same moment; TRIES
# (default 200) kills per kind of save. The full-disk part needs root (a
# small tmpfs in a private mount namespace) and is skipped otherwise.
# Run by hand, not under CTest: it takes some minutes.
set -uo pipefail

build=$(cd "$1" && pwd)
rounds=${2:-100}
tries=${3:-200}
src=$(cd "$(dirname "$0")/.." && pwd)
check=${CHECK_BIN:-$build/bin}/qob-listcheck
work=$(mktemp -d /tmp/qob-measure-XXXXXX)
trap 'rm -rf "$work"' EXIT
[ -x "$check" ] || { echo "no $check" >&2; exit 1; }

search_keys='{ENTER}{END}{ENTER}"FRIENDSHIP"{ENTER}{ENTER}{F10}{ENTER}{ENTER}"5"{ENTER}{F10}"NEW"{F10}'

# install DIR: a sample installation in DIR (drive C: is DIR/C).
install() {
  QOB_SAMPLE_NO_START=1 "$src/tools/sample-install.sh" "$build" "$1" >/dev/null
}

# run ROOT CWD KEYS PROGRAM ARGS...: one headless run, in the background
# when BG=1 (the pid in $!).
run() {
  local root=$1 cwd=$2 keys=$3
  shift 3
  printf '%s\n' "$keys" >"$cwd/.keys"
  if [ "${BG:-0}" = 1 ]; then
    (cd "$cwd" && exec env QOB_DRIVE_C="$root/C" QOB_DRIVE_D="$root/D" QOB_CONSOLE=headless \
      QOB_NOW=1996-06-01T10:00:00 QOB_SCREEN=/dev/null "$root/C/QOB/FIXED/$@" <"$cwd/.keys" >/dev/null 2>&1) &
  else
    (cd "$cwd" && env QOB_DRIVE_C="$root/C" QOB_DRIVE_D="$root/D" QOB_CONSOLE=headless \
      QOB_NOW=1996-06-01T10:00:00 QOB_SCREEN=/dev/null "$root/C/QOB/FIXED/$@" <"$cwd/.keys" >/dev/null 2>&1)
  fi
}

field() { sed -n "s/.*\b$1=\([0-9]*\).*/\1/p"; }

# ---------------------------------------------------------------------------
# Two stations: one installation, a second working directory C:\QOB2 with a
# work directory of its own; files and lists directories shared.
# ---------------------------------------------------------------------------
two_stations() {
  local root=$work/stations
  install "$root"
  local a=$root/C/QOB b=$root/C/QOB2
  mkdir -p "$b/TEMP" "$root/bar"
  sed 's/^C:\\QOB\\TEMP\\ /C:\\QOB2\\TEMP\\/' "$a/QOBDEV.DAT" >"$b/QOBDEV.DAT"
  cp "$a/QOBCOLOR.DAT" "$b/QOBCOLOR.DAT"
  station() {
    local me=$1 other=$2 cwd=$3
    for ((i = 1; i <= rounds; i++)); do
      : >"$root/bar/$me.$i"
      while [ ! -e "$root/bar/$other.$i" ]; do sleep 0.001; done
      run "$root" "$cwd" "$search_keys" QOBSELC1 1 3
    done
  }
  station A B "$a" &
  local pa=$!
  station B A "$b" &
  local pb=$!
  wait $pa $pb
  local r
  r=$("$check" "$a")
  local records orphans twice
  records=$(echo "$r" | field records)
  orphans=$(echo "$r" | field orphans)
  twice=$(echo "$r" | field twice)
  echo "two stations, $rounds rounds: $((2 * rounds)) lists saved, $records in the directory," \
    "$orphans list files without a record, $twice numbers twice, torn=$(echo "$r" | field torn)"
}

# ---------------------------------------------------------------------------
# Kills at random instants
# ---------------------------------------------------------------------------
kills() {
  local root=$work/kills
  install "$root"
  local qob=$root/C/QOB
  # Three lists with hand entries, the first two marked for copying.
  local ver
  ver=$(head -c 8 "$qob/FIXED/QOBVER.DAT")
  "$check" --make "$qob" "${ver:6:2}${ver:0:2}${ver:3:2}"
  rm -rf "$root/base"
  mkdir -p "$root/base"
  cp -a "$qob/FILES" "$qob/LISTS" "$qob/TEMP" "$root/base/"
  restore() {
    rm -rf "$qob/FILES" "$qob/LISTS" "$qob/TEMP"
    cp -a "$root/base/FILES" "$root/base/LISTS" "$root/base/TEMP" "$qob/"
    rm -f "$qob"/.qobtmp-*
  }
  one_kind() {
    local what=$1 keys=$2
    shift 2
    restore
    local t0 t1
    t0=$(date +%s%N)
    run "$root" "$qob" "$keys" "$@"
    t1=$(date +%s%N)
    local span=$(((t1 - t0) / 1000))  # microseconds of a clean run
    local lost=0 header=0 totals=0 deleted=0 temps=0
    for ((k = 0; k < tries; k++)); do
      restore
      BG=1 run "$root" "$qob" "$keys" "$@"
      local pid=$!
      local delay=$((RANDOM * 32768 + RANDOM))
      delay=$((delay % (span + 1)))
      sleep "$(printf '0.%06d' "$delay")"
      kill -9 "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      run "$root" "$qob" '' QOBEDIT 4 3  # the next start
      local r
      r=$("$check" "$qob")
      [ "$(echo "$r" | field orphans)" -gt 0 ] && lost=$((lost + 1))
      [ "$(echo "$r" | field header)" -gt 0 ] && header=$((header + 1))
      [ "$(echo "$r" | field totals)" -gt 0 ] && totals=$((totals + 1))
      [ "$(echo "$r" | field deleted)" -gt 0 ] && deleted=$((deleted + 1))
      [ "$(echo "$r" | field temps)" -gt 0 ] && temps=$((temps + 1))
    done
    echo "kill during $what ($tries tries within ${span}us): list file without record $lost," \
      "record unlike its file $header, totals unlike the entries $totals, '~~~~' rows $deleted," \
      "temporary files left $temps"
  }
  one_kind "a new list from the search" "$search_keys" QOBSELC1 1 3
  one_kind "a merge" '{F6}"Y"{ENTER}{ENTER}{F10}"MERGED"{F10}' QOBEDIT 4 3
  one_kind "an edit save" '{ENTER}"7"{ENTER}"7"{ENTER}"7"{ENTER}"9"{ENTER}{F10}{F10}' QOBEDIBC 4 AUTO 3 1
  one_kind "a delete" '{HOME}{F3}"Y"{ENTER}' QOBEDIT 4 3
}

# ---------------------------------------------------------------------------
# A full disk: lists, files and work directories on a small tmpfs, filled
# up to leave 0 to 32 KB free.
# ---------------------------------------------------------------------------
full_disk() {
  local root=$work/full
  install "$root"
  local qob=$root/C/QOB
  run "$root" "$qob" "$search_keys" QOBSELC1 1 3
  mkdir -p "$root/base" "$root/small"
  cp -a "$qob/FILES" "$qob/LISTS" "$qob/TEMP" "$root/base/"
  mount -t tmpfs -o size=1m tmpfs "$root/small" || { echo "full disk: no tmpfs (skipped)"; return; }
  rm -rf "$qob/FILES" "$qob/LISTS" "$qob/TEMP"
  for d in FILES LISTS TEMP; do ln -s "$root/small/$d" "$qob/$d"; done
  local failed=0 temps=0 empty=0 orphans=0 damaged=0 n=0
  for ((free = 0; free <= 32768; free += 1024)); do
    rm -rf "${root:?}/small/"*
    cp -a "$root/base/FILES" "$root/base/LISTS" "$root/base/TEMP" "$root/small/"
    local avail
    avail=$(df -B1 --output=avail "$root/small" | tail -1)
    [ "$avail" -gt "$free" ] && head -c $((avail - free)) /dev/zero >"$root/small/filler" 2>/dev/null
    run "$root" "$qob" "$search_keys" QOBSELC1 1 3
    n=$((n + 1))
    local r
    r=$("$check" "$qob")
    [ "$(echo "$r" | field records)" -lt 2 ] && failed=$((failed + 1))
    [ "$(echo "$r" | field temps)" -gt 0 ] && temps=$((temps + 1))
    [ "$(echo "$r" | field empty)" -gt 0 ] && empty=$((empty + 1))
    [ "$(echo "$r" | field orphans)" -gt 0 ] && orphans=$((orphans + 1))
    local f
    for f in "$root/base/LISTS/"*; do
      if ! cmp -s "$f" "$root/small/LISTS/$(basename "$f")"; then
        damaged=$((damaged + 1))
        break
      fi
    done
  done
  echo "full disk, 0 to 32 KB free in $n steps: save failed $failed, temporary files left $temps," \
    "0-byte list files $empty, list files without record $orphans, existing list damaged $damaged"
  umount "$root/small"
}

case "${MEASURE_PART:-all}" in
  stations) two_stations ;;
  kills) kills ;;
  full) full_disk ;;
  all)
    two_stations
    kills
    if [ "$(id -u)" = 0 ]; then
      export -f install run field full_disk
      MEASURE_PART=full unshare -m "$0" "$@" || echo "full disk: no private mount namespace (skipped)"
    else
      echo "full disk: needs root for a small tmpfs (skipped)"
    fi
    ;;
esac
