#!/usr/bin/env bash
# Builds the fuzz programs (tests/fuzz) with the address and undefined-
# behaviour sanitizers into build-fuzz/ (or $ARBOLITE_FUZZ_BUILD_DIR) and
# runs each for the seconds given, $ARBOLITE_FUZZ_PARALLEL of them at a time
# (default 1). A finding or a sanitizer report fails the run; each program's
# output is kept in the build folder as fuzz-logs/NAME.log.
# Usage: scripts/fuzz.sh [SECONDS] [PROGRAM...]   (default: 120 s, all)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ARBOLITE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${ARBOLITE_JOBS:-$(nproc)}"
parallel="${ARBOLITE_FUZZ_PARALLEL:-1}"
seconds="${1:-120}"
shift || true
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  programs=(fuzz_update_reply fuzz_x509 fuzz_password_values fuzz_base64_files fuzz_ldif_writer
            fuzz_report_writers fuzz_plugin_answers fuzz_dn fuzz_url fuzz_schema)
fi
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" ${ARBOLITE_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$jobs" --target "${programs[@]}"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:print_stacktrace=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
logs="$build/fuzz-logs"
mkdir -p "$logs"
failed=()
run() {
  local program="$1"
  if "$build/bin/$program" --seconds "$seconds" >"$logs/$program.log" 2>&1; then
    tail -n 1 "$logs/$program.log"
  else
    echo "$program: FAILED (exit $?), see $logs/$program.log"
    return 1
  fi
}
pids=()
names=()
for program in "${programs[@]}"; do
  run "$program" &
  pids+=($!)
  names+=("$program")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || failed+=("${names[0]}")
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("${names[$i]}")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all ${#programs[@]} fuzz programs ran ${seconds} s without a finding"
