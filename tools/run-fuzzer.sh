#!/usr/bin/env bash
# run-fuzzer.sh <fuzzer> <work-dir> <seed-corpus-dir> <seconds>
# Runs one libFuzzer target briefly on a copy of its seed corpus; fails on any crash, leak or
# undefined-behaviour report.
set -eu
fuzzer=$1 work=$2 seeds=$3 seconds=$4
mkdir -p "$work/corpus" "$work/artifacts"
# Undefined behaviour fails the run as a crash does, also in code built without
# -fno-sanitize-recover.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Only the standard descriptors go to the fuzzer: an input may name /proc/self/fd/N, and what CTest
# or a shell happens to leave open there (CTest's growing test log, say) must not decide what it reads.
for fd in /proc/$$/fd/*; do
  n=${fd##*/}
  if [ "$n" -gt 2 ]; then eval "exec $n>&-" 2>/dev/null || true; fi
done
if [ -d "$seeds" ]; then cp -n "$seeds"/* "$work/corpus/" 2>/dev/null || true; fi
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus"
