"""Fixtures: the virtual reader on a link, and a Reader of the binding opened on it."""

import sys
from pathlib import Path

import pytest

# The package beside the tests, so that "pytest python/tests" runs from a checkout without PYTHONPATH
# (ahead of an installed one).
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from virtual_reader import open_reader, sim_factory  # noqa: F401  (sim_factory is a fixture)


@pytest.fixture
def reader_on(sim_factory):
    """reader_on(link, *cards) -> (reader, virtual reader); the reader is closed afterwards."""
    opened = []

    def start(link: str = "serial", *cards: str):
        sim = sim_factory(link, *cards)
        reader = open_reader(sim)
        opened.append(reader)
        return reader, sim

    yield start
    for reader in opened:
        reader.close()
