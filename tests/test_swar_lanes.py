"""The SWAR word primitives of the portable backend against a lane-by-lane
reference, at every lane width, one word at a time and on word vectors."""
import random

import pytest

from reference.swar import apply, word

probe = pytest.importorskip("quendril._swar_probe", reason="the SWAR probe is built by developer builds only")

WIDTHS = [8, 16, 32, 64]
BINARY = ["add", "sub", "max", "min", "gt", "eq", "keep_min"]
UNARY = ["clamp", "shift", "hmax"]


def interesting_words(width, rng, count):
    """Random words, lanes at the edges of their range and equal lanes."""
    edges = [0, 1, -1, (1 << (width - 1)) - 1, -(1 << (width - 1)), 2, -2]
    for _ in range(count):
        kind = rng.random()
        if kind < 0.4:
            yield rng.getrandbits(64)
        else:
            yield word([rng.choice(edges) for _ in range(64 // width)], width)


@pytest.mark.parametrize("width", WIDTHS)
@pytest.mark.parametrize("op", BINARY + UNARY)
def test_primitives_match_the_lane_reference(width, op):
    rng = random.Random(hash((width, op)) & 0xFFFF)
    xs = list(interesting_words(width, rng, 400))
    ys = list(interesting_words(width, rng, 400))
    for x, y in zip(xs, ys + xs[:1]):
        for a, b in ((x, y), (x, x)):
            assert probe.word(width, op, a, b) == apply(width, op, a, b), (hex(a), hex(b))
            if op in BINARY:
                assert probe.vector(width, op, a, b) == apply(width, op, a, b), (hex(a), hex(b))


@pytest.mark.parametrize("width, op, x, y, expected", [
    (8, "add", 0x7F, 0x01, 0x80),                                   # wraps to -128, next lane untouched
    (8, "add", 0xFF, 0xFF, 0xFE),                                   # -1 + -1: no carry into lane 1
    (16, "add", 0x7FFF, 0x0001, 0x8000),
    (32, "add", 0x7FFFFFFF, 1, 0x80000000),
    (16, "keep_min", 0x0005_8000, 0xFFFF_FFFF, 0x0004_8000),         # MIN stays, the other lane adds
    (8, "shift", 0xAB00_0000_0000_0001, 0, 0x0000_0000_0000_0100),  # top lane drops out
    (16, "gt", 0x1234_5678, 0x1234_5678, 0),                        # strict
    (32, "hmax", word([-3, -1], 32), 0, 0),
    (16, "hmax", word([5, -7, 9, 2], 16), 0, 9),
    (16, "broadcast", (1 << 64) - 1, 0, 0xFFFF_FFFF_FFFF_FFFF),
    (8, "broadcast", (1 << 64) - 2, 0, 0xFEFE_FEFE_FEFE_FEFE),
])
def test_documented_edge_cases(width, op, x, y, expected):
    assert probe.word(width, op, x, y) == expected
