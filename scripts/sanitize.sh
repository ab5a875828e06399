#!/usr/bin/env bash
# Builds the program and its tests with clang under AddressSanitizer and UndefinedBehavior-
# Sanitizer into build-asan/ and runs every test with CTest; leaks are reported too.
# Usage: [JOBS=N] scripts/sanitize.sh [CTEST ARGUMENT ...]   (e.g. -R Wallpaper, or -E NAME);
# JOBS builds and tests N at a time (all cores unless set).
# Leak reports of libraries that are not ours are suppressed by scripts/lsan.supp, where each
# entry says why. Any report fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh clang libclang-rt-14-dev llvm

B=build-asan
FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# -O1: the tests run at a useful speed and the build takes less time than at -O2.
cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DFILORA_BUILD_BENCH=OFF -DFILORA_WERROR=OFF >/dev/null

# The build runs instrumented tools of its own (filora-mkconfig writes the configuration
# database): their leaks are looked for in the tests, not here.
ASAN_OPTIONS=detect_leaks=0 nice -n 10 ninja -C "$B" -j"${JOBS:-$(nproc)}"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd "$B"
nice -n 10 ctest -j"${JOBS:-$(nproc)}" --timeout 600 --output-on-failure "$@"
