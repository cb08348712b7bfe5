"""Local pair scores whose lane width is wider than 8 bits start on 8-bit lanes
(scores 0..255) and go on at their own width from the column where 8 bits may
no longer hold them. Pairs whose scores end just below, at and just above the
top of those lanes (255, and 255 less the largest substitution score, where
the narrow pass hands over; with affine gaps also that less the room the
affine pass keeps below 0), reached in the first or the last columns and
rows, for several substitution scores, both gap models and bytes, str and
matrix inputs, against the plain references and the wide road alone (`width=16`, or 32
where the bound needs it)."""
import random

import numpy as np
import pytest

from reference import align as ref
from reference import matrix as mref

GAPS = [(-1, -1), (-4, -4), (-5, -1), (-3, -2), (-128, -128)]
PLACES = ["early", "late", "last rows", "last columns"]


def gap_kwargs(gap_open, gap_extend):
    if gap_open == gap_extend:
        return dict(gap_score=gap_open)
    return dict(gap_open_score=gap_open, gap_extend_score=gap_extend)


def affine_room(mismatch, gap_open, gap_extend, query_length):
    """Room below H = 0 of the affine narrow pass: none on queries of fewer
    than 12 vectors of 32 or past a room of 64, where it runs on saturating
    lanes instead."""
    room = max(-mismatch, -(gap_open + gap_extend), 0)
    return room if room <= 64 and query_length > 11 * 32 else 0


def embed(core_q, core_t, place, junk_q, junk_t, flank=37, query_flank=37):
    """The two cores with flanks of symbols that match nothing: the core first
    in both (early), last in both (late), last in the query only (last rows:
    the core sits in the highest lanes), or last in the target only."""
    q_last = place in ("late", "last rows")
    t_last = place in ("late", "last columns")
    q = junk_q[:query_flank] + core_q if q_last else core_q + junk_q[:query_flank]
    t = junk_t[:flank] + core_t if t_last else core_t + junk_t[:flank]
    return q, t


