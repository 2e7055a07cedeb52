#!/usr/bin/env bash
# Checks that the C++ files a change touches follow .clang-format: the files changed since BASE
# (default: where this branch left origin/main, or the previous commit) and the uncommitted ones.
# Prints each file that needs formatting and exits 1 when there is one.
#   scripts/check-format.sh [BASE]        clang-format -i FILE... formats them
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format.sh: clang-format is not installed" >&2; exit 1; }
git rev-parse --git-dir >/dev/null 2>&1 || { echo "check-format.sh: not a git checkout; nothing to check"; exit 0; }

base=${1:-}
if [ -z "$base" ]; then
  base=$(git merge-base HEAD origin/main 2>/dev/null || true)
  [ -n "$base" ] && [ "$base" != "$(git rev-parse HEAD)" ] || base=$(git rev-parse --verify -q HEAD~1 || true)
fi
mapfile -t files < <({ [ -n "$base" ] && git diff --name-only --diff-filter=d "$base" HEAD; git diff --name-only --diff-filter=d HEAD; } |
  grep -E '\.(cpp|h)$' | grep -v '^tests/fixtures/' | sort -u)
status=0
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "check-format.sh: $f is not formatted (clang-format -i $f)"
    status=1
  fi
done
[ $status -eq 0 ] && echo "check-format.sh: ${#files[@]} changed C++ files, all formatted"
exit $status
