"""Levenshtein, Indel and Jaro at every length: both sides of the 64-symbol
word boundaries and beyond 1000 symbols, with and without cutoffs, on the byte
and token routes and through every entry point, against the plain references;
and the token patterns' memory on inputs with many distinct symbols."""
import functools
import itertools
import os
import random
import subprocess
import sys

import pytest

from reference import edit as lev_ref
from reference import edit_metrics as ref

BOUNDARY_LENGTHS = [63, 64, 65, 127, 128, 129, 191, 193, 257]


KINDS = lev_ref.ROUTE_KINDS


def _pairs(seed, lengths, rates=(0.02, 0.1, 0.5)):
    """Similar and dissimilar pairs around each length, both ways round."""
    rng = random.Random(seed)
    for n in lengths:
        for rate in rates:
            pool = rng.choice(["ab", "acgt", "abcdefghijklmnopqrstuvwxyz"])
            q = [rng.choice(pool) for _ in range(n)]
            t = lev_ref.mutate(rng, q, rate, pool)
            if rng.random() < 0.5:
                q, t = t, q
            yield q, t


def _cutoffs(d, n, m):
    return sorted({None, -1, 0, 1, max(0, d // 2), max(0, d - 1), d, d + 1, d + 10, abs(n - m), n + m + 5},
                  key=lambda c: (c is not None, c))


@pytest.mark.parametrize("kind", KINDS)
def test_levenshtein_at_word_boundaries(avx2, kind):
    for q, t in _pairs(f"lev-{kind}", BOUNDARY_LENGTHS):
        a, b = lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, t)
        d = lev_ref.levenshtein(list(a), list(b))
        for cutoff in _cutoffs(d, len(a), len(b)):
            want = lev_ref.with_cutoff(d, len(a), len(b), cutoff)
            assert avx2.levenshtein_score(a, b, cutoff) == want, (len(a), len(b), cutoff)
            assert avx2.levenshtein_normalized_score(a, b, cutoff) == lev_ref.normalized(want, len(a), len(b))
            # The batch: this target beside short ones that keep the fast route out.
            got = avx2.levenshtein_scores(a, [b, a[:3]], cutoff)
            assert got[0] == want, (len(a), len(b), cutoff)


@pytest.mark.parametrize("n", [1000, 1100])
def test_long_pairs_every_entry_point(avx2, n):
    """Pairs above 1000 symbols: the banded runs (cutoffs), band doubling (no
    cutoff), the LCS and the Jaro search, on bytes and tokens, through pair,
    batch, top-k and extract."""
    rng = random.Random(n)
    pool = "acgt"
    q = [rng.choice(pool) for _ in range(n)]
    near = lev_ref.mutate(rng, q, 0.06, pool)
    far = [rng.choice(pool) for _ in range(n + 7)]
    d_near = lev_ref.levenshtein(q, near)
    d_far = lev_ref.levenshtein(q, far)
    i_near, i_far = ref.indel(q, near), ref.indel(q, far)
    j_near, j_far = ref.jaro(q, near), ref.jaro(q, far)
    for kind in ("bytes", "wide"):
        a, b, c = lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, near), lev_ref.as_kind(kind, far)
        # A common last symbol (the wide kind's) changes neither distance.
        d_near_k, d_far_k, i_near_k, i_far_k = d_near, d_far, i_near, i_far
        j_near_k, j_far_k = j_near, j_far
        if kind == "wide":
            j_near_k, j_far_k = ref.jaro(list(a), list(b)), ref.jaro(list(a), list(c))
        for cutoff in (None, 0, d_near_k // 2, d_near_k - 1, d_near_k, d_near_k + 10, d_far_k - 1, d_far_k):
            want = [lev_ref.with_cutoff(d, len(a), len(x), cutoff) for d, x in ((d_near_k, b), (d_far_k, c))]
            assert [avx2.levenshtein_score(a, x, cutoff) for x in (b, c)] == want, cutoff
            assert list(avx2.levenshtein_scores(a, [b, c], cutoff)) == want, cutoff
        assert [avx2.indel_score(a, x) for x in (b, c)] == [i_near_k, i_far_k]
        assert list(avx2.indel_scores(a, [b, c])) == [i_near_k, i_far_k]
        assert avx2.indel_normalized_score(a, b) == ref.indel_normalized(i_near_k, len(a), len(b))
        assert [avx2.jaro_similarity(a, x) for x in (b, c)] == [j_near_k, j_far_k]
        assert list(avx2.jaro_similarities(a, [b, c])) == [j_near_k, j_far_k]
        targets = [c, b, a[:5]]
        top = avx2.levenshtein_top_k(a, targets, k=2)
        assert sorted(top, key=lambda e: e[2]) == [(c, d_far_k, 0), (b, d_near_k, 1)]
        assert avx2.extract(a, targets, scorer=0, k=2) == top
        assert avx2.indel_top_k(a, targets, k=1) == [(b, i_near_k, 1)]
        assert avx2.extract(a, targets, scorer=8, k=2) == avx2.indel_top_k(a, targets, k=2)
        assert avx2.jaro_top_k(a, targets, k=1) == [(b, j_near_k, 1)]
        assert avx2.extract(a, targets, scorer=6, k=3) == avx2.jaro_top_k(a, targets, k=3)


@pytest.mark.parametrize("kind", KINDS)
def test_indel_and_jaro_at_word_boundaries(avx2, kind):
    for q, t in _pairs(f"lcs-{kind}", BOUNDARY_LENGTHS + [3, 40]):
        a, b = lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, t)
        ra, rb = list(a), list(b)
        d = ref.indel(ra, rb)
        assert avx2.indel_score(a, b) == d, (len(a), len(b))
        assert avx2.indel_normalized_score(a, b) == ref.indel_normalized(d, len(a), len(b))
        assert list(avx2.indel_scores(a, [b, a])) == [d, 0]
        j = ref.jaro(ra, rb)
        assert avx2.jaro_similarity(a, b) == j, (len(a), len(b))
        assert avx2.jaro_winkler_similarity(a, b) == ref.jaro_winkler(ra, rb)
        assert list(avx2.jaro_similarities(a, [b, a[:2]])) == [j, ref.jaro(ra, ra[:2])]


