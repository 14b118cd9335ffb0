"""The virtual reader fixture of the Python binding's tests, and qxctl's runner."""

import sys
from pathlib import Path

root = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(root / "python" / "tests"))
sys.path.insert(0, str(root / "tests" / "cli"))

from virtual_reader import sim_factory  # noqa: E402,F401  (a fixture)
