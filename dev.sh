#!/usr/bin/env bash
# Build helper: ./dev.sh test | run | build
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 4)

configure() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >/dev/null
}

build() {
  configure build -DQOB_REQUIRE_TESTS=ON
  cmake --build build -j "$jobs"
}

# Builds one target with a progress line instead of the compiler's output,
# which goes to a log shown only when the build fails.
quiet_build() { # dir, target, what
  local dir=$1 target=$2 what=$3 log=$1/build-run.log
  mkdir -p "$dir"
  printf '%s: configuring...' "$what"
  if ! cmake -S . -B "$dir" >"$log" 2>&1; then
    printf '\n'
    cat "$log" >&2
    exit 1
  fi
  printf '\r%s: 0%%           ' "$what"
  local line pct rc=0
  cmake --build "$dir" -j "$jobs" --target "$target" >>"$log" 2>&1 &
  local pid=$!
  # Make's lines begin "[ 42%]", Ninja's "[17/250]": show the last one.
  while kill -0 "$pid" 2>/dev/null; do
    line=$(grep -o '^\[ *[0-9]*%\]\|^\[[0-9]*/[0-9]*\]' "$log" | tail -n 1 || true)
    case $line in
      */*) line=${line//[][]/}; pct=$((${line%/*} * 100 / ${line#*/})) ;;
      *) pct=${line//[^0-9]/} ;;
    esac
    [ -n "$pct" ] && printf '\r%s: %s%%   ' "$what" "$pct"
    sleep 0.5
  done
  wait "$pid" || rc=$?
  if [ "$rc" -ne 0 ]; then
    printf '\n'
    tail -n 40 "$log" >&2
    echo "The build failed; the whole output is in $log" >&2
    exit "$rc"
  fi
  printf '\r%s: done.   \n' "$what"
}

case "${1:-}" in
  build)
    build
    ;;
  test)
    # Normal build, then the same tests under AddressSanitizer and UBSan.
    build
    (cd build && ctest --output-on-failure -j "$jobs" --timeout 300)
    if [ "${QOB_SKIP_SANITIZE:-0}" != 1 ]; then
      configure build-asan -DQOB_REQUIRE_TESTS=ON -DQOB_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
      cmake --build build-asan -j "$jobs"
      (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --output-on-failure -j "$jobs" --timeout 600)
    fi
    ;;
  run)
    # Only the programs and the catalog builder (the first build takes a
    # couple of minutes), then the sample installation and the main menu.
    quiet_build build qob_run "Building the programs"
    sample=$PWD/sample
    echo "Sample installation: $sample/C/QOB (drive C: is $sample/C, drive D: $sample/D, drive A: ${QOB_DRIVE_A:-$sample/A})"
    rc=0
    ./tools/sample-install.sh "$PWD/build" "$sample" || rc=$?
    echo "The sample installation is in $sample/C/QOB; ./dev.sh run starts its main menu again."
    exit "$rc"
    ;;
  *)
    echo "usage: $0 test | run | build" >&2
    exit 2
    ;;
esac
