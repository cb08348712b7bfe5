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


# The ops policy of the portable kernels: 256-bit vectors of 8-, 16-, 32- or
# 64-bit lanes (and the saturating 8-bit and four-word policies), each
# operation against a lane-by-lane reference.

POLICY_WIDTH = {"i8": 8, "sat8": 8, "i16": 16, "i32": 32, "i64": 64, "u64": 64}
VECTOR_BINARY = ["add", "sub", "min", "gt", "eq", "and", "or", "xor", "andnot"]
SCORE_OPS = VECTOR_BINARY + ["max", "not", "select", "shift_up_1", "hmax", "any", "load", "low_bytes"]
WORD_OPS = VECTOR_BINARY + ["not", "select", "shl1", "shl_var", "shr_var", "is_zero", "gather", "set4", "any"]
MASK64 = (1 << 64) - 1


def vector_lanes(data, width, signed=True):
    n = int.from_bytes(data, "little")
    out = []
    for k in range(256 // width):
        v = (n >> (k * width)) & ((1 << width) - 1)
        out.append(v - (1 << width) if signed and v >> (width - 1) else v)
    return out


def vector_bytes(values, width):
    n = 0
    for k, v in enumerate(values):
        n |= (v & ((1 << width) - 1)) << (k * width)
    return n.to_bytes(32, "little")


def signed64(v):
    return v - (1 << 64) if v >> 63 else v


def reference_op(policy, op, a, b, c, k):
    width = POLICY_WIDTH[policy]
    ra, rb, rc = (int.from_bytes(x, "little") for x in (a, b, c))
    full = (1 << 256) - 1
    bitwise = {"and": ra & rb, "or": ra | rb, "xor": ra ^ rb, "andnot": ~ra & rb & full, "not": ~ra & full,
               "select": (rb & ra) | (rc & ~ra & full)}
    if op in bitwise:
        return bitwise[op].to_bytes(32, "little")
    if op == "any":
        return ra != 0
    if op in ("load", "set4"):
        return a
    x, y = vector_lanes(a, width), vector_lanes(b, width)
    if policy == "u64":
        ux, uy = vector_lanes(a, 64, signed=False), vector_lanes(b, 64, signed=False)
        lane_ops = {
            "add": lambda p, q, up, uq: up + uq,
            "sub": lambda p, q, up, uq: up - uq,
            "min": lambda p, q, up, uq: min(p, q),
            "gt": lambda p, q, up, uq: -1 if p > q else 0,
            "eq": lambda p, q, up, uq: -1 if p == q else 0,
            "shl1": lambda p, q, up, uq: up << 1,
            "shr": lambda p, q, up, uq: up >> k,
            "shl_var": lambda p, q, up, uq: 0 if uq >= 64 else up << uq,
            "shr_var": lambda p, q, up, uq: 0 if uq >= 64 else up >> uq,
            "is_zero": lambda p, q, up, uq: -1 if up == 0 else 0,
            "byte_at": lambda p, q, up, uq: (up >> (8 * k)) & 0xFF,
            "gather": lambda p, q, up, uq: ux[uq & 3],
        }
        return vector_bytes([lane_ops[op](p, q, up, uq) for p, q, up, uq in zip(x, y, ux, uy)], 64)
    low, high = -(1 << (width - 1)), (1 << (width - 1)) - 1
    if op in ("add", "sub"):
        values = [p + q if op == "add" else p - q for p, q in zip(x, y)]
        if policy == "sat8":
            values = [min(max(v, low), high) for v in values]
        return vector_bytes(values, width)
    if op in ("max", "min"):
        return vector_bytes([(max if op == "max" else min)(p, q) for p, q in zip(x, y)], width)
    if op in ("gt", "eq"):
        return vector_bytes([-1 if (p > q if op == "gt" else p == q) else 0 for p, q in zip(x, y)], width)
    if op == "splat":
        return vector_bytes([k] * (256 // width), width)
    if op in ("shift_up", "shift_up_1"):
        step = 1 if op == "shift_up_1" else k
        return vector_bytes([x[i - step] if i >= step else 0 for i in range(len(x))], width)
    if op == "hmax":
        return max(x)
    if op == "lane_bits":
        return sum(1 << i for i, v in enumerate(x) if v < 0)
    if op == "low_bytes":
        return bytes(v & 0xFF for v in x)
    raise ValueError(op)


def random_vector(width, rng, like=None):
    """Lanes at the edges of their range, random lanes, and (given `like`)
    lanes equal to or next to the lanes of another vector."""
    low, high = -(1 << (width - 1)), (1 << (width - 1)) - 1
    edges = [0, 1, -1, 2, -2, low, high, low + 1, high - 1]
    if width == 64:
        # Equal high halves with low halves on either side of 2^31: the
        # 64-bit compares are built from 32-bit ones.
        edges += [0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 1 << 32, (1 << 32) - 1, -(1 << 32), 5 << 32 | 0x80000001,
                  5 << 32 | 0x7FFFFFFF, 63, 64, 65]
    like_lanes = vector_lanes(like, width) if like is not None else None
    values = []
    for i in range(256 // width):
        r = rng.random()
        if like_lanes is not None and r < 0.3:
            values.append(like_lanes[i] + rng.choice([0, 0, 1, -1]))
        elif r < 0.65:
            values.append(rng.choice(edges))
        else:
            values.append(rng.randrange(low, high + 1))
    return vector_bytes(values, width)


def mask_vector(width, rng):
    return vector_bytes([rng.choice([0, -1]) for _ in range(256 // width)], width)


@pytest.mark.parametrize("policy", list(POLICY_WIDTH))
def test_ops_policy_matches_the_lane_reference(policy):
    width = POLICY_WIDTH[policy]
    ops = WORD_OPS if policy == "u64" else SCORE_OPS
    rng = random.Random(hash(policy) & 0xFFFF)
    zero = bytes(32)
    for _ in range(150):
        a = random_vector(width, rng)
        b = random_vector(width, rng, like=a)
        c = random_vector(width, rng)
        for op in ops + ([] if policy == "u64" else ["lane_bits"]):
            x = mask_vector(width, rng) if op in ("select", "lane_bits") else a
            if op == "shl_var" or op == "shr_var":
                y = vector_bytes([rng.choice([0, 1, 31, 32, 63, 64, 65, 1 << 63, rng.getrandbits(64)])
                                  for _ in range(4)], 64)
            else:
                y = b
            assert probe.vector_op(policy, op, x, y, c, 0) == reference_op(policy, op, x, y, c, 0), (op, x, y)
        assert probe.vector_op(policy, "any", zero, zero, zero, 0) is False
        one_bit = bytearray(32)
        one_bit[rng.randrange(32)] = 1 << rng.randrange(8)
        assert probe.vector_op(policy, "any", bytes(one_bit), zero, zero, 0) is True
        if policy == "u64":
            for k in (1, 8, 63):
                assert probe.vector_op(policy, "shr", a, b, c, k) == reference_op(policy, "shr", a, b, c, k)
            for k in range(8):
                assert probe.vector_op(policy, "byte_at", a, b, c, k) == reference_op(policy, "byte_at", a, b, c, k)
        else:
            for k in (1, 2, 3, 4, 8, 16, 31, 32):
                assert probe.vector_op(policy, "shift_up", a, b, c, k) == reference_op(policy, "shift_up", a, b, c, k)
            for k in (0, 1, -1, (1 << (width - 1)) - 1, -(1 << (width - 1))):
                assert probe.vector_op(policy, "splat", a, b, c, k) == reference_op(policy, "splat", a, b, c, k)


@pytest.mark.parametrize("policy, lanes, expected", [
    ("i8", [-128] * 31 + [-127], -127),          # the maximum in the top lane
    ("i16", [5, -7, 9, 2] + [-32768] * 12, 9),
    ("i32", [-3, -1] + [-(1 << 31)] * 6, -1),    # not floored at 0
    ("i64", [-(1 << 63), 1 << 40, -5, 0], 1 << 40),
])
def test_horizontal_maximum(policy, lanes, expected):
    data = vector_bytes(lanes, POLICY_WIDTH[policy])
    assert probe.vector_op(policy, "hmax", data, data, data, 0) == expected


@pytest.mark.parametrize("n", [0, 1, 15, 16, 17, 33, 16 * 255, 16 * 255 + 7, 16 * 256 + 16, 10_000])
def test_count_differing_bytes(n):
    rng = random.Random(n)
    a = bytes(rng.randrange(4) for _ in range(n))
    b = bytes(x if rng.random() < 0.7 else rng.randrange(4) for x in a)
    assert probe.count_differing_bytes(a, b) == sum(x != y for x, y in zip(a, b))
    assert probe.count_differing_bytes(a, a) == 0
    assert probe.count_differing_bytes(bytes(n), b"\xff" * n) == n


def test_extract_bits():
    rng = random.Random(5)
    for _ in range(200):
        word_, mask = rng.getrandbits(64), rng.getrandbits(64)
        bits = [(word_ >> i) & 1 for i in range(64) if (mask >> i) & 1]
        assert probe.extract_bits(word_, mask) == sum(bit << i for i, bit in enumerate(bits))
