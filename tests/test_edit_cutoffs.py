"""Levenshtein under a score cutoff at the cutoff's edge, on every road that
takes one (pair, normalised pair, batch, normalised batch, prepared), and the
searches that rank by distance (top-k, extract, the all-pairs pruning), on
pairs whose best alignment runs along the edge of the band: insertions or
deletions at the start, spread along the middle or at the end."""
import random

import pytest

from conftest import avx2_only
from reference import edit as lev_ref
from reference.edit_metrics import top_k as ref_top_k

# Both sides of one word, of the batch's byte-table road (512/513), of block
# and band word edges, and several thousand symbols.
LENGTHS = [40, 63, 64, 65, 128, 129, 200, 300, 511, 512, 513, 1024, 1025, 4000]
PLACES = ["start", "middle", "end"]
COUNTS = [1, 2, 3, 5, 64, 65]
# Inputs this short get the dynamic-programming reference as well.
REFERENCE_LIMIT = 300


def _base(rng, n):
    pool = rng.choice(["a", "ab", "acgt", "abcdefghijklmnopqrstuvwxyz"])
    return "".join(rng.choice(pool) for _ in range(n))


def _cases(n):
    """(query, target, distance): only insertions (or, swapped, deletions), so
    the distance is the count: the length gap bounds it below and the edits
    themselves above."""
    rng = random.Random(f"edge-{n}")
    for count in COUNTS:
        for place in PLACES:
            base = _base(rng, n)
            longer = lev_ref.insert(base, count, place)
            yield base, longer, count
            yield longer, base, count


def _kinds(q, t):
    yield q, t
    yield q.encode(), t.encode()


@pytest.mark.parametrize(
    "q, t, cutoff, want",
    [
        ("a" * 400, "a" * 133 + "b" + "a" * 133 + "b" + "a" * 134, 2, 2),
        ("a" * 400, "a" * 133 + "b" + "a" * 133 + "b" + "a" * 134, 1, 2),
        ("a" * 400, "a" * 133 + "b" + "a" * 133 + "b" + "a" * 134, 3, 2),
        ("a" * 513, "j" + "a" * 513, 1, 1),
        ("a" * 513, "jjjjj" + "a" * 513, 5, 5),
        ("a" * 513, "jjjjj" + "a" * 513, 4, 5),
    ],
)
def test_insertions_along_a_run_at_the_cutoff(avx2, q, t, cutoff, want):
    normalized = lev_ref.normalized(want, len(q), len(t))
    assert avx2.levenshtein_score(q, t, cutoff) == want
    assert avx2.levenshtein_normalized_score(q, t, cutoff) == normalized
    assert avx2.levenshtein_scores(q, [t], cutoff).tolist() == [want]
    assert avx2.levenshtein_normalized_scores(q, [t], cutoff).tolist() == [normalized]


@pytest.mark.parametrize("n", LENGTHS)
def test_every_cutoff_road_at_the_distance(avx2, n):
    for q, t, d in _cases(n):
        if max(len(q), len(t)) <= REFERENCE_LIMIT:
            assert lev_ref.levenshtein(q, t) == d
        for a, b in _kinds(q, t):
            prepared = avx2._prepare_levenshtein_score(a)
            for cutoff in (d - 1, d, d + 1):
                want = lev_ref.with_cutoff(d, len(a), len(b), cutoff)
                normalized = lev_ref.normalized(want, len(a), len(b))
                where = (len(a), len(b), d, cutoff, type(a).__name__)
                assert avx2.levenshtein_score(a, b, cutoff) == want, where
                assert avx2.levenshtein_normalized_score(a, b, cutoff) == normalized, where
                # Beside an identical target, which every road scores 0.
                assert avx2.levenshtein_scores(a, [b, a], cutoff).tolist() == [want, 0], where
                assert avx2.levenshtein_normalized_scores(a, [b], cutoff).tolist() == [normalized], where
                assert avx2._levenshtein_score_prepared(prepared, b, cutoff) == want, where


@pytest.mark.parametrize("n", [65, 300, 513, 1025])
def test_top_k_and_extract_tie_at_the_kth_best(avx2, n):
    rng = random.Random(f"ties-{n}")
    base = _base(rng, n)
    # Distances 2, 1, 2, 3, 2 and n (a stranger): k = 2 and 3 cut through the tie.
    edits = [(2, "middle", "j"), (1, "start", "j"), (2, "start", "j"), (3, "end", "j"), (2, "end", "k")]
    targets = [lev_ref.insert(base, count, place, symbol) for count, place, symbol in edits] + ["#" * (n // 2)]
    for a, items in ((base, targets), (base.encode(), [t.encode() for t in targets])):
        distances = [len(t) - n for t in items[:-1]] + [n]
        similarity = [lev_ref.normalized(d, n, len(t)) for d, t in zip(distances, items)]
        for k in (1, 2, 3, 4):
            want = ref_top_k(items, distances, k, False)
            assert avx2.levenshtein_top_k(a, items, k) == want, k
            assert avx2.extract(a, items, scorer=0, k=k) == want, k
            want = ref_top_k(items, similarity, k, True)
            assert avx2.levenshtein_normalized_top_k(a, items, k) == want, k
            assert avx2.extract(a, items, scorer=1, k=k) == want, k
            # Sorted best first; equal scores may come in any order.
            best = sorted(zip(similarity, range(len(items))), key=lambda e: (-e[0], e[1]))[:k]
            got = avx2.cdist_top_k_one_query(a, items, scorer=1, k=k)
            got = sorted(((s, items.index(t)) for s, t in got), key=lambda e: (-e[0], e[1]))
            assert got == best, k


@pytest.mark.parametrize("scorer", [1, 3, 6, 7, 9, 11])
def test_all_pairs_keep_pairs_at_their_length_bound(module, scorer):
    # Inserted symbols only: the distance is the length gap and the score the
    # best the two lengths allow. Pruning by that bound must keep the pair at a
    # threshold equal to its score.
    avx2_only(module, "all-pairs scoring")
    queries = ["x" * a for a in (1, 4, 65, 200, 241)]
    targets = ["x" * b for b in (3, 7, 29, 70, 246, 256)]
    scores = module.cdist(queries, targets, scorer=scorer)
    for i, q in enumerate(queries):
        for j, t in enumerate(targets):
            s = scores[i, j]
            assert [p[0] for p in module.cdist_above_threshold([q], [t], scorer=scorer, threshold=s)] == [s]
            others = [t, "x" * len(t)]
            assert module.cdist_top_k([q], others, scorer=scorer, k=2) == [(s, q, t), (s, q, others[1])]
