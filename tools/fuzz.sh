#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for
# SECONDS seconds (default 60) on a copy of its seed corpus under build/fuzz,
# so that the inputs it finds do not land in the repository. A crash leaves
# its input as build/fuzz/<target>-crash-* (or -timeout-*, -oom-*) and ends
# the script with status 1; run the target on that file to see it again:
#   build/fuzz/fuzz/fuzz-protocol build/fuzz/protocol-crash-...
# Usage: tools/fuzz.sh [SECONDS] [TARGET...]   (targets: protocol position config book bookbuild learning analyse)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(protocol position config book bookbuild learning analyse)

CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Release -DBRENNIK_FUZZ=ON -DBRENNIK_TESTS=OFF >/dev/null
cmake --build build/fuzz -j2 --target fuzzers

# Absolute paths: the targets work in a temporary directory of their own.
out=$(pwd)/build/fuzz
status=0
for t in "${targets[@]}"; do
  work=$out/corpus/$t
  mkdir -p "$work"
  cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  dict=()
  words=$t
  [ "$t" = analyse ] && words=bookbuild  # the same PGN words
  [ -f fuzz/"$words".dict ] && dict=(-dict="$(pwd)/fuzz/$words.dict")
  # A UCI position line of a long game runs past the engine's input buffer.
  maxlen=4096
  [ "$t" = protocol ] && maxlen=16384
  echo "== fuzz-$t for ${seconds}s"
  # One input takes milliseconds; the generous timeout allows for a busy machine.
  if ! "$out"/fuzz/fuzz-"$t" "$work" -max_total_time="$seconds" -timeout=30 -max_len="$maxlen" \
      -artifact_prefix="$out/$t-" -print_final_stats=1 "${dict[@]}" 2>"$out/$t.log"; then
    status=1
    grep -v '^INFO\|^#' "$out/$t.log" | tail -60
  else
    grep -E '^Done|^stat::(average_exec_per_sec|slowest_unit_time_sec)' "$out/$t.log" || tail -3 "$out/$t.log"
  fi
done
exit $status
