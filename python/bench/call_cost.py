"""What a call through the binding costs over the same call through bare ctypes.

    python3 python/bench/call_cost.py [--qxsim PATH]

Two figures, each the best of several rounds:
- the binding alone: Reader.version() with GetVersionNum bound to a C function of the same prototype
  that returns at once (libc's abs), against that function called through ctypes with a buffer made
  beforehand; the difference is what the binding adds to every call (its checks, and making its
  reader object current around the call);
- with the virtual reader (when qxsim is found): Reader.version() against bare ctypes GetVersionNum over
  the same serial link, call by call in turn, the medians; the link's round trip dominates both, so
  this figure is the context, the first one the measure.
Needs QXAPI_LIBRARY (or the library installed) and the package on PYTHONPATH.
"""

from __future__ import annotations

import argparse
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path
from typing import Callable

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

import qxapi  # noqa: E402
from qxapi import _call, _native  # noqa: E402


def per_call_us(step: Callable[[], object], calls: int, rounds: int) -> float:
    """The best round's time per call, in microseconds."""
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter_ns()
        for _ in range(calls):
            step()
        best = min(best, (time.perf_counter_ns() - start) / calls / 1000)
    return best


def report(what: str, bare: float, binding: float) -> None:
    print(f"{what}: bare ctypes {bare:.2f} us, Reader.version() {binding:.2f} us, "
          f"+{binding - bare:.2f} us a call ({binding / bare:.2f}x)")


def binding_alone(calls: int, rounds: int) -> None:
    lib = _native.library()
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    stand_in = libc.abs  # int abs(int): 0 for address 0, and the buffer argument goes unread
    stand_in.argtypes = lib.GetVersionNum.argtypes
    stand_in.restype = ctypes.c_int32
    real = lib.GetVersionNum
    lib.GetVersionNum = stand_in  # where the binding finds its exports
    bound = getattr(_call, "_functions", {})
    bound.pop("GetVersionNum", None)
    try:
        reader = qxapi.Reader(qxapi.SERIAL)
        text = ctypes.create_string_buffer(255)
        bare = per_call_us(lambda: stand_in(0, text), calls, rounds)
        binding = per_call_us(reader.version, calls, rounds)
    finally:
        lib.GetVersionNum = real
        bound.pop("GetVersionNum", None)
    report("the binding alone", bare, binding)


def with_virtual_reader(qxsim: str, calls: int) -> None:
    sim = subprocess.Popen([qxsim, "--serial"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        path = sim.stdout.readline().strip()
        reader = qxapi.Reader.serial(path)
        try:
            lib = _native.library()
            function, text = lib.GetVersionNum, ctypes.create_string_buffer(255)
            clock = time.perf_counter_ns
            bare, binding = [], []
            for _ in range(calls):  # call by call in turn, so that both see the same link
                lib.QX_UseReader(reader._id)  # a C host makes its reader current once, not per call
                t0 = clock()
                function(0, text)
                t1 = clock()
                reader.version()
                t2 = clock()
                bare.append(t1 - t0)
                binding.append(t2 - t1)
            bare.sort()
            binding.sort()
            report("with the virtual reader on a pseudo-terminal (medians)", bare[calls // 2] / 1000,
                   binding[calls // 2] / 1000)
        finally:
            reader.close()
    finally:
        sim.stdin.write("quit\n")
        sim.stdin.flush()
        sim.wait(timeout=5)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qxsim", default=os.environ.get("QXSIM") or shutil.which("qxsim"))
    parser.add_argument("--calls", type=int, default=100000)
    args = parser.parse_args()
    binding_alone(args.calls, 7)
    if args.qxsim:
        with_virtual_reader(args.qxsim, max(args.calls // 10, 1000))
    else:
        print("with the virtual reader: qxsim not found (--qxsim PATH)")


if __name__ == "__main__":
    main()
