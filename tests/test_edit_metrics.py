"""OSA, true Damerau-Levenshtein, Indel, Hamming, Jaro and Jaro-Winkler, their
batch forms and the top-k selection, checked against plain references."""
import itertools
import random
from collections import deque

import numpy as np
import pytest

from reference import edit_metrics as ref

TDL_MESSAGE = "targets must be a sequence of target sequences"
SINGLE_TEXT = "targets must be an iterable of target sequences, not a single str/bytes"


# ---------------------------------------------------------------------------
# The references themselves


def _edit_graph_distances(source, alphabet, max_length):
    """Breadth-first search over single edits (insert, delete, substitute,
    swap two adjacent symbols): the unrestricted Damerau-Levenshtein metric."""
    dist = {source: 0}
    queue = deque([source])
    while queue:
        s = queue.popleft()
        d = dist[s]
        nxt = set()
        for i in range(len(s) + 1):
            if len(s) < max_length:
                for c in alphabet:
                    nxt.add(s[:i] + c + s[i:])
            if i < len(s):
                nxt.add(s[:i] + s[i + 1:])
                for c in alphabet:
                    nxt.add(s[:i] + c + s[i + 1:])
            if i + 1 < len(s):
                nxt.add(s[:i] + s[i + 1] + s[i] + s[i + 2:])
        for n in nxt:
            if n not in dist:
                dist[n] = d + 1
                queue.append(n)
    return dist


def test_true_damerau_reference_is_the_edit_graph_metric():
    words = ["".join(p) for n in range(5) for p in itertools.product("abc", repeat=n)]
    for q in words:
        graph = _edit_graph_distances(q, "abc", 5)
        for t in words:
            assert ref.true_damerau_levenshtein(q, t) == graph[t], (q, t)
            assert ref.osa(q, t) >= graph[t]


# ---------------------------------------------------------------------------
# Random inputs of every kind

ASCII = "abcd"
LATIN1 = "ab\u00e9\u00ff"
UCS2 = "ab\u0101\u20ac"
UCS4 = "ab\u0101\U0001f600"


def _text(rng, alphabet, n):
    return "".join(rng.choice(alphabet) for _ in range(n))


def _pair(rng, kind, n, m):
    """Two inputs of one kind plus their symbol sequences for the reference."""
    if kind == "bytes":
        q, t = _text(rng, ASCII, n).encode(), _text(rng, ASCII, m).encode()
        return q, t, q, t
    if kind == "bytes-str":
        q, t = _text(rng, LATIN1, n).encode("latin-1"), _text(rng, LATIN1, m)
        return q, t, q.decode("latin-1"), t
    if kind == "latin1":
        q, t = _text(rng, LATIN1, n), _text(rng, LATIN1, m)
        return q, t, q, t
    if kind == "ucs2":
        q, t = _text(rng, UCS2, n) + "\u0101", _text(rng, UCS2, m)
        return q, t, q, t
    if kind == "ucs2-ascii":
        q, t = _text(rng, ASCII, n), _text(rng, UCS2, m) + "\u20ac"
        return q, t, q, t
    if kind == "ucs4":
        q, t = _text(rng, UCS4, n), _text(rng, UCS4, m) + "\U0001f600"
        return q, t, q, t
    if kind == "tuple":
        # 1, 1.0 and True are one symbol.
        pool = [1, 1.0, True, 2, "x", None, (3,)]
        q = tuple(rng.choice(pool) for _ in range(n))
        t = tuple(rng.choice(pool) for _ in range(m))
        canon = lambda s: tuple(1 if x == 1 else x for x in s)  # noqa: E731
        return q, list(t), canon(q), canon(t)
    if kind == "str-list":
        q, t = _text(rng, ASCII, n), list(_text(rng, ASCII, m))
        return q, t, q, t
    raise AssertionError(kind)


KINDS = ["bytes", "bytes-str", "latin1", "ucs2", "ucs2-ascii", "ucs4", "tuple", "str-list"]
# Lengths on both sides of the one-word limit (64) and of the 8-bit token
# width (lengths summing to 127 / 128).
LENGTHS = [(0, 0), (0, 3), (3, 0), (1, 1), (5, 7), (20, 13), (63, 64), (64, 63), (64, 64), (65, 64), (64, 65),
           (65, 3), (3, 65), (70, 57), (120, 90)]


