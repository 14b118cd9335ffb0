#!/usr/bin/env bash
# Runs clang-tidy (the tree's .clang-tidy files) over the project's own C++ sources and fails on any
# warning. Usable on a subset:
#   scripts/check-tidy.sh [-p BUILD_DIR] [FILE...]
# BUILD_DIR: a configured build folder with compile_commands.json (default build/dev; $QX_TIDY_BUILD);
# FILE...: sources or headers to check (a header is checked through the .cpp of the same name); default:
# every source of api, sim, cli, pcsc, tool, mifare_access and ndef that the build compiles. QX_JOBS: parallel
# runs. A file whose preprocessed text, compile command and tidy configuration are unchanged since it last
# passed is not checked again (the record of passes lives in ~/.cache/qx-tidy, QX_TIDY_CACHE).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${QX_TIDY_BUILD:-build/dev}
if [[ ${1:-} == -p ]]; then build=$2; shift 2; fi
jobs=${QX_JOBS:-$(nproc 2>/dev/null || echo 2)}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy) || { echo "check-tidy: clang-tidy not found" >&2; exit 1; }
[[ -f $build/compile_commands.json ]] || { echo "check-tidy: no $build/compile_commands.json (configure a build first)" >&2; exit 1; }
cache=${QX_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qx-tidy}
mkdir -p "$cache"

# The sources to check: "file<TAB>directory<TAB>preprocessor command" (the compile command, printing
# the preprocessed text with its comments instead of writing the object).
list=$(mktemp)
trap 'rm -f "$list"' EXIT
python3 - "$root" "$build/compile_commands.json" "$@" >"$list" <<'PY'
import json, os, shlex, sys
root, db, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
folders = ("api", "sim", "cli", "pcsc", "tool", "mifare_access", "ndef")
entries = {}
for e in json.load(open(db)):
    path = os.path.realpath(os.path.join(e["directory"], e["file"]))
    rel = os.path.relpath(path, root)
    if rel.split(os.sep)[0] in folders and path not in entries:
        args = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
        pp = []
        for i, a in enumerate(args):
            if a == "-c" or (i > 0 and args[i - 1] == "-o") or a == "-o":
                continue
            pp.append(a)
        entries[path] = (rel, e["directory"], shlex.join(pp + ["-E", "-C"]))
if wanted:
    chosen = []
    for w in wanted:
        path = os.path.realpath(w)
        if path.endswith(".h"):
            path = path[:-2] + ".cpp"
        if path not in entries:
            sys.exit(f"check-tidy: {w} is not compiled by this build")
        chosen.append(path)
else:
    chosen = sorted(entries)
for path in dict.fromkeys(chosen):
    rel, directory, command = entries[path]
    print(f"{rel}\t{directory}\t{command}")
PY

# The tidy configuration every key depends on.
config=$({ "$tidy" --version; find . -name .clang-tidy -not -path './build*' -print0 | sort -z | xargs -0 cat; } |
  sha256sum | cut -d' ' -f1)
export root tidy build cache config

check_one() {  # "file<TAB>directory<TAB>command"
  local file directory preprocess key out
  IFS=$'\t' read -r file directory preprocess <<<"$1"
  # The key: the preprocessed text (paths taken from the checkout's root, so that a clone elsewhere
  # matches), the command and the configuration.
  key=$( (cd "$directory" && eval "$preprocess" 2>/dev/null || echo "no preprocessor: $RANDOM$RANDOM") |
    { cat; echo "$preprocess$config"; } | sed "s|$root|@|g" | sha256sum | cut -d' ' -f1)
  [[ -f $cache/$key ]] && return 0
  out=$("$tidy" -p "$build" --quiet "$root/$file" 2>&1 | grep -E '(warning|error):' -A3 || true)
  if [[ -n $out ]]; then
    printf '%s\n' "$out"
    return 1
  fi
  touch "$cache/$key"
}
export -f check_one

count=$(wc -l <"$list")
if tr '\n' '\0' <"$list" | xargs -0 -P "$jobs" -I{} bash -c 'check_one "$1"' _ {}; then
  echo "check-tidy: $count files without a warning"
else
  echo "check-tidy: warnings above" >&2
  exit 1
fi
