"""Levenshtein and OSA on every road past one word: the long step's strips
(one, two and more per lane, and past the strips kept on the stack), its band
windows (near-copies) and whole matrix (unrelated pairs), the word loops
below them, the batch's query table past 512 bytes; on both sides of each
length threshold, with cutoffs at the distance, and on the byte and token
routes, against a row-by-row reference itself checked against the plain one."""
import random

import numpy as np
import pytest

from reference import edit as lev_ref
from reference import edit_metrics as ref

ALPHABET = "abcdefghijklmnopqrstuvwxyz"
# 64/65: one word; 256/257: one strip per lane and two; 511-513 and
# 1024/1025: the batch's table and the first band's bound; 4000: bands that
# move through many windows; 8300: more strips than the stack keeps.
LENGTHS = [64, 65, 255, 256, 257, 511, 512, 513, 1024, 1025, 4000, 8300]
# Share of the symbols edited; None: an unrelated text.
MIXES = [None, 0.3, 0.1, 0.01]


def _codes(q, t):
    """Both sides as int arrays, equal symbols equal codes."""
    ids = {}
    return tuple(np.array([ids.setdefault(s, len(ids)) for s in side], dtype=np.int64) for side in (q, t))


def rows_distance(q, t, osa=False):
    """The plain programme of reference/edit.py (and reference/edit_metrics.py
    for OSA), one row per target symbol; within a row the insertion chain
    cur[j] = min(a[j], cur[j - 1] + 1) is the running minimum of a[j] - j."""
    a, b = _codes(q, t)
    m = len(a)
    j = np.arange(m + 1)
    prev = j.copy()
    before = None
    for i in range(1, len(b) + 1):
        best = np.empty(m + 1, dtype=np.int64)
        best[0] = i
        best[1:] = np.minimum(prev[1:] + 1, prev[:-1] + (a != b[i - 1]))
        if osa and i > 1 and m > 1:
            swapped = (a[1:] == b[i - 2]) & (a[:-1] == b[i - 1])
            best[2:] = np.where(swapped, np.minimum(best[2:], before[:-2] + 1), best[2:])
        before, prev = prev, np.minimum.accumulate(best - j) + j
    return int(prev[m])


def _mutate(rng, text, rate):
    """Substitutions, insertions, deletions and adjacent swaps at about `rate`
    per symbol."""
    out = []
    for c in text:
        r = rng.random()
        if r < rate / 4:
            out.append(rng.choice(ALPHABET))
        elif r < rate / 2:
            out += [c, rng.choice(ALPHABET)]
        elif r < 3 * rate / 4:
            continue
        elif r < rate and out:
            out += [c, out.pop()]
        else:
            out.append(c)
    return "".join(out)


KINDS = lev_ref.ROUTE_KINDS


def _check_levenshtein(module, a, b, d):
    for cutoff in (None, d - 1, d, d + 1):
        if cutoff is not None and cutoff < 0:
            continue
        want = lev_ref.with_cutoff(d, len(a), len(b), cutoff)
        assert module.levenshtein_score(a, b, cutoff) == want, (len(a), len(b), d, cutoff)
        assert module.levenshtein_score(b, a, cutoff) == want, (len(b), len(a), d, cutoff)


@pytest.mark.parametrize("n", LENGTHS)
def test_unrelated_and_near_pairs_on_every_route(avx2, n):
    rng = random.Random(f"roads-{n}")
    for i, rate in enumerate(MIXES):
        q = "".join(rng.choice(ALPHABET) for _ in range(n))
        t = "".join(rng.choice(ALPHABET) for _ in range(n + rng.randrange(-3, 4))) if rate is None else \
            _mutate(rng, q, rate)
        d, o = rows_distance(q, t), rows_distance(q, t, osa=True)
        for kind in (KINDS[i], KINDS[(i + 2) % 4]):
            a, b = lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, t)
            _check_levenshtein(avx2, a, b, d)
            assert avx2.damerau_levenshtein_score(a, b) == o, (kind, len(a), len(b))
            assert avx2.damerau_levenshtein_score(b, a) == o, (kind, len(b), len(a))
        # Batches: a long byte query keeps one table for every target, and
        # an identical target there has no common ends stripped first.
        a, b = q.encode(), t.encode()
        for cutoff in (None, d - 1, d):
            want = lev_ref.with_cutoff(d, len(a), len(b), cutoff)
            assert avx2.levenshtein_scores(a, [b, a], cutoff).tolist() == [want, 0], cutoff
        assert avx2.damerau_levenshtein_scores(a, [b, a]).tolist() == [o, 0]