def test_jaro_batch_mixes_short_and_long_targets(avx2):
    """One target past the four-lane classes among short ones: every target
    keeps the value of its pair, on both similarity functions and top-k."""
    rng = random.Random(7)
    for qn in (10, 64, 200, 256, 300):
        q = "".join(rng.choice("abcde") for _ in range(qn)).encode()
        targets = ["".join(lev_ref.mutate(rng, list(q.decode()), rate, "abc")).encode() for rate in (0.0, 0.1, 0.5)]
        targets += [q * 2, b"", q[:1], (q * 3)[:257]]
        want = [ref.jaro(list(q), list(t)) for t in targets]
        assert list(avx2.jaro_similarities(q, targets)) == want
        want_w = [ref.jaro_winkler(list(q), list(t)) for t in targets]
        assert list(avx2.jaro_winkler_similarities(q, targets)) == want_w
        assert avx2.extract(q, targets, scorer=7, k=4) == avx2.jaro_winkler_top_k(q, targets, k=4)


def _distinct_pair(rng, n):
    """Two tuples over many distinct symbols: more shared symbols x words than
    the whole-row patterns may take, so the query keeps positions only."""
    symbols = list(range(n))
    q = tuple(rng.sample(symbols, n))
    t = list(q)
    for _ in range(n // 10):
        t[rng.randrange(n)] = rng.randrange(n)
    return q, tuple(t[: n - 5])


@functools.lru_cache(maxsize=None)
def _osa_of_distinct(q, t):
    return ref.osa(q, t)


def test_many_distinct_symbols(avx2):
    rng = random.Random(12)
    q, t = _distinct_pair(rng, 700)
    d = lev_ref.levenshtein(q, t)
    for cutoff in (None, 0, d // 2, d - 1, d, d + 10):
        assert avx2.levenshtein_score(q, t, cutoff) == lev_ref.with_cutoff(d, len(q), len(t), cutoff)
    assert avx2.indel_score(q, t) == ref.indel(q, t)
    assert avx2.damerau_levenshtein_score(q, t) == _osa_of_distinct(q, t)
    assert avx2.jaro_similarity(q, t) == ref.jaro(q, t)
    assert list(avx2.levenshtein_scores(q, [t, q])) == [d, 0]


MEMORY_PROBE = r"""
import resource, sys
from quendril import _avx2 as m
n = int(sys.argv[1])
query = tuple(range(n))
reverse = query[::-1]
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
short = (1, 2, 3, 4)
results = [m.levenshtein_score(query, short), m.levenshtein_scores(query, [short])[0],
           m.levenshtein_top_k(query, [short], 1)[0][1], m.extract(query, [short], scorer=0, k=1)[0][1],
           m.indel_score(query, short), m.damerau_levenshtein_score(query, short),
           m.levenshtein_score(query[:20000], reverse[-20000:], 10),
           m.jaro_similarity(query[:20000], reverse[-20000:]) > 0]
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print((after - before) // 1024, *results)
"""


@pytest.mark.parametrize("n", [100_000, 1_000_000])
def test_distinct_symbol_patterns_take_linear_memory(avx2, n):
    """Once a query pattern per distinct symbol: 100,000 distinct symbols took
    1.6 GB and a million ended in MemoryError."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    out = subprocess.run([sys.executable, "-c", MEMORY_PROBE, str(n)], capture_output=True, text=True, env=env,
                         timeout=300, check=True).stdout.split()
    grown_mib = int(out[0])
    assert out[1:] == [str(n - 4)] * 6 + ["11", "True"]
    assert grown_mib < 64 + n // 5_000, out


# --- Long queries: multi-word OSA and the four-lane kernels past 256 / 512 ---


def _transpose(rng, seq, rate):
    """Adjacent swaps at about `rate` per symbol, then a few other edits."""
    out = list(seq)
    for i in range(len(out) - 1):
        if rng.random() < rate:
            out[i], out[i + 1] = out[i + 1], out[i]
    return lev_ref.mutate(rng, out, rate / 2, sorted(set(seq)) or ["a"])


_OSA_POOLS = {"bytes": "ab", "str": "abc", "wide": "ab\u0101", "tuple": "ab\u0101"}


@functools.lru_cache(maxsize=None)
def _osa_cases(kind):
    """Pairs whose queries span one to eleven words, with their distances."""
    rng = random.Random(f"osa-{kind}")
    pool = _OSA_POOLS[kind]
    cases = []
    for n in (65, 128, 129, 300, 513, 640):
        for rate in (0.05, 0.3):
            q = [rng.choice(pool) for _ in range(n)]
            t = _transpose(rng, q, rate)
            if rng.random() < 0.5:
                t = t[: len(t) - rng.randrange(1, 20)]
            a, b = lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, t)
            if kind == "wide":  # the helper appends a common wide symbol
                a, b = "".join(q), "".join(t)
            cases.append((a, b, ref.osa(list(a), list(b))))
    return cases


@pytest.mark.parametrize("kind", ["bytes", "str", "wide", "tuple"])
def test_osa_past_one_word(avx2, kind):
    """The transposition term carried across words, on the byte route and
    every token width, through the pair, normalised and batch entries."""
    for a, b, d in _osa_cases(kind):
        assert avx2.damerau_levenshtein_score(a, b) == d, (len(a), len(b))
        assert avx2.damerau_levenshtein_normalized_score(a, b) == ref.normalized_by_max(d, len(a), len(b))
    a, b, d = _osa_cases(kind)[-1]
    assert list(avx2.damerau_levenshtein_scores(a, [b, a, a[:0]])) == [d, 0, len(a)]


def _long_batch(n, seed):
    """A query of n bytes and targets that fill and split four-lane groups:
    similar and dissimilar ones of about its length (60 bytes past 700, to
    keep the references quick), tiny and empty ones."""
    rng = random.Random(seed)
    pool = "abcd"
    q = [rng.choice(pool) for _ in range(n)]
    span = n if n <= 700 else 60
    targets = [
        _transpose(rng, q[:span], 0.05),
        [rng.choice(pool) for _ in range(span + 3)],
        lev_ref.mutate(rng, q[:span], 0.2, pool),
        q[: n // 2] if n <= 700 else q[:40],
        [],
        q[:1],
        [rng.choice(pool) for _ in range(37)],
    ]
    return "".join(q).encode(), ["".join(t).encode() for t in targets]


@functools.lru_cache(maxsize=None)
def _long_batch_case(n):
    q, targets = _long_batch(n, f"long-{n}")
    lq = list(q)
    return q, targets, {
        "lev": [lev_ref.levenshtein(lq, list(t)) for t in targets],
        "osa": [ref.osa(lq, list(t)) for t in targets],
        "indel": [ref.indel(lq, list(t)) for t in targets],
    }


@pytest.mark.parametrize("n", [257, 512, 513, 640, 1024, 1025, 2048, 2049])
def test_long_query_batches(avx2, n):
    """Queries across the ends of the four-lane word classes (512 bytes) and
    of the run-time word count (1024, 2048): the batch values equal the pair
    references, with and without cutoffs."""
    q, targets, want = _long_batch_case(n)
    assert list(avx2.levenshtein_scores(q, targets)) == want["lev"]
    for cutoff in (0, 3, 40):
        assert list(avx2.levenshtein_scores(q, targets, cutoff)) == [
            lev_ref.with_cutoff(d, len(q), len(t), cutoff) for d, t in zip(want["lev"], targets)]
    assert list(avx2.damerau_levenshtein_scores(q, targets)) == want["osa"]
    assert list(avx2.damerau_levenshtein_normalized_scores(q, targets)) == [
        ref.normalized_by_max(d, len(q), len(t)) for d, t in zip(want["osa"], targets)]
    assert list(avx2.indel_scores(q, targets)) == want["indel"]
    assert avx2.damerau_levenshtein_top_k(q, targets, k=2) == ref.top_k(targets, want["osa"], 2, False)


@pytest.mark.parametrize("n", [200, 257, 300, 512, 513])
def test_jaro_batches_past_256(avx2, n):
    """Queries and targets across 256 and 512 bytes, with long targets against
    short queries too."""
    rng = random.Random(n)
    for pool in ("ab", "abcdefghij"):
        q = [rng.choice(pool) for _ in range(n)]
        targets = [_transpose(rng, q, 0.1), lev_ref.mutate(rng, q, 0.3, pool), q * 2, q[: n // 3], [], q[:1],
                   [rng.choice(pool) for _ in range(513)], [rng.choice(pool) for _ in range(300)]]
        a, ts = "".join(q).encode(), ["".join(t).encode() for t in targets]
        assert list(avx2.jaro_similarities(a, ts)) == [ref.jaro(q, t) for t in targets]
        assert list(avx2.jaro_winkler_similarities(a, ts)) == [ref.jaro_winkler(q, t) for t in targets]


@pytest.mark.parametrize("n", [700, 1100, 2100])
def test_osa_swaps_at_word_boundaries(avx2, n):
    """One adjacent swap on either side of a word boundary costs 1 on every
    route: the pair (bytes and tokens), the batch lanes and the pair kernel
    past them."""
    query = "".join("abcdefgh"[i % 8] for i in range(n))
    targets = []
    for i in (0, 62, 63, 64, 511, 512, 575, 1023, 2047, n - 2):
        if i + 1 < n:
            t = list(query)
            t[i], t[i + 1] = t[i + 1], t[i]
            targets.append("".join(t))
    for t in targets[:4] + targets[-1:]:
        assert avx2.damerau_levenshtein_score(query, t) == 1
        assert avx2.damerau_levenshtein_score(query + "\u0101", t + "\u0101") == 1
    assert list(avx2.damerau_levenshtein_scores(query.encode(), [t.encode() for t in targets])) == [1] * len(targets)


# --- Either side longer, common ends, and band runs on long pairs ---

SIDE_LENGTHS = [63, 64, 65, 127, 128, 129, 255, 256, 257]


@functools.lru_cache(maxsize=None)
def _side_cases(kind):
    """Pairs of two different lengths across the word boundaries, with their
    Levenshtein, Indel and OSA distances."""
    rng = random.Random(f"sides-{kind}")
    cases = []
    for _ in range(8):
        n, m = rng.sample(SIDE_LENGTHS, 2)
        pool = rng.choice(["ab", "acgt", "abcdefghijklmnopqrstuvwxyz"])
        q = [rng.choice(pool) for _ in range(n)]
        t = (lev_ref.mutate(rng, q, rng.choice([0.05, 0.5]), pool) + [rng.choice(pool) for _ in range(m)])[:m]
        a, b = lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, t)
        ra, rb = list(a), list(b)
        cases.append((a, b, lev_ref.levenshtein(ra, rb), ref.indel(ra, rb), ref.osa(ra, rb)))
    return cases


@pytest.mark.parametrize("kind", KINDS)
def test_either_side_longer(avx2, kind):
    """The longer side may come first or second (a query past a word against
    a shorter target, and the reverse), with cutoffs below, at and above the
    distance."""
    for a, b, d, indel, osa in _side_cases(kind):
        for x, y in ((a, b), (b, a)):
            for cutoff in (None, 0, max(0, d - 1), d, d + 1):
                want = lev_ref.with_cutoff(d, len(x), len(y), cutoff)
                assert avx2.levenshtein_score(x, y, cutoff) == want, (len(x), len(y), cutoff)
            assert avx2.indel_score(x, y) == indel, (len(x), len(y))
            assert avx2.damerau_levenshtein_score(x, y) == osa, (len(x), len(y))


def test_common_ends_around_transpositions(avx2):
    """Every short middle over two symbols inside shared prefixes and
    suffixes that a transposition or an edit could reach across: the four
    edit distances equal the references on the whole inputs."""
    words = ["".join(p) for n in range(4) for p in itertools.product("ab", repeat=n)]
    ends = ["", "a", "ab", "ba"]
    for x in words:
        for y in words:
            for pre in ends:
                for post in ends:
                    q, t = pre + x + post, pre + y + post
                    assert avx2.true_damerau_levenshtein_score(q, t) == ref.true_damerau_levenshtein(q, t), (q, t)
                    assert avx2.damerau_levenshtein_score(q, t) == ref.osa(q, t), (q, t)
                    assert avx2.indel_score(q, t) == ref.indel(q, t), (q, t)
                    assert avx2.levenshtein_score(q, t) == lev_ref.levenshtein(q, t), (q, t)


@pytest.mark.parametrize("kind", ["bytes", "wide", "tuple"])
def test_common_ends_leave_one_side_empty(avx2, kind):
    """Once the shared ends are dropped one side may be empty: the distance
    is what the other keeps, and a cutoff below it still caps it (the
    inputs were not empty)."""
    core = list("abcab" * 30)
    for q, t in [(core, core + list("xyz")), (list("xy") + core, core), (core[:70] + list("q") + core[70:], core)]:
        a, b = lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, t)
        d = abs(len(a) - len(b))
        for x, y in ((a, b), (b, a)):
            for cutoff in (None, 0, d - 1, d, d + 1):
                assert avx2.levenshtein_score(x, y, cutoff) == lev_ref.with_cutoff(d, len(x), len(y), cutoff)
            assert avx2.indel_score(x, y) == d
            assert avx2.damerau_levenshtein_score(x, y) == d
            assert avx2.true_damerau_levenshtein_score(x, y) == d


def _known_pair(seed, n, edits, where, kind):
    """A long pair of known distances: `edits` substitutions and insertions
    of a symbol the query lacks, spread over the whole pair or crowded at
    its start or end, or as one run of insertions at either end. Each new
    symbol costs one edit (two in Indel for a
    substitution), and no other edit helps."""
    rng = random.Random(seed)
    q = [rng.choice("acgt") for _ in range(n)]
    if where in ("front", "back"):  # one run of insertions: the path hugs the band's edge
        run = ["N"] * edits
        return lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, run + q if where == "front" else q + run), edits, edits
    span = {"even": (0, n), "start": (0, n // 20), "end": (n - n // 20, n)}[where]
    places = sorted(rng.sample(range(*span), edits))
    t, subs, last = [], 0, 0
    for p in places:
        t += q[last:p]
        if rng.random() < 0.5:
            t += ["N"]  # substitution
            subs += 1
            last = p + 1
        else:
            t += ["N"]  # insertion
            last = p
    t += q[last:]
    return lev_ref.as_kind(kind, q), lev_ref.as_kind(kind, t), edits, edits + subs


@pytest.mark.parametrize("kind", ["bytes", "wide"])
@pytest.mark.parametrize("n,edits", [(3000, 40), (100_000, 900)])
@pytest.mark.parametrize("where", ["even", "start", "end", "front", "back"])
def test_band_runs_on_long_pairs(avx2, kind, n, edits, where):
    """Bands that start narrow and grow until the distance fits, and bands
    under a cutoff, on pairs far longer than the distance: exact at and under
    the cutoff, cutoff + 1 above it, either side first."""
    a, b, d, indel = _known_pair(f"{n}-{where}", n, edits, where, kind)
    for x, y in ((a, b), (b, a)):
        for cutoff in (None, 0, d // 2, d - 1, d, d + 1, d + 10, 2 * d):
            want = lev_ref.with_cutoff(d, len(x), len(y), cutoff)
            assert avx2.levenshtein_score(x, y, cutoff) == want, cutoff
        assert avx2.indel_score(x, y) == indel
        assert avx2.damerau_levenshtein_score(x, y) == d
