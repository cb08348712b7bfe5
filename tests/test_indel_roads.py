"""The Indel distance and the LCS length on each of their roads: the one-word
kernel, the direct byte tables of two to four words, the split kernels of
five to eight words, and past eight words the bands whose bound grows from
where a failed run gave up, or the whole matrix. Pairs on both sides of each
length threshold, unrelated, 30% and 10% apart and near-copies, every input
kind, against the plain references."""
import functools
import random

import pytest

from reference import edit as lev_ref
from reference import edit_metrics as ref

try:
    from quendril import _edit_probe as probe
except ImportError:
    probe = None

ALPHABET = "abcdefghijklmnopqrstuvwxyz"
KINDS = lev_ref.ROUTE_KINDS


# Each side of: one word, the direct tables (2 to 4 words), the split
# kernels (5 to 8 words) and the bands past eight words.
LENGTHS = [64, 65, 128, 129, 192, 193, 256, 257, 320, 512, 513, 1024, 1025]
MIXES = [None, 0.3, 0.1, 0.01]  # None: unrelated


@functools.lru_cache(maxsize=None)
def _cases():
    """(query, target, Indel distance) for every length and mix, the target
    of a length near the query's (exactly it in half the cases)."""
    rng = random.Random("indel-roads")
    cases = []
    for n in LENGTHS:
        for rate in MIXES:
            q = [rng.choice(ALPHABET) for _ in range(n)]
            t = [rng.choice(ALPHABET) for _ in range(n)] if rate is None else lev_ref.mutate(rng, q, rate, ALPHABET)
            if rng.random() < 0.5:
                t = (t + [rng.choice(ALPHABET) for _ in range(n)])[:n]
            cases.append((q, t, ref.indel(q, t)))
    return cases


@pytest.mark.parametrize("kind", KINDS)
def test_indel_on_every_road(avx2, kind):
    """Either side first; the pair, normalised and batch entries agree."""
    for q, t, d in _cases():
        a, b = lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, t)
        for x, y in ((a, b), (b, a)):
            assert avx2.indel_score(x, y) == d, (kind, len(x), len(y))
        assert avx2.indel_normalized_score(a, b) == ref.indel_normalized(d, len(a), len(b))
        assert list(avx2.indel_scores(a, [b, a])) == [d, 0]


@pytest.mark.skipif(probe is None, reason="the edit probe is built by developer builds only")
@pytest.mark.parametrize("width", [8, 16, 64])
def test_lcs_length_on_every_road(width):
    """The LCS length takes the same roads without the shared ends dropped."""
    for q, t, d in _cases()[::3]:
        qs, ts = [ord(c) for c in q], [ord(c) for c in t]
        assert probe.lcs_length(qs, ts, width) == (len(q) + len(t) - d) // 2, (len(q), len(t))


def _known_pair(rng, n, edits, where):
    """A long pair of known Indel distance: `edits` substitutions or
    insertions of a symbol the query lacks ('N'), spread over the pair or
    crowded at its start or end. The LCS is the query less its substituted
    symbols, so the distance is edits + substitutions."""
    q = [rng.choice("acgt") for _ in range(n)]
    span = {"even": (0, n), "start": (0, n // 8), "end": (n - n // 8, n)}[where]
    places = sorted(rng.sample(range(*span), edits))
    t, subs, last = [], 0, 0
    for p in places:
        t += q[last:p] + ["N"]
        if rng.random() < 0.5:
            subs += 1
            last = p + 1
        else:
            last = p
    t += q[last:]
    return q, t, edits + subs


@pytest.mark.parametrize("kind", ["bytes", "wide"])
@pytest.mark.parametrize("n,share", [(1025, 0.02), (1025, 0.3), (3000, 0.06), (3000, 0.3), (5000, 0.12)])
@pytest.mark.parametrize("where", ["even", "start", "end"])
def test_growing_bands_on_long_pairs(avx2, kind, n, share, where):
    """Bands that fail early (differences crowded at the start: the next
    bound overshoots and the whole matrix runs), late (crowded at the end:
    the run fails near its last column) or on the way, and the band just
    under half the matrix: exact whichever road ends the search."""
    rng = random.Random(f"{n}-{share}-{where}")
    span = n if where == "even" else n // 8
    q, t, d = _known_pair(rng, n, min(int(n * share), span), where)
    a, b = lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, t)
    assert avx2.indel_score(a, b) == d
    assert avx2.indel_score(b, a) == d


def test_long_unrelated_and_distant_pairs(avx2):
    """Past eight words on text: an unrelated pair (no band holds it) and a
    30%-apart one (bands fail, the predicted bound holds or the matrix runs)."""
    rng = random.Random("long-text")
    q = [rng.choice(ALPHABET) for _ in range(1100)]
    for t in ([rng.choice(ALPHABET) for _ in range(1200)], lev_ref.mutate(rng, q, 0.3, ALPHABET)):
        d = ref.indel(q, t)
        for kind in ("str", "wide"):
            a, b = lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, t)
            assert avx2.indel_score(a, b) == d
            assert avx2.indel_score(b, a) == d
