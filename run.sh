#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the repository root.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh run
# The game alone: no tests, no ranking server, no developer tools. Everything it configures is
# built, so `cmake --install build --prefix DIR` works after it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DHELIXMERE_BENCH=OFF \
  -DHELIXMERE_SERVER=OFF -DHELIXMERE_TOOLS=OFF >/dev/null
cmake --build build
exec ./build/helixmere
