#!/usr/bin/env bash
# Checks that every include of the game's folders points down the layers (docs/architecture.md):
#   platform <- text <- scene <- patterns <- game; sound and shell below game; ranking beside it.
# Prints each offending file and include, and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder may include besides itself.
declare -A allowed=(
  [platform]=""
  [text]="platform"
  [scene]="text platform"
  [patterns]="scene text platform"
  [sound]="platform"
  [shell]="platform"
  [ranking]="platform"
  [game]="patterns scene text platform sound shell ranking"
)

status=0
for folder in "${!allowed[@]}"; do
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$text")
    [ "$target" = "$folder" ] && continue
    case " ${allowed[$folder]} " in *" $target "*) continue ;; esac
    # Only the game's own folders are layers; generated headers and the like are not.
    [ -n "${allowed[$target]+set}" ] || continue
    echo "$file:$line: $folder/ must not include $target/ (${text#*#include })"
    status=1
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include "[a-z_]+/' "$folder" --include='*.h' --include='*.cpp' || true)
done
# The ranking server is its own program: it uses nothing of the game, only the programs' shared
# command-line helper.
while IFS=: read -r file line text; do
  case "$text" in *'"server/'* | *'"tools/common/'*) continue ;; esac
  echo "$file:$line: server/ must include only server/ and tools/common/ (${text#*#include })"
  status=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include "[a-z_]+/' server --include='*.h' --include='*.cpp' || true)
exit $status
