#!/usr/bin/env bash
# Checks that every include points down the layers (docs/architecture.md):
#   platform <- text <- scene <- patterns <- game; sound and shell below game; ranking beside it;
#   app/, the tools and the benchmarks above the game; the ranking server (server/) uses nothing
#   of the game.
# Tests may include what the folder they test may include, that folder, and the shared test
# support. One pass over every include line: prints each offending file and include, and exits 1
# when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder may include besides itself. A folder of tests/ is keyed by the folder it
# tests (tests/platform/xfile -> tests/platform) and may include that folder's list as well.
rules='
platform        :
text            : platform
scene           : text platform
patterns        : scene text platform
sound           : platform
shell           : platform
ranking         : platform
game            : patterns scene text platform sound shell ranking
app             : game patterns scene text platform sound shell ranking tools/common
server          : tools/common
tools/common    :
tools/assetgen  : tools/common
tools/xinfo     : platform tools/common
tools/sim       : app game patterns scene text platform sound shell ranking tools/common
tools/stageplan : app game patterns scene text platform sound shell ranking tools/common
tests/support   : patterns scene text platform
tests/replay    : game patterns scene text platform sound shell ranking
bench           : game patterns scene text platform sound shell ranking server tools/common
fuzz            : platform
tests/app       : tests/tools
tests/platform  : shell tests/ranking
tests/ranking   : server shell
tests/server    : ranking tests/ranking
tests/tools     : platform tests/platform
'
folders=(platform text scene patterns sound shell ranking game app server tools tests bench fuzz)

grep -rnE '^[[:space:]]*#[[:space:]]*include "[a-z_]+/' "${folders[@]}" --include='*.h' --include='*.cpp' |
  awk -v rules="$rules" '
    BEGIN {
      n = split(rules, lines, "\n")
      for (i = 1; i <= n; ++i) {
        if (split(lines[i], kv, ":") < 2) continue
        key = kv[1]; gsub(/[[:space:]]/, "", key)
        allowed[key] = " " kv[2] " "
      }
      status = 0
    }
    # The layer a path belongs to: tools/<name>, tests/<folder>, or its first folder.
    function layer(path,   parts, count) {
      count = split(path, parts, "/")
      if ((parts[1] == "tools" || parts[1] == "tests") && count > 2) return parts[1] "/" parts[2]
      return parts[1]
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
      text = substr(rest, length(line) + 2)
      target = text; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
      if (target ~ /^support\//) target = "tests/" target   # the tests reach support/ through tests/
      from = layer(file); to = layer(target)
      if (to == from) next
      tested = ""
      if (from ~ /^tests\//) { tested = substr(from, 7); if (to == tested || to == "tests/support") next }
      if (index(allowed[from], " " to " ") || (tested != "" && index(allowed[tested], " " to " "))) next
      # Only our own folders are layers; generated headers and the like are not.
      if (!(to in allowed) && to !~ /^tests\//) next
      printf "%s:%s: %s/ must not include %s/ (%s)\n", file, line, from, to, substr(text, index(text, "\""))
      status = 1
    }
    END { exit status }'
