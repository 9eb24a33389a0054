#!/usr/bin/env bash
# Checks that every file the ci build compiles also compiles on its own. The ci
# build compiles twelve files at a time, which lets a file use what an earlier
# file of its batch included. Here each file is parsed alone, with its own flags
# of the ci build (g++ -fsyntax-only: no code is made, which is most of a
# compile's time), as a build of one file at a time compiles it. The
# precompiled headers stay: they hold only standard and library headers, every
# build of every preset includes them the same way, and they halve the check's
# time. A file is parsed again only when it, a header it reads or its flags
# changed since it last passed, so a second run costs next to nothing.
#
# What passed is also kept in scripts/compile_alone.sums: for each file, its
# flags and every file it read (sources, headers, the compiler), by their
# contents. A fresh clone parses only the files whose record no longer matches,
# so a change is checked at the cost of what it touched; a record that is out
# of date only costs time, never a file left unparsed. Commit the file as the
# check leaves it.
#   scripts/compile_alone.sh [jobs]
# Fails naming each file that does not compile on its own; the compiler's
# messages are above the names.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
check="$root/build/compile-alone"
jobs="${1:-$(nproc)}"
mkdir -p "$check"
# The ci preset's flags, one file at a time and without the shared header.
cmake --preset ci -B "$check" -DVORRAK_UNITY_BUILD=OFF >"$check.configure.log" 2>&1 ||
  { cat "$check.configure.log"; exit 1; }
failures="$check/failures.txt"
: >"$failures"
sums="$root/scripts/compile_alone.sums"
compiler="$(c++ --version | head -n 1)"
export VORRAK_ALONE_COMPILER="$compiler"
python3 - "$check/compile_commands.json" "$check/alone.ninja" "$failures" "$root" "$sums" <<'EOF'
import json, os, shlex, sys
commands, out, failures, root, sums = sys.argv[1:]
sys.path.insert(0, os.path.join(root, "scripts"))
from compile_alone_sums import Sums
kept_sums = Sums(root, sums)
def esc(text):
    return text.replace("$", "$$").replace(" ", "$ ").replace(":", "$:")
lines = ["rule alone",
         "  command = cd $dir && $cmd -fsyntax-only -MD -MF $out.d -MT $out $src"
         " && touch $out || { echo $name >> " + shlex.quote(failures) + "; exit 1; }",
         "  depfile = $out.d", "  deps = gcc", "  description = $name", "",
         # A precompiled header is made as the build makes it, before the
         # files that include it are parsed.
         "rule header",
         "  command = cd $dir && $cmd -MD -MF $out.d -o $out -c $src",
         "  depfile = $out.d", "  deps = gcc", "  description = $name", ""]
def without_output(args):  # the object and the source: each rule names its own
    kept, i = [], 0
    while i < len(args):
        if args[i] in ("-o", "-c"):
            i += 2
            continue
        kept.append(args[i])
        i += 1
    return kept
entries = json.load(open(commands))
headers = {}
for entry in entries:
    if entry["file"].endswith("cmake_pch.hxx.cxx"):
        args = shlex.split(entry["command"])
        made = os.path.join(entry["directory"], args[args.index("-o") + 1])
        headers[made[:-len(".gch")]] = made
        kept = without_output(args)
        lines += ["build %s: header %s" % (esc(made), esc(entry["file"])),
                  "  dir = " + shlex.quote(entry["directory"]),
                  "  cmd = " + shlex.join(kept).replace("$", "$$"),
                  "  src = " + shlex.quote(entry["file"]).replace("$", "$$"),
                  "  name = " + shlex.quote(os.path.relpath(made, root)).replace("$", "$$"), ""]
seen = {}
for entry in entries:
    args = shlex.split(entry["command"])
    source = entry["file"]
    if source.startswith(os.path.dirname(out) + "/"):
        continue  # made by the build (the built-in font)
    kept = without_output(args)
    name = os.path.relpath(source, root)
    # A file compiled into several programs is parsed once for each set of flags.
    flags = seen.setdefault(name, [])
    if kept in flags:
        continue
    flags.append(kept)
    suffix = ".%d" % len(flags) if len(flags) > 1 else ""
    stamp = os.path.join(os.path.dirname(out), "alone", name + suffix + ".ok")
    if kept_sums.still_passes(os.path.relpath(stamp, os.path.dirname(out)), kept):
        continue  # nothing it reads changed since it passed
    pch = [headers[args[i + 1]] for i in range(len(args) - 1) if args[i] == "-include" and args[i + 1] in headers]
    lines += ["build %s: alone %s%s" % (esc(stamp), esc(source), "".join(" | " + esc(h) for h in pch)),
              "  dir = " + shlex.quote(entry["directory"]),
              "  cmd = " + shlex.join(kept).replace("$", "$$"),
              "  src = " + shlex.quote(source).replace("$", "$$"),
              "  name = " + shlex.quote(name).replace("$", "$$"), ""]
open(out, "w").write("\n".join(lines))
kept_sums.save_flags(os.path.dirname(out))
EOF
status=0
ninja -f "$check/alone.ninja" -C "$check" -k 0 -j "$jobs" || status=$?
# The records of what passed now, kept for the next run and the next clone.
ninja -f "$check/alone.ninja" -C "$check" -t deps | python3 -c '
import os, sys
sys.path.insert(0, os.path.join(sys.argv[1], "scripts"))
from compile_alone_sums import Sums
Sums(sys.argv[1], sys.argv[2]).update(sys.argv[3], sys.stdin)
' "$root" "$sums" "$check"
if ((status)); then
  if [ -s "$failures" ]; then
    sort "$failures" | sed 's/^/Does not compile on its own (include what it uses): /'
  else
    echo "The check of files compiled on their own failed to run (ninja: $status)"
  fi
  exit 1
fi
echo "Every file compiles on its own"