def _cases(kind, seed):
    rng = random.Random(f"{kind}-{seed}")
    for n, m in LENGTHS:
        yield _pair(rng, kind, n, m)
    for _ in range(12):
        yield _pair(rng, kind, rng.randrange(0, 12), rng.randrange(0, 12))


@pytest.mark.parametrize("kind", KINDS)
def test_distances_match_references(avx2, kind):
    for q, t, rq, rt in _cases(kind, 1):
        assert avx2.damerau_levenshtein_score(q, t) == ref.osa(rq, rt), (q, t)
        d = ref.true_damerau_levenshtein(rq, rt)
        assert avx2.true_damerau_levenshtein_score(q, t) == d, (q, t)
        assert avx2.true_damerau_levenshtein_normalized_score(q, t) == ref.normalized_by_max(d, len(rq), len(rt))
        assert avx2.damerau_levenshtein_normalized_score(q, t) == ref.normalized_by_max(
            ref.osa(rq, rt), len(rq), len(rt))
        d = ref.indel(rq, rt)
        assert avx2.indel_score(q, t) == d, (q, t)
        assert avx2.indel_normalized_score(q, t) == ref.indel_normalized(d, len(rq), len(rt))


@pytest.mark.parametrize("kind", KINDS)
def test_jaro_matches_reference(avx2, kind):
    for q, t, rq, rt in _cases(kind, 2):
        assert avx2.jaro_similarity(q, t) == ref.jaro(rq, rt), (q, t)
        assert avx2.jaro_winkler_similarity(q, t) == ref.jaro_winkler(rq, rt), (q, t)
        for weight, threshold, cap in [(0.25, 0.0, 2), (0.1, 0.95, 100), (0.5, 0.7, 0)]:
            assert avx2.jaro_winkler_similarity(
                q, t, prefix_weight=weight, prefix_threshold=threshold, prefix_cap=cap
            ) == ref.jaro_winkler(rq, rt, weight, threshold, cap), (q, t)


def _similar_pairs(rng, n):
    """Pairs with many matches, so Jaro windows and transpositions matter."""
    for _ in range(n):
        length = rng.choice([4, 5, 9, 31, 63, 64, 65, 100])
        base = [rng.choice("abcdef") for _ in range(length)]
        other = list(base)
        for _ in range(rng.randrange(0, 5)):
            i = rng.randrange(len(other))
            j = min(len(other) - 1, i + rng.randrange(0, 4))
            other[i], other[j] = other[j], other[i]
        if rng.random() < 0.5:
            del other[rng.randrange(len(other))]
        yield "".join(base), "".join(other)


def test_jaro_on_near_matches_both_forms(avx2):
    rng = random.Random(7)
    for q, t in _similar_pairs(rng, 300):
        expected = ref.jaro(q, t)
        assert avx2.jaro_similarity(q, t) == expected, (q, t)
        assert avx2.jaro_similarity(q.encode(), t.encode()) == expected
        # The same symbols as 16-bit tokens take the token kernel.
        assert avx2.jaro_similarity(q + "\u0101", t + "\u0101") == ref.jaro(q + "\u0101", t + "\u0101")
        assert avx2.jaro_winkler_similarity(q, t) == ref.jaro_winkler(q, t)


def test_transposition_heavy_distances(avx2):
    rng = random.Random(11)
    for q, t in _similar_pairs(rng, 150):
        for a, b in [(q, t), (t, q)]:
            assert avx2.damerau_levenshtein_score(a, b) == ref.osa(a, b), (a, b)
            assert avx2.true_damerau_levenshtein_score(a, b) == ref.true_damerau_levenshtein(a, b), (a, b)
            assert avx2.damerau_levenshtein_score(list(a), list(b)) == ref.osa(a, b)


def _equal_length_pair(rng, kind, n):
    # Some kinds add a wide symbol to one side; pick the other length to match.
    for m in (n, n + 1, n - 1):
        q, t, rq, rt = _pair(rng, kind, n, m)
        if len(rq) == len(rt):
            return q, t, rq, rt
    raise AssertionError(kind)


@pytest.mark.parametrize("kind", KINDS)
def test_hamming_matches_reference(avx2, kind):
    rng = random.Random(f"hamming-{kind}")
    for n in [1, 15, 16, 17, 31, 32, 33, 48, 64, 100]:
        q, t, rq, rt = _equal_length_pair(rng, kind, n)
        d = ref.hamming(rq, rt)
        assert avx2.hamming_score(q, t) == d, (q, t)
        assert avx2.hamming_normalized_score(q, t) == ref.hamming_normalized(d, len(rq))
