"""qxctl against the virtual reader: the same qxsim fixture as the Python binding's tests."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "python" / "tests"))

from virtual_reader import sim_factory  # noqa: E402,F401  (a fixture)
