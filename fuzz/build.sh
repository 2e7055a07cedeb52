#!/usr/bin/env bash
# Builds the libFuzzer targets through CMake with clang and runs each one briefly:
#   xfile_fuzz    the .x reader, seeded from tests/fixtures/xcorpus (or $HELIXMERE_XCORPUS_DIR)
#   texture_fuzz  the texture loader, seeded from data/*.bmp and tests/fixtures/textures
#   sound_fuzz    the sound loader, seeded from the clips and song in resources/
#   fuzz/build.sh OUTDIR [SECONDS]      (SECONDS per target, default 20)
# OUTDIR is a clang build directory of the project, configured here when it is not yet; each
# target's corpus and findings go to OUTDIR/<target>/. Exit status non-zero when the build fails
# or a fuzzer finds a crash, a leak, a sanitizer report, an input that takes too long or one
# that needs too much memory.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
out="${1:?usage: fuzz/build.sh OUTDIR [SECONDS]}"
seconds="${2:-20}"
xseeds="${HELIXMERE_XCORPUS_DIR:-$root/tests/fixtures/xcorpus}"
cc="${CLANG:-clang}"
cxx="${CLANGXX:-clang++}"
command -v "$cxx" >/dev/null || { echo "fuzz/build.sh: $cxx not found" >&2; exit 1; }

# A clang tree that is already configured (./test.sh passes its clang Release tree) is used as
# it is, so the fuzz targets share its objects; otherwise a clang tree is configured here.
if [ ! -f "$out/CMakeCache.txt" ]; then
  CC="$cc" CXX="$cxx" cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DHELIXMERE_BENCH=OFF -DHELIXMERE_WERROR=ON >/dev/null
fi
cmake --build "$out" -j "$(nproc)" --target xfile_fuzz texture_fuzz sound_fuzz

# seed TARGET FILE...: copies the files that exist into the target's corpus.
seed() {
  local target=$1; shift
  mkdir -p "$out/$target/corpus" "$out/$target/artifacts"
  local f
  for f in "$@"; do [ -f "$f" ] && cp -f "$f" "$out/$target/corpus/"; done
  return 0
}
if [ -d "$xseeds" ]; then
  # Every file of the shared set is a seed, the broken ones included.
  mapfile -t xfiles < <(find "$xseeds" -maxdepth 1 -type f ! -name '*.md' ! -name '*.png' ! -name 'LICENSE*')
  seed xfile_fuzz "${xfiles[@]}" "$root"/fuzz/findings/*.x
else
  echo "fuzz/build.sh: no seed directory $xseeds; starting from an empty corpus" >&2
  seed xfile_fuzz
fi
seed texture_fuzz "$root"/data/*.bmp "$root"/tests/fixtures/textures/*.bmp "$root"/tests/fixtures/textures/*.tga
seed sound_fuzz "$root"/resources/*.wav "$root"/resources/*.mid

# run TARGET MAX_LEN
run() {
  local target=$1 max_len=$2
  echo "fuzz/build.sh: $target for ${seconds}s"
  SDL_AUDIODRIVER=dummy "$out/fuzz/$target" "$out/$target/corpus" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/$target/artifacts/" -print_final_stats=1
}
run xfile_fuzz 65536
run texture_fuzz 131072
run sound_fuzz 131072