def test_row_reference_agrees_with_the_plain_one():
    rng = random.Random(3)
    for n, m in [(0, 0), (0, 5), (7, 0), (1, 1), (30, 41), (80, 64), (150, 150)]:
        for pool in ("ab", ALPHABET):
            q = "".join(rng.choice(pool) for _ in range(n))
            t = _mutate(rng, q, 0.3)[:m] if n else "".join(rng.choice(pool) for _ in range(m))
            assert rows_distance(q, t) == lev_ref.levenshtein(q, t)
            assert rows_distance(q, t, osa=True) == ref.osa(q, t)


@pytest.mark.parametrize("n", [1100, 6000])
def test_bands_around_their_bounds(avx2, n):
    """Distances just below, at and above the first band's bound (128), a
    bound grown from a failed run, and one past which a band no longer pays:
    the band runs end exact or give the whole matrix its turn."""
    rng = random.Random(f"bands-{n}")
    base = "".join(rng.choice("acgt") for _ in range(n))
    for count in (1, 127, 128, 129, 300, 700):
        for place in ("start", "middle", "end"):
            # Other ends on each side (two substitutions): nothing is
            # stripped before the runs.
            shorter, longer = "#" + base + "#", "%" + lev_ref.insert(base, count, place) + "%"
            for a, b in ((shorter, longer), (longer.encode(), shorter.encode())):
                _check_levenshtein(avx2, a, b, count + 2)
                assert avx2.damerau_levenshtein_score(a, b) == count + 2


@pytest.mark.parametrize("n, m", [(300, 2600), (2600, 300), (1030, 1700), (5000, 4900)])
def test_length_gaps(avx2, n, m):
    """A short side against a long one: the band starts past the gap, and
    the shorter side is the one cut into words."""
    rng = random.Random(f"gaps-{n}-{m}")
    q = "".join(rng.choice("abcd") for _ in range(n))
    t = _mutate(rng, q, 0.05)
    t = (t * (m // len(t) + 1))[:m]
    d, o = rows_distance(q, t), rows_distance(q, t, osa=True)
    for kind in ("bytes", "wide"):
        a, b = lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, t)
        _check_levenshtein(avx2, a, b, d)
        assert avx2.damerau_levenshtein_score(a, b) == o


@pytest.mark.parametrize("words", [5, 8, 9, 16, 17, 40])
def test_transpositions_across_lanes(avx2, words):
    """OSA swaps straddling every word edge of a query of `words` words:
    the transposition's shift crosses from one lane's strip to the next."""
    rng = random.Random(f"swaps-{words}")
    n = 64 * words - 7
    q = [rng.choice(ALPHABET) for _ in range(n)]
    t = list(q)
    for edge in range(64, n - 1, 64):
        # Positions edge - 1 and edge: the top row of one word and the
        # bottom row of the next.
        if t[edge - 1] == t[edge]:
            t[edge] = "#"
        t[edge - 1], t[edge] = t[edge], t[edge - 1]
    # Different ends: no common prefix or suffix is stripped, which would
    # move the swaps off the edges.
    t[0] = t[-1] = "#"
    q, t = "".join(q), "".join(t)
    o = rows_distance(q, t, osa=True)
    assert o < rows_distance(q, t)
    for kind in ("bytes", "tuple"):
        a, b = lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, t)
        assert avx2.damerau_levenshtein_score(a, b) == o
        assert avx2.damerau_levenshtein_score(b, a) == o
