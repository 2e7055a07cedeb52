#!/usr/bin/env bash
# Builds the .x reader's libFuzzer target with clang and runs a short smoke pass.
#   fuzz/build.sh OUTDIR [SECONDS]
# The corpus is seeded from the third-party .x files in tests/fixtures/xcorpus
# (or $HELIXMERE_XCORPUS_DIR). Exit status non-zero when the build fails or the
# fuzzer finds a crash, a leak or a sanitizer report.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
out="${1:?usage: fuzz/build.sh OUTDIR [SECONDS]}"
seconds="${2:-20}"
seeds="${HELIXMERE_XCORPUS_DIR:-$root/tests/fixtures/xcorpus}"
cxx="${CLANGXX:-clang++}"
command -v "$cxx" >/dev/null || { echo "fuzz/build.sh: $cxx not found" >&2; exit 1; }

mkdir -p "$out/corpus" "$out/artifacts"
"$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -I"$root" \
  "$here/xfile_fuzz.cpp" "$root"/platform/xfile/*.cpp -lz -o "$out/xfile_fuzz"

if [ -d "$seeds" ]; then
  # Every file of the shared set is a seed, the broken ones included.
  find "$seeds" -maxdepth 1 -type f ! -name '*.md' ! -name '*.png' ! -name 'LICENSE*' -exec cp -f {} "$out/corpus/" \;
else
  echo "fuzz/build.sh: no seed directory $seeds; starting from an empty corpus" >&2
fi
"$out/xfile_fuzz" "$out/corpus" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/artifacts/" -print_final_stats=1
