#!/usr/bin/env python3
"""Checks a built QXAPIV01.dll from its export table and its import library.

- The DLL exports exactly the names of the export list (include/qxapi_exports.def), undecorated (no _Name,
  no Name@N).
- qxapi.h declares every export with arguments QXAPI_CALL (__stdcall on 32-bit Windows) and every
  export without arguments plain C.
- On 32-bit, the import library binds _Name@N, N being 4 bytes per argument, for the former and
  _Name for the latter; on 64-bit it binds the plain names.
- The DLL needs nothing but the system's own DLLs (the C++ runtime is linked in).
"""
import argparse
import re
import subprocess
import sys

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "ws2_32.dll", "setupapi.dll", "user32.dll", "advapi32.dll"}


def declarations(header):
    """{name: (uses QXAPI_CALL, argument count)} of every export in the header."""
    text = re.sub(r"/\*.*?\*/", " ", open(header).read(), flags=re.S)
    found = {}
    for m in re.finditer(r"QXAPI_EXPORT\s+[\w\s\*]+?\b(QXAPI_CALL\s+)?(\w+)\s*\(([^;]*?)\)\s*;", text, re.S):
        params = " ".join(m.group(3).split())
        count = 0 if params in ("", "void") else params.count(",") + 1
        found[m.group(2)] = (m.group(1) is not None, count)
    return found


def run(tool, *args):
    return subprocess.run([tool, *args], check=True, capture_output=True, text=True).stdout


def main():
    p = argparse.ArgumentParser()
    for a in ("dll", "import-lib", "names", "header", "readobj", "objdump", "nm"):
        p.add_argument("--" + a, required=True)
    p.add_argument("--bits", type=int, choices=(32, 64), required=True)
    o = p.parse_args()
    problems = []

    listed = re.compile(r"^\s*QX_(?:EXPORT|WORKBENCH|WORKBENCH_WEAK)\((\w+)")
    expected = {m.group(1) for m in map(listed.match, open(o.names)) if m}
    exported = set(re.findall(r"^\s*Name: (\S+)$", run(o.readobj, "--coff-exports", o.dll), re.M))
    for name in sorted(expected - exported):
        problems.append(f"not exported: {name}")
    for name in sorted(exported - expected):
        problems.append(f"exported but not listed: {name}")

    decl = declarations(o.header)
    for name in sorted(expected):
        if name not in decl:
            problems.append(f"not declared in qxapi.h: {name}")
            continue
        stdcall, count = decl[name]
        if stdcall != (count > 0):
            problems.append(f"{name}: {count} arguments but {'QXAPI_CALL' if stdcall else 'plain C'}")

    symbols = set(re.findall(r"^\s*[0-9a-fA-F]*\s+T\s+(\S+)$", run(o.nm, o.import_lib), re.M))
    for name in sorted(expected & decl.keys()):
        count = decl[name][1]
        if o.bits == 32:
            want = f"_{name}@{4 * count}" if count > 0 else f"_{name}"
        else:
            want = name
        if want not in symbols:
            near = sorted(s for s in symbols if re.fullmatch(rf"_?{re.escape(name)}(@\d+)?", s))
            problems.append(f"import library: {want} missing (has {', '.join(near) or 'nothing'})")

    needed = {d.lower() for d in re.findall(r"DLL Name: (\S+)", run(o.objdump, "-p", o.dll))}
    for dll in sorted(needed - SYSTEM_DLLS):
        problems.append(f"needs a DLL that is not part of Windows: {dll}")

    for line in problems:
        print(line)
    print(f"{o.dll}: {len(exported)} exports, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
