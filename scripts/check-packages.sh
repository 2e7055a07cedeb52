#!/usr/bin/env bash
# Checks what distributions build from this tree, in WORKDIR (emptied first):
#  1. the Debian packages, built with dpkg-buildpackage from a clean copy of the tree (tracked
#     and new files, no build folders), checked by lintian (no error, no warning);
#  2. as root only: the packages installed with dpkg -i, the ranking server's installed unit
#     checked by systemd-analyze, the installed game started offscreen to its title picture,
#     and the autopkgtest (debian/tests) run against the installed packages; the packages are
#     removed again afterwards unless they were installed before;
#  3. a game-only build (-DHELIXMERE_SERVER=OFF -DHELIXMERE_TOOLS=OFF -DBUILD_TESTING=OFF): it
#     looks for none of the server's or the generator's libraries, links none of them, and
#     installs with cmake --install.
#   scripts/check-packages.sh WORKDIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:?usage: scripts/check-packages.sh WORKDIR}
jobs=${HELIXMERE_PACKAGE_JOBS:-$(nproc)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
[ "$work" != "$root" ] || { echo "check-packages.sh: WORKDIR must not be the source tree" >&2; exit 2; }
rm -rf "${work:?}"/*
src="$work/src/helixmere"
mkdir -p "$src"

fail() { echo "check-packages.sh: $*" >&2; exit 1; }

# A clean copy: the files git knows or would add, as they are in the working tree.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$src"
else
  tar -C "$root" --exclude='./build*' --exclude='./.cache' -cf - . | tar -xf - -C "$src"
fi

version=$(sed -n 's/^project(Helixmere VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
changelog_version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[ "$version" = "$changelog_version" ] ||
  fail "debian/changelog says $changelog_version, CMakeLists.txt says $version: one version everywhere"

echo "== Debian packages (dpkg-buildpackage, log in $work/dpkg-buildpackage.log)"
launchers=()
if command -v ccache >/dev/null; then
  launchers=(CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if ! (cd "$src" && env "${launchers[@]}" DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
      dpkg-buildpackage -us -uc -b) >"$work/dpkg-buildpackage.log" 2>&1; then
  tail -n 60 "$work/dpkg-buildpackage.log" >&2
  fail "dpkg-buildpackage failed"
fi
changes=$(ls "$work"/src/helixmere_*.changes)
# The packages to install: the debug symbols stay out.
mapfile -t debs < <(ls "$work"/src/*.deb | grep -v -- '-dbgsym_')
printf '  %s\n' "${debs[@]##*/}"

# Each package holds its share where Debian puts it: the game in /usr/games, its data under
# /usr/share/games, the desktop files under /usr/share, the unit in /lib/systemd/system.
expect_in() {  # package file...
  local deb=("$work"/src/"$1"_*.deb) listing
  listing=$(dpkg-deb -c "${deb[0]}" | awk '{print substr($6, 2)}')
  shift
  for f in "$@"; do
    grep -qx -- "$f" <<<"$listing" || fail "${deb[0]##*/} lacks $f"
  done
}
app=io.github.helixmere.Helixmere
expect_in helixmere /usr/games/helixmere /usr/share/man/man6/helixmere.6.gz \
  /usr/share/applications/$app.desktop /usr/share/metainfo/$app.metainfo.xml \
  /usr/share/icons/hicolor/256x256/apps/$app.png /usr/share/doc/helixmere/README.md
expect_in helixmere-data /usr/share/games/helixmere/data/Helixmere.vsh /usr/share/games/helixmere/data/mm.x
expect_in helixmere-ranking-server /usr/bin/helixmere-ranking /usr/share/man/man1/helixmere-ranking.1.gz \
  /lib/systemd/system/helixmere-ranking.service /etc/default/helixmere-ranking
expect_in helixmere-tools /usr/bin/helixmere-sim /usr/bin/helixmere-xinfo /usr/bin/helixmere-stageplan \
  /usr/bin/helixmere-assetgen /usr/share/man/man1/helixmere-sim.1.gz /usr/share/man/man1/helixmere-xinfo.1.gz \
  /usr/share/man/man1/helixmere-stageplan.1.gz /usr/share/man/man1/helixmere-assetgen.1.gz

echo "== lintian"
lintian --fail-on error,warning --show-overrides "$changes" | tee "$work/lintian.log" ||
  fail "lintian reports an error or a warning (see above)"

if [ "$(id -u)" -ne 0 ]; then
  echo "== installed packages: skipped (dpkg -i needs root; run as root on a throw-away machine)"
