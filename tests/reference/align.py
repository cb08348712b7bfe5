"""Plain alignment-score references (full dynamic-programming recurrences, one
row at a time) and random alignment inputs of every kind.

A gap of k symbols scores gap_open + (k - 1) * gap_extend; scores are
maximised. The local reference: H is 0 on the empty prefixes and a gap that
starts at a border pays gap_open there, like any other gap.
"""
import numpy as np

NEG = -(1 << 62)


def symbols(seq):
    """The symbols of one alignment input as Python values that compare equal
    exactly when the native code sees one symbol: numeric arrays by the bit
    pattern of their elements, everything else by Python equality."""
    if isinstance(seq, np.ndarray):
        return seq.reshape(-1).view(f"u{seq.dtype.itemsize}").tolist()
    return list(seq)


def _codes(query, target):
    table = {}
    q = [table.setdefault(x, len(table)) for x in symbols(query)]
    t = [table.setdefault(x, len(table)) for x in symbols(target)]
    return np.array(q, dtype=np.int64), np.array(t, dtype=np.int64)


def sw_score(query, target, match=2, mismatch=-1, gap_open=-1, gap_extend=None):
    """Best local alignment score (Smith-Waterman / Gotoh), never negative."""
    if gap_extend is None:
        gap_extend = gap_open
    q, t = _codes(query, target)
    n, m = len(q), len(t)
    if n == 0 or m == 0:
        return 0
    # Along a row, a horizontal gap either extends (gap_extend) or reopens
    # from a cell whose best is that same gap (gap_open): the step is the
    # larger of the two.
    step = max(gap_open, gap_extend)
    k = np.arange(m, dtype=np.int64)
    h_prev = np.zeros(m + 1, dtype=np.int64)
    v_prev = np.full(m, NEG, dtype=np.int64)
    best = 0
    for i in range(n):
        s = np.where(t == q[i], match, mismatch)
        v = np.maximum(np.maximum(v_prev + gap_extend, h_prev[1:] + gap_open), NEG)
        b = np.maximum(np.maximum(h_prev[:-1] + s, v), 0)
        # w[j] = max over k < j of (b_full[k] + gap_open + (j - 1 - k) * step),
        # b_full[0] standing for the border column (H = 0).
        b_full = np.concatenate(([0], b[:-1]))
        w = np.maximum.accumulate(b_full + gap_open - k * step) + k * step
        h = np.maximum(b, w)
        best = max(best, int(h.max()))
        h_prev = np.concatenate(([0], h))
        v_prev = v
    return best


# ---------------------------------------------------------------- inputs

INT_DTYPES = ["int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64"]
FLOAT_DTYPES = ["float16", "float32", "float64"]
KINDS = ["bytes", "str1", "str2", "str4", "tuple"] + INT_DTYPES + FLOAT_DTYPES


def _alphabet(kind, size, rng):
    """`size` distinct symbols of one input kind."""
    if kind == "bytes":
        return [int(x) for x in rng.choice(256, size, replace=False)]
    if kind.startswith("str"):
        base = {"str1": 0x20, "str2": 0x400, "str4": 0x1F300}[kind]
        return [chr(base + int(x)) for x in rng.choice(256 if kind != "str1" else 0xDF, size, replace=False)]
    if kind == "tuple":
        pool = [1, "a", (2, 3), None, b"x", 2.5, frozenset({1}), "b", -7, ("z",)]
        extra = [f"s{i}" for i in range(max(0, size - len(pool)))]
        return (pool + extra)[:size]
    dtype = np.dtype(kind)
    if dtype.kind == "f":
        values = rng.standard_normal(size * 2).astype(dtype)
        values = np.unique(values.view(f"u{dtype.itemsize}"))[:size].view(dtype)
        return list(values)
    info = np.iinfo(dtype)
    values = rng.integers(max(info.min, -(1 << 40)), min(info.max, 1 << 40), size * 2, dtype=np.int64, endpoint=True)
    values = np.unique(values.astype(dtype))[:size]
    return list(values)


def make_input(kind, items):
    """One alignment input of `kind` holding the given symbols."""
    if kind == "bytes":
        return bytes(items)
    if kind.startswith("str"):
        return "".join(items)
    if kind == "tuple":
        return tuple(items)
    return np.array(items, dtype=kind)


def random_pair(kind, rng, len_q, len_t, alphabet_size, similar=False):
    """A (query, target) pair of one kind over at most `alphabet_size`
    symbols; `similar` makes the target a mutated copy of the query."""
    alphabet = _alphabet(kind, alphabet_size, rng)
    q = [alphabet[int(i)] for i in rng.integers(0, len(alphabet), len_q)]
    if similar and len_q:
        t = []
        for x in q:
            r = rng.random()
            if r < 0.1:
                continue
            if r < 0.2:
                t.append(alphabet[int(rng.integers(0, len(alphabet)))])
            else:
                t.append(x)
            if r > 0.95:
                t.append(alphabet[int(rng.integers(0, len(alphabet)))])
        t = t[:len_t] if len_t < len(t) else t
    else:
        t = [alphabet[int(i)] for i in rng.integers(0, len(alphabet), len_t)]
    return make_input(kind, q), make_input(kind, t)


def lane_width(score_bound):
    """The automatic lane width of a score bound."""
    if score_bound <= 127:
        return 8
    if score_bound <= 32767:
        return 16
    if score_bound <= 2147483647:
        return 32
    return 64


def score_bound(len_q, len_t, *scores):
    return (len_q + len_t) * max(abs(s) for s in scores)


def nw_score(query, target, match=2, mismatch=-1, gap_open=-1, gap_extend=None):
    """Global alignment score (Needleman-Wunsch / Gotoh). Row and column 0
    hold one gap each (H(i, 0) = gap_open + (i - 1) * gap_extend); a gap that
    meets the border starts a new gap there."""
    if gap_extend is None:
        gap_extend = gap_open
    q, t = _codes(query, target)
    n, m = len(q), len(t)
    if n == 0 and m == 0:
        return 0
    if n == 0 or m == 0:
        return gap_open + (n + m - 1) * gap_extend
    # Along a row, a horizontal gap either extends (gap_extend) or reopens
    # from a cell whose best is that same gap (gap_open).
    step = max(gap_open, gap_extend)
    k = np.arange(m, dtype=np.int64)
    h_prev = np.concatenate(([0], gap_open + k * gap_extend))
    v_prev = np.full(m, NEG, dtype=np.int64)
    for i in range(n):
        s = np.where(t == q[i], match, mismatch)
        v = np.maximum(np.maximum(v_prev + gap_extend, h_prev[1:] + gap_open), NEG)
        b = np.maximum(h_prev[:-1] + s, v)
        border = gap_open + i * gap_extend
        # w[j] = max over k <= j of (b_full[k] + gap_open + (j - k) * step),
        # b_full[0] being the border column H(i, 0).
        b_full = np.concatenate(([border], b[:-1]))
        w = np.maximum.accumulate(b_full + gap_open - k * step) + k * step
        h_prev = np.concatenate(([border], np.maximum(b, w)))
        v_prev = v
    return int(h_prev[m])
