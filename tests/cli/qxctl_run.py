"""Running qxctl from the tests."""

import os
import subprocess

QXCTL = os.environ.get("QXCTL", "qxctl")


def qxctl(*args, input=None, env=None):
    """Runs qxctl; returns (exit code, stdout, stderr)."""
    full_env = dict(os.environ, **(env or {}))
    done = subprocess.run([QXCTL, *args], capture_output=True, text=True, timeout=60, input=input, env=full_env)
    return done.returncode, done.stdout, done.stderr
