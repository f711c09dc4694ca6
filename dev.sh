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
  configure build
  cmake --build build -j "$jobs"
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
      configure build-asan -DQOB_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
      cmake --build build-asan -j "$jobs"
      (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --output-on-failure -j "$jobs" --timeout 600)
    fi
    ;;
  run)
    build
    exec ./tools/sample-install.sh "$PWD/build" "$PWD/sample"
    ;;
  *)
    echo "usage: $0 test | run | build" >&2
    exit 2
    ;;
esac
