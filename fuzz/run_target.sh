#!/usr/bin/env bash
# Runs one fuzz target for KLUBB_FUZZ_SECONDS seconds (30 unless set) over its
# corpus: new inputs go to WORK, a crash's input to ARTIFACTS (named after the
# target), and the run fails on any crash, leak, time-out or memory overrun.
# Usage: run_target.sh BINARY WORK ARTIFACTS DICT SEED_DIR...
set -euo pipefail
bin=$1 work=$2 artifacts=$3 dict=$4
shift 4
seconds=${KLUBB_FUZZ_SECONDS:-30}
name=$(basename "$bin")
mkdir -p "$work" "$artifacts"
seeds=()
for d in "$@"; do [ -d "$d" ] && seeds+=("$d"); done
dict_arg=()
[ -n "$dict" ] && [ -f "$dict" ] && dict_arg=("-dict=$dict")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Beyond the fuzzer's own limit, a guard against a run that never ends.
exec timeout --kill-after=30 $((seconds + seconds / 2 + 120)) "$bin" \
  -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/$name-" "${dict_arg[@]}" "$work" "${seeds[@]}"
