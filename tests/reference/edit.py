"""Plain full-matrix Levenshtein and random inputs of every kind the edit
metrics take."""
import numpy as np


def levenshtein(q, t):
    """Least number of single-symbol insertions, deletions and substitutions
    turning q into t; symbols compare with ==."""
    n, m = len(q), len(t)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            cost = 0 if q[i - 1] == t[j - 1] else 1
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost)
    return d[n][m]


def with_cutoff(distance, n, m, cutoff):
    """What a kernel with a score cutoff returns: the distance when it is at
    most the cutoff, else cutoff + 1; an empty side ignores the cutoff."""
    if cutoff is None or cutoff == -1 or n == 0 or m == 0:
        return distance
    return distance if distance <= cutoff else cutoff + 1


def normalized(distance, n, m):
    """1 - d / max(n, m): 1.0 for two empty inputs, 0.0 once d reaches max."""
    longest = max(n, m)
    if longest == 0:
        return 1.0
    x = distance / longest
    return 0.0 if x >= 1.0 else 1.0 - x


def comparable(q, t):
    """The symbol lists the metric compares: code units when both inputs are
    bytes or one-byte str (compared in place), the elements otherwise."""

    def byte_compatible(x):
        return isinstance(x, bytes) or (isinstance(x, str) and all(ord(c) < 256 for c in x))

    if byte_compatible(q) and byte_compatible(t):
        return [c if isinstance(c, int) else ord(c) for c in q], [c if isinstance(c, int) else ord(c) for c in t]
    return list(q), list(t)


# Symbol pools per input kind; small pools so that random pairs share symbols.
_ASCII = "abcdefgh"
_LATIN1 = "ab\u00e0\u00e9\u00ff"
_TWO_BYTE = "ab\u0100\u010d\u4e00\uffff"
_FOUR_BYTE = "ab\u00e9\u4e00\U0001f600\U0010ffff"
# 1, 1.0 and True are one symbol, as are 2 and 2.0; the others are distinct.
_HASHABLES = (1, 1.0, True, 2, 2.0, "x", None, (1, 2), frozenset({3}), b"y", -7)

KINDS = ("bytes", "str1", "latin1", "str2", "str4", "hashables", "array_items", "bytes_vs_str1", "str1_vs_str2",
         "str_vs_list", "bytes_vs_ints")


def _text(rng, pool, n):
    return "".join(pool[i] for i in rng.integers(0, len(pool), size=n))


def random_input(rng, kind, n):
    """One input of `kind` and length n."""
    if kind == "bytes":
        return bytes(rng.integers(0, 6, size=n, dtype=np.uint8) * 51)
    if kind == "str1":
        return _text(rng, _ASCII, n)
    if kind == "latin1":
        return _text(rng, _LATIN1, n)
    if kind == "str2":
        return _text(rng, _TWO_BYTE, n)
    if kind == "str4":
        return _text(rng, _FOUR_BYTE, n)
    if kind == "hashables":
        return tuple(_HASHABLES[i] for i in rng.integers(0, len(_HASHABLES), size=n))
    if kind == "array_items":
        # numpy scalars hash and compare like the Python numbers they equal
        return tuple(rng.integers(0, 5, size=n).astype(rng.choice(["int8", "uint16", "int64", "float64"])))
    if kind == "array":
        return rng.integers(0, 5, size=n).astype(rng.choice(["int8", "uint16", "int32", "int64", "float32"]))
    raise ValueError(kind)


def random_pair(rng, kind, n, m):
    """A (query, target) pair of `kind`; mixed kinds put different input
    kinds on the two sides."""
    mixed = {
        "bytes_vs_str1": ("bytes", "str1"),
        "str1_vs_str2": ("str1", "str2"),
        "str_vs_list": ("str1", "list"),
        "bytes_vs_ints": ("bytes", "ints"),
    }
    if kind not in mixed:
        return random_input(rng, kind, n), random_input(rng, kind, m)
    qk, tk = mixed[kind]
    if rng.random() < 0.5:
        qk, tk = tk, qk
        n, m = m, n

    def make(k, length):
        if k == "list":
            return list(_text(rng, _ASCII, length))
        if k == "ints":
            return [int(v) * 51 for v in rng.integers(0, 6, size=length)]
        if k == "str1" and kind == "bytes_vs_str1":
            return _text(rng, "\x00\x33\x66\x99\xcc\xff", length)
        return random_input(rng, k, length)

    return make(qk, n), make(tk, m)


# Inputs that take each road of the edit metrics: bytes and one-byte str the
# byte route, "wide" (two-byte storage) the 16-bit token route, "tuple"
# (hashable objects) the 64-bit one.
ROUTE_KINDS = ["bytes", "str", "wide", "tuple"]


def as_kind(kind, symbols):
    """One input of `kind` from a str or a list of one-character strings."""
    text = "".join(symbols)
    if kind == "bytes":
        return text.encode("latin-1")
    if kind == "str":
        return text
    if kind == "wide":  # one symbol past one byte; shared by both sides of a pair
        return text + "\u0101"
    if kind == "tuple":
        return tuple(symbols)
    raise AssertionError(kind)


def mutate(rng, seq, rate, pool):
    """The symbols of `seq` with substitutions, insertions and deletions at
    about `rate` per symbol, drawn from `pool`; a list."""
    out = []
    for symbol in seq:
        r = rng.random()
        if r < rate / 3:
            out.append(rng.choice(pool))
        elif r < 2 * rate / 3:
            out += [symbol, rng.choice(pool)]
        elif r >= rate:
            out.append(symbol)
    return out


def insert(base, count, place, symbol="j"):
    """`base` with `count` copies of `symbol` at the start, spread evenly over
    the middle, or at the end. With a symbol `base` lacks nowhere near, the
    distance is the count: the length gap bounds it below."""
    if place == "start":
        return symbol * count + base
    if place == "end":
        return base + symbol * count
    step = len(base) // (count + 1)
    pieces = [base[step * i:step * (i + 1)] for i in range(count)]
    return symbol.join(pieces) + symbol + base[step * count:]
