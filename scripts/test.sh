#!/usr/bin/env bash
# Installs what is needed and runs every check:
#  1. one clang build of everything (application, tamrixctl, simulator, tests,
#     benchmarks, fuzz targets) with AddressSanitizer and
#     UndefinedBehaviorSanitizer, warnings as errors, Debian's hardening flags
#     (which the package test checks), as a unity build so that it stays
#     quick on a small machine;
#  2. the whole CTest suite in it: a failing test or any sanitizer report
#     fails the run;
#  3. every fuzz target for its share of the fuzz time (TAMRIX_FUZZ_TOTAL,
#     150 s by default, at least TAMRIX_FUZZ_MIN seconds per target).
# TAMRIX_GCC_CHECK=1 adds a gcc build with warnings as errors and the suite
# on it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages

BUILD=${TAMRIX_BUILD_DIR:-$ROOT/build-test}
FUZZ_TOTAL=${TAMRIX_FUZZ_TOTAL:-150}
FUZZ_MIN=${TAMRIX_FUZZ_MIN:-10}
started=$SECONDS
phase() { echo "== $1 (at $((SECONDS - started)) s)"; }

# A sanitizer report ends the program with an error; leaks inside the
# system's own libraries (fontconfig, X, Qt's plugin loader) are listed in
# scripts/lsan.supp and nowhere else.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0}

phase "clang build with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors"
build_tree "$BUILD" -DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=-O1 -gline-tables-only" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=ON \
  -DTAMRIX_WERROR=ON -DTAMRIX_ASAN=ON -DTAMRIX_UBSAN=ON -DTAMRIX_FUZZ=ON -DTAMRIX_TESTS=ON \
  -DTAMRIX_HARDENING=ON
# Same dots under X as offscreen: the rendering tests of the model (their
# suites are listed here). libxkbcommon-x11 hands strndup a name that is not
# NUL-terminated, as strndup allows; the strict string check would take that
# for an overflow, so it is off for this run.
RENDER_SUITES='Captions.*:Cli.*:DateGlyphs.*:DateText.*:FontSetup.*:GlyphTable.*:Golden.*:ObjectDraw.*:Raster.*'
ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0" \
  xvfb-run -a env QT_QPA_PLATFORM=xcb "$BUILD/tests/test_model" --gtest_brief=1 --gtest_filter="$RENDER_SUITES"

phase "test suite"
(cd "$BUILD" && ctest --output-on-failure -j "$(nproc)")

if [ "${TAMRIX_GCC_CHECK:-0}" = 1 ]; then
  GCC_BUILD=${TAMRIX_GCC_BUILD_DIR:-$ROOT/build-gcc}
  phase "gcc build, warnings as errors"
  (unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
   build_tree "$GCC_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMRIX_WERROR=ON -DTAMRIX_TESTS=ON
   cd "$GCC_BUILD" && ctest --output-on-failure -j "$(nproc)")
fi

# Each fuzz target writes its own seed corpus when TAMRIX_MAKE_CORPUS names a
# folder, then runs for its share of the fuzz time.
export QT_QPA_PLATFORM=offscreen
shopt -s nullglob
fuzzers=()
for fuzzer in "$BUILD"/fuzz/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] && fuzzers+=("$fuzzer")
done
seconds=$FUZZ_MIN
if [ ${#fuzzers[@]} -gt 0 ] && [ $((FUZZ_TOTAL / ${#fuzzers[@]})) -gt "$FUZZ_MIN" ]; then
  seconds=$((FUZZ_TOTAL / ${#fuzzers[@]}))
fi
phase "${#fuzzers[@]} fuzz targets, ${seconds} s each"
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  corpus="$BUILD/corpus/$name"
  rm -rf "$corpus"; mkdir -p "$corpus"
  TAMRIX_MAKE_CORPUS="$corpus" "$fuzzer" -runs=0 >/dev/null 2>&1 || true
  echo "== $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$corpus" 2>"$BUILD/$name.log" \
    || { tail -n 60 "$BUILD/$name.log"; echo "$name found a fault"; exit 1; }
  grep -E 'stat::number_of_executed_units' "$BUILD/$name.log" || true
done
phase "all tests passed"