@pytest.mark.parametrize("match, mismatch", [(1, -1), (1, -3), (1, -64), (1, -65), (1, -128), (2, -3), (5, -8)])
@pytest.mark.parametrize("gaps", GAPS, ids=str)
@pytest.mark.parametrize("place", PLACES)
def test_scores_around_the_top_of_the_narrow_lanes(module, match, mismatch, gaps, place):
    rng = random.Random(f"{match} {mismatch} {gaps} {place}")
    core_symbols = [chr(0x41 + i) for i in range(4)]
    junk_t = "".join(chr(0xC0 + i % 30) for i in range(40))
    kind_is_bytes = place in ("early", "last columns")
    kwargs = dict(match_score=match, mismatch_score=mismatch, **gap_kwargs(*gaps))
    affine = gaps[0] != gaps[1]
    # Affine pairs also with a query long enough for the room, around the
    # hand-over that it moves.
    for query_flank in (37, 400) if affine else (37,):
        junk_q = "".join(chr(0x61 + i % 26) for i in range(query_flank))
        hand_over = 255 - match - (affine_room(mismatch, *gaps, query_flank + 1) if affine else 0)
        for top in {hand_over} if query_flank > 37 else sorted({hand_over, 255 - match, 255}):
            for score in (top - 1, top, top + 1):
                # A shared run of k symbols scores k x match (the score itself
                # where match is 1); the same run with one symbol changed near
                # its middle leaves a mismatch or a gap behind, and one symbol
                # left out of the target where the narrow pass hands over, a
                # gap across the hand-over.
                k = -(-score // match)
                core = "".join(rng.choice(core_symbols) for _ in range(k))
                changed = core[:k // 2] + "#" + core[k // 2 + 1:]
                cut = max(1, min(k - 2, hand_over // match))
                gapped = core[:cut] + core[cut + 1:]
                for core_t, expected in ((core, k * match), (changed, None), (gapped, None)):
                    query, target = embed(core, core_t, place, junk_q, junk_t, query_flank=query_flank)
                    if kind_is_bytes:
                        query, target = query.encode("latin-1"), target.encode("latin-1")
                    if expected is None:
                        expected = ref.sw_score(query, target, match, mismatch, *gaps)
                    assert module.smith_waterman_score(query, target, **kwargs) == expected
                    wide = max(16, ref.lane_width(ref.score_bound(len(query), len(target), match, mismatch, *gaps)))
                    assert module.smith_waterman_score(query, target, width=wide, **kwargs) == expected


def boundary_matrix(largest, smallest):
    """A 9 x 9 matrix: symbols 0-3 score 1 against themselves, symbol 4 scores
    `largest` against itself, every other entry `smallest` (symbols 5-8 are
    the flanks, which match nothing)."""
    entries = np.full((9, 9), smallest, dtype=np.int64)
    for x in range(4):
        entries[x, x] = 1
    entries[4, 4] = largest
    return entries.astype(np.int8).tobytes()


@pytest.mark.parametrize("largest, smallest", [(1, -1), (11, -4), (127, -128), (40, -3)])
@pytest.mark.parametrize("gaps", [(-4, -4), (-11, -1)], ids=str)
@pytest.mark.parametrize("place", PLACES)
@pytest.mark.parametrize("heavy_last", [False, True])
def test_matrix_scores_around_the_top_of_the_narrow_lanes(module, largest, smallest, gaps, place, heavy_last):
    rng = random.Random(f"{largest} {smallest} {gaps} {place} {heavy_last}")
    matrix = boundary_matrix(largest, smallest)
    junk_q = bytes(rng.choice((5, 6)) for _ in range(40))
    junk_t = bytes(rng.choice((7, 8)) for _ in range(40))
    score_fn = module.smith_waterman_score_matrix if gaps[0] == gaps[1] else module.smith_waterman_affine_score_matrix
    args = gaps[:1] if gaps[0] == gaps[1] else gaps
    for top in (255 - largest, 255):
        for score in (top - 1, top, top + 1):
            # The heavy symbol once (first or last) and score - largest
            # unit matches: nothing else can pair up.
            units = [rng.randrange(4) for _ in range(score - largest)]
            core = bytes(units + [4] if heavy_last else [4] + units)
            query, target = embed(core, core, place, junk_q, junk_t)
            assert score_fn(query, target, matrix, 9, *args) == score


def related_pair(rng, alphabet, n, m, rate):
    query = [rng.choice(alphabet) for _ in range(n)]
    target = []
    for x in query:
        roll = rng.random()
        if roll < rate / 3:
            continue
        target.append(rng.choice(alphabet) if roll < 2 * rate / 3 else x)
        if roll > 1 - rate / 3:
            target.append(rng.choice(alphabet))
    return query, (target + [rng.choice(alphabet) for _ in range(m)])[:m] if m else target


@pytest.mark.parametrize("seed", range(6))
def test_random_pairs_cross_the_narrow_lanes_anywhere(module, seed):
    """Related pairs whose scores pass 255 at any column, with gaps around the
    hand-over: every score equals the 16-bit road's, and a sample the
    reference's."""
    rng = random.Random(seed)
    for case in range(60):
        alphabet = rng.choice([b"ACGT", b"ACDEFGHIKLMNPQRSTVWY", b"AB"])
        n = rng.randint(1, 400)
        query, target = related_pair(rng, alphabet, n, rng.choice([0, rng.randint(1, 400)]), rng.random() * 0.4)
        query, target = bytes(query), bytes(target or b"A")
        if case % 2:
            query, target = query.decode(), target.decode()
        match, mismatch = rng.randint(1, 7), rng.randint(-10, 0)
        gap_open, gap_extend = rng.randint(-14, 0), rng.randint(-6, 0)
        if rng.random() < 0.5:
            gap_extend = gap_open
        kwargs = dict(match_score=match, mismatch_score=mismatch, **gap_kwargs(gap_open, gap_extend))
        score = module.smith_waterman_score(query, target, **kwargs)
        assert score == module.smith_waterman_score(query, target, width=32, **kwargs)
        if case % 5 == 0:
            assert score == ref.sw_score(query, target, match, mismatch, gap_open, gap_extend)


@pytest.mark.parametrize("seed", range(3))
def test_random_matrix_pairs_cross_the_narrow_lanes_anywhere(module, seed):
    rng = random.Random(100 + seed)
    for _ in range(6):
        stride = rng.randint(2, 24)
        matrix = mref.random_matrix(rng, stride, rng.randint(-128, -1), rng.randint(1, 40))
        # Some queries long enough for the affine pass's room.
        length = rng.choice([rng.randint(20, 140), rng.randint(380, 520)])
        query, target = related_pair(rng, range(stride), length, 0, rng.random() * 0.3)
        query, target = bytes(query), bytes(target or [0])
        gap_open, gap_extend = rng.randint(-20, 0), rng.randint(-8, 0)
        expected = mref.score(query, target, matrix, stride, gap_open, gap_extend)
        assert module.smith_waterman_affine_score_matrix(query, target, matrix, stride, gap_open,
                                                         gap_extend) == expected
        expected = mref.score(query, target, matrix, stride, gap_extend)
        assert module.smith_waterman_score_matrix(query, target, matrix, stride, gap_extend) == expected
