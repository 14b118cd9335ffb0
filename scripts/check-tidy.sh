#!/usr/bin/env bash
# Runs clang-tidy (the tree's .clang-tidy files) over the project's own C++ sources and fails on any
# warning. Usable on a subset:
#   scripts/check-tidy.sh [-p BUILD_DIR] [FILE...]
# BUILD_DIR: a configured build folder with compile_commands.json (default build/dev; $QX_TIDY_BUILD);
# FILE...: sources or headers to check (a header through the .cpp of the same name, if any); default:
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

# The sources to check: "unit<TAB>directory<TAB>preprocessor command<TAB>files", one line per unit. A unit is
# one source, or one of the build's batches (CMake's Unity/unity_N_cxx.cxx, which includes several sources):
# a batch is checked as the compiler sees it, so the headers are parsed and matched once for all its files.
# A source given by name is checked alone, with its batch's command. clang-tidy reads the commands from a
# database of our own (tidy_db), which also names each batched source.
list=$(mktemp)
tidy_db=$(mktemp -d)
trap 'rm -rf "$list" "$tidy_db"' EXIT
python3 - "$root" "$build/compile_commands.json" "$tidy_db" "$@" >"$list" <<'PY'
import json, os, re, shlex, sys
root, db, out_dir, wanted = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
folders = ("api", "sim", "cli", "pcsc", "tool", "mifare_access", "ndef")
ours = lambda rel: rel.split(os.sep)[0] in folders
units, sources, commands = {}, {}, []  # unit path -> (dir, args, members); source -> unit path

def tidy_config(path):  # the folder of the .clang-tidy file nearest to a source
    d = os.path.dirname(path)
    while d != root and not os.path.exists(os.path.join(d, ".clang-tidy")):
        d = os.path.dirname(d)
    return d
for e in json.load(open(db)):
    path = os.path.realpath(os.path.join(e["directory"], e["file"]))
    args = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
    members = [path]
    if re.search(r"/Unity/unity_\d+_cxx\.cxx$", path):
        members = [os.path.realpath(m) for m in re.findall(r'^#include "(.+)"$', open(path).read(), re.M)]
    members = [m for m in members if ours(os.path.relpath(m, root))]
    if not members or path in units:
        continue
    if len({tidy_config(m) for m in members}) > 1:  # a batch across two configurations: each file alone
        for m in members:
            units[m] = (e["directory"], [m if a == path else a for a in args], [m])
            sources[m] = m
            commands.append({"directory": e["directory"], "file": m, "arguments": units[m][1]})
        continue
    units[path] = (e["directory"], args, members)
    for m in members:
        sources[m] = path
        commands.append({"directory": e["directory"], "file": m,
                         "arguments": [m if a == path else a for a in args]})
    if members != [path]:
        commands.append({"directory": e["directory"], "file": path, "arguments": args})
json.dump(commands, open(os.path.join(out_dir, "compile_commands.json"), "w"))

def preprocess(args):  # the compile command, printing the preprocessed text with its comments
    pp = [a for i, a in enumerate(args) if a not in ("-c", "-o") and not (i > 0 and args[i - 1] == "-o")]
    return shlex.join(pp + ["-E", "-C"])

def line(path, directory, args, members):
    rel = lambda m: os.path.relpath(m, root) if m.startswith(root + os.sep) else m
    return f"{rel(path)}\t{directory}\t{preprocess(args)}\t{' '.join(map(rel, members))}"

if wanted:
    chosen = []
    for w in wanted:
        path = os.path.realpath(w)
        if path.endswith(".h"):
            if path[:-2] + ".cpp" not in sources:
                print(f"check-tidy: {w} has no .cpp of its name; a full run checks it", file=sys.stderr)
                continue
            path = path[:-2] + ".cpp"
        if path not in sources:
            sys.exit(f"check-tidy: {w} is not compiled by this build")
        chosen.append(path)
    for path in dict.fromkeys(chosen):
        directory, args, _ = units[sources[path]]
        print(line(path, directory, [path if a == sources[path] else a for a in args], [path]))
else:
    for path in sorted(units):
        print(line(path, *units[path]))
PY

# The tidy configuration every key depends on.
config=$({ "$tidy" --version; find . -name .clang-tidy -not -path './build*' -print0 | sort -z | xargs -0 cat; } |
  sha256sum | cut -d' ' -f1)
export root tidy tidy_db cache config

check_one() {  # "unit<TAB>directory<TAB>command<TAB>files"
  local file directory preprocess members key out batch config_text
  IFS=$'\t' read -r file directory preprocess members <<<"$1"
  # The key: the preprocessed text (paths taken from the checkout's root, so that a clone elsewhere
  # matches), the command and the configuration.
  key=$( (cd "$directory" && eval "$preprocess" 2>/dev/null || echo "no preprocessor: $RANDOM$RANDOM") |
    { cat; echo "$preprocess$config"; } | sed "s|$root|@|g" | sha256sum | cut -d' ' -f1)
  [[ -f $cache/$key ]] && return 0
  [[ $file == /* ]] || file=$root/$file
  batch=""
  [[ $file == */Unity/unity_*_cxx.cxx ]] && batch=$file
  # The findings with their context lines, leaving out a batch file's own (it includes .cpp files by design).
  # A batch lives in the build folder: its configuration is that of its files (the first one's, as all share
  # one), given on the command line.
  config_text=$("$tidy" --dump-config "$root/${members%% *}" -- 2>/dev/null | sed '/^---$/d; /^\.\.\.$/d')
  out=$("$tidy" --config="$config_text" -p "$tidy_db" --quiet "$file" 2>&1 | awk -v batch="$batch" '
    /^[^ ]+:[0-9]+:[0-9]+: (warning|error|note):/ { keep = batch == "" || index($0, batch ":") != 1 }
    /^[^ ]+:[0-9]+:[0-9]+: (warning|error):/ { shown = keep ? 4 : 0 }
    shown > 0 { print; shown-- }' || true)
  if [[ -n $out ]]; then
    printf '%s\n' "$out"
    return 1
  fi
  touch "$cache/$key"
}
export -f check_one

count=$(cut -f4 "$list" | wc -w)
if tr '\n' '\0' <"$list" | xargs -0 -P "$jobs" -I{} bash -c 'check_one "$1"' _ {}; then
  echo "check-tidy: $count files ($(wc -l <"$list") runs) without a warning"
else
  echo "check-tidy: warnings above" >&2
  exit 1
fi
