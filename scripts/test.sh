#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors and runs
# every test: the unit and integration tests (CTest) and the fuzz targets.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages

BUILD=${TAMRIX_BUILD_DIR:-$ROOT/build-test}
FUZZ_BUILD=${TAMRIX_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
FUZZ_SECONDS=${TAMRIX_FUZZ_SECONDS:-60}

build_tree "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMRIX_WERROR=ON

# Fuzz targets: clang, libFuzzer and AddressSanitizer.
build_target "$FUZZ_BUILD" fuzzers -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAMRIX_FUZZ=ON -DTAMRIX_ASAN=ON -DTAMRIX_TESTS=OFF -DTAMRIX_BENCH=OFF

(cd "$BUILD" && ctest --output-on-failure -j "$(nproc)")
xvfb-run -a env QT_QPA_PLATFORM=xcb "$BUILD/tests/test_render" --gtest_brief=1  # same dots under X as offscreen

# Each fuzz target runs for FUZZ_SECONDS on a seed corpus that its
# own start-up writes when TAMRIX_MAKE_CORPUS names a folder.
export QT_QPA_PLATFORM=offscreen
shopt -s nullglob
for fuzzer in "$FUZZ_BUILD"/fuzz/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus="$FUZZ_BUILD/corpus/$name"
  rm -rf "$corpus"; mkdir -p "$corpus"
  TAMRIX_MAKE_CORPUS="$corpus" "$fuzzer" -runs=0 >/dev/null 2>&1 || true
  echo "== $name for ${FUZZ_SECONDS}s"
  "$fuzzer" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 "$corpus" 2>"$FUZZ_BUILD/$name.log" \
    || { tail -n 60 "$FUZZ_BUILD/$name.log"; echo "$name found a fault"; exit 1; }
  grep -E 'stat::number_of_executed_units' "$FUZZ_BUILD/$name.log" || true
done
echo "all tests passed"