else
  echo "== installed packages (dpkg -i)"
  names=(helixmere helixmere-data helixmere-ranking-server helixmere-tools)
  installed_before=()
  for p in "${names[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' && installed_before+=("$p")
  done
  remove_packages() {
    if [ ${#installed_before[@]} -eq 0 ]; then dpkg --purge "${names[@]}" >/dev/null 2>&1 || true; fi
  }
  trap remove_packages EXIT
  # No service starts while installing (the machine may already serve on its port).
  printf '#!/bin/sh\nexit 101\n' > "$work/policy-rc.d"
  chmod +x "$work/policy-rc.d"
  policy_set=0
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    cp "$work/policy-rc.d" /usr/sbin/policy-rc.d
    policy_set=1
  fi
  status=0
  dpkg -i "${debs[@]}" >"$work/dpkg-i.log" 2>&1 || status=$?
  [ "$policy_set" -eq 0 ] || rm -f /usr/sbin/policy-rc.d
  [ "$status" -eq 0 ] || { cat "$work/dpkg-i.log" >&2; fail "dpkg -i failed"; }

  unit=/lib/systemd/system/helixmere-ranking.service
  [ -f "$unit" ] || fail "$unit is not installed"
  [ -f /etc/default/helixmere-ranking ] || fail "/etc/default/helixmere-ranking is not installed"
  if command -v systemd-analyze >/dev/null; then
    echo "== systemd-analyze verify and security of the installed unit"
    out=$(systemd-analyze verify "$unit" 2>&1) || { echo "$out" >&2; fail "systemd-analyze verify failed"; }
    [ -z "$out" ] || { echo "$out" >&2; fail "systemd-analyze verify warns"; }
    systemd-analyze security --offline=yes --threshold=20 "$unit" >"$work/security.log" 2>&1 ||
      { cat "$work/security.log" >&2; fail "the unit's exposure is above 2.0"; }
    grep 'Overall exposure level' "$work/security.log"
  else
    echo "== systemd-analyze: skipped (systemd's tools are not installed)"
  fi

  echo "== the installed game, offscreen, to its title picture"
  title="$work/title"
  mkdir -p "$title"
  (cd / && exec env -u DISPLAY -u WAYLAND_DISPLAY -u HELIXMERE_MEDIA_DIR SDL_VIDEODRIVER=offscreen \
    SDL_AUDIODRIVER=dummy HELIXMERE_MESSAGE_LOG="$title/boxes.log" /usr/games/helixmere) \
    >"$title/out" 2>&1 &
  game=$!
  sleep 5
  kill -0 "$game" 2>/dev/null || { cat "$title/out" "$title/boxes.log" >&2 2>/dev/null; fail "the installed game ended by itself"; }
  kill -TERM "$game"
  status=0
  wait "$game" || status=$?
  [ ! -s "$title/boxes.log" ] || { cat "$title/boxes.log" >&2; fail "the installed game showed a message box"; }
  [ "$status" -eq 0 ] || { cat "$title/out" >&2; fail "the installed game ended with status $status on SIGTERM"; }

  echo "== autopkgtest (debian/tests) against the installed packages"
  for test in $(sed -n 's/^Tests: *//p' "$src/debian/tests/control"); do
    tmp="$work/autopkgtest/$test"
    mkdir -p "$tmp"
    (cd "$src" && AUTOPKGTEST_TMP="$tmp" "debian/tests/$test") || fail "autopkgtest $test failed"
    echo "  $test: pass"
  done
fi

echo "== game-only build"
game_only="$work/game-only"
# Unoptimised (build type None: no flags): what this build proves is what it looks for, links and
# installs; the packages above are the optimised build of the same sources.
env "${launchers[@]}" cmake -S "$src" -B "$game_only" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DHELIXMERE_SERVER=OFF -DHELIXMERE_TOOLS=OFF -DBUILD_TESTING=OFF >/dev/null
if grep -E '^(MICROHTTPD|LIBPQ|SMF|SNDFILE|SQLite3)_[A-Z_]*(:[A-Z]+)?=' "$game_only/CMakeCache.txt"; then
  fail "the game-only configure looked for the server's or the generator's libraries"
fi
cmake --build "$game_only" -j "$jobs" >"$work/game-only-build.log" 2>&1 ||
  { tail -n 40 "$work/game-only-build.log" >&2; fail "the game-only build failed"; }
cmake --install "$game_only" --prefix "$work/game-only-prefix" >/dev/null
programs=$(ls "$work/game-only-prefix/bin")
[ "$programs" = "helixmere" ] || fail "the game-only installation holds the programs: $programs"
if readelf -d "$work/game-only-prefix/bin/helixmere" | grep NEEDED | grep -E 'libpq|libmicrohttpd|libsqlite3|libsmf|libsndfile'; then
  fail "the game links a library of the server or the generator"
fi
echo "== packages checked"
