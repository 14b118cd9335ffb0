#!/usr/bin/env python3
"""Checks that each layer of the library, the virtual reader and the workbench includes only what HACKING.md
allows: every quoted #include is resolved as the compiler would (the including file's folder, then the
component's include roots) and the folder it lands in must be one the including folder may use. Also checks
that the library looks up the calling thread's reader (CallerReader) only in the body of an exported
function, which hands the reader down to the routines it runs.
    scripts/check-layers.py            the whole tree; prints each offending line, fails if there is one"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

# component: (include roots, {layer folder: folders it may include}); a folder not listed may include anything.
RULES = {
    "api": (["api", "include"], {
        "api/frame": ["api/frame"],
        "api/transport": ["api/transport", "api/frame"],
        "api/protocol": ["api/protocol", "api/transport", "api/frame"],
        "api/cards": ["api/cards", "api/protocol", "api/transport", "api/frame"],
        "api/exports": ["api/exports", "api/protocol", "api/transport", "api/frame"],
    }),
    "sim": (["sim"], {
        "sim/core": ["sim/core"],
        "sim/cards": ["sim/cards", "sim/core"],
        "sim/links": ["sim/links", "sim/core"],
    }),
    "tool": (["tool/context", "tool/context/hexdes", "tool/panels", "tool/config", "tool/shell", "mifare_access"], {
        "tool/context": ["tool/context", "mifare_access"],
        "tool/panels": ["tool/context", "tool/panels", "tool/config", "mifare_access"],
        "tool/config": ["tool/context", "tool/panels", "tool/config", "mifare_access"],
    }),
}
ANYWHERE = ["include"]  # the public header

# Where the calling thread's reader may be looked up: its own definition, and the bodies of the exports.
CALLER_READER = re.compile(r"\bCallerReader\s*\(")
CALLER_READER_HOME = ["api/protocol/reader.h", "api/protocol/reader.cpp"]
EXPORT = re.compile(r"\bQXAPI_EXPORT\b")
COMMENT = re.compile(r"//[^\n]*")


def layer_of(path, layers):
    rel = path.relative_to(ROOT).as_posix()
    best = None
    for layer in layers:
        if rel.startswith(layer + "/") and (best is None or len(layer) > len(best)):
            best = layer
    return best


def closing(text, start, opening, close):
    """Index of the bracket that closes the one at start."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == opening:
            depth += 1
        elif text[i] == close:
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def export_bodies(text):
    """(begin, end) of the body of every exported function in text."""
    spans = []
    for match in EXPORT.finditer(text):
        params = text.find("(", match.end())
        if params < 0:
            break
        after = closing(text, params, "(", ")") + 1
        while after < len(text) and text[after].isspace():
            after += 1
        if after < len(text) and text[after] == "{":
            spans.append((after, closing(text, after, "{", "}")))
    return spans


def caller_reader_problems():
    problems = []
    for source in sorted((ROOT / "api").rglob("*")):
        rel = source.relative_to(ROOT).as_posix()
        if source.suffix not in (".h", ".cpp") or rel in CALLER_READER_HOME:
            continue
        text = COMMENT.sub(lambda m: " " * len(m[0]), source.read_text(errors="replace"))
        bodies = export_bodies(text)
        for match in CALLER_READER.finditer(text):
            if not any(begin < match.start() < end for begin, end in bodies):
                number = text.count("\n", 0, match.start()) + 1
                problems.append(f"{rel}:{number}: CallerReader() outside an exported function: "
                                f"take the reader as an argument")
    return problems


def main():
    problems = caller_reader_problems()
    for component, (roots, layers) in RULES.items():
        for source in sorted((ROOT / component).rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            own = layer_of(source, layers)
            if own is None or own not in layers:
                continue
            allowed = layers[own] + ANYWHERE
            for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                candidates = [source.parent / match[1]] + [ROOT / r / match[1] for r in roots]
                target = next((c.resolve() for c in candidates if c.is_file()), None)
                if target is None:
                    continue  # generated or outside the tree
                if not any(target.is_relative_to(ROOT / a) for a in allowed):
                    problems.append(f"{source.relative_to(ROOT)}:{number}: {own} may not include "
                                    f"{target.relative_to(ROOT)}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
