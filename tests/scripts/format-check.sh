#!/usr/bin/env bash
# scripts/format --check in a scratch repository (a main branch, a change on a branch, a new file
# git does not know): it must report badly formatted touched lines and pass well formatted ones,
# and leave every file under .git as it was (no temporary index, no objects, no index refresh).
# Exits 77 (skipped) without clang-format.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
command -v git-clang-format >/dev/null && command -v clang-format-diff-14 >/dev/null || exit 77

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
repo="$scratch/repo"
mkdir -p "$repo/scripts"
cp "$root/scripts/format" "$repo/scripts/"
cp "$root/.clang-format" "$repo/"
cd "$repo"
git init -q -b main
git -c user.name=t -c user.email=t@t commit -q --allow-empty -m base
printf 'int kept(int a) { return a; }\n' >kept.cpp
git add kept.cpp scripts .clang-format
git -c user.name=t -c user.email=t@t commit -q -m files
git checkout -q -b change

# Everything under .git: path, size, modification time, content hash.
snapshot() { find .git -printf '%p %s %T@\n' | sort; find .git -type f -exec md5sum {} + | sort; }

expect_check() {  # expected status, what
  local before after status=0
  before="$(snapshot)"
  scripts/format --check >"$scratch/out" 2>&1 || status=$?
  after="$(snapshot)"
  if [ "$status" -ne "$1" ]; then
    echo "FAIL ($2): scripts/format --check answered $status, expected $1"; cat "$scratch/out"; exit 1
  fi
  if [ "$before" != "$after" ]; then
    echo "FAIL ($2): .git changed:"; diff <(echo "$before") <(echo "$after") || true; exit 1
  fi
}

expect_check 0 "no change"
printf 'int kept(int a) { return a; }\nint   added( int b );\n' >kept.cpp
expect_check 1 "a badly formatted line, unstaged"
grep -q '^+int added(int b);' "$scratch/out" || { echo "FAIL: the formatted line is not shown"; cat "$scratch/out"; exit 1; }
git add kept.cpp
expect_check 1 "the same line, staged"
printf 'int kept(int a) { return a; }\nint added(int b);\n' >kept.cpp
printf 'int  fresh ( ) ;\n' >fresh.h
expect_check 1 "a new file git does not know"
printf 'int fresh();\n' >fresh.h
expect_check 0 "all formatted"
echo "PASS"
