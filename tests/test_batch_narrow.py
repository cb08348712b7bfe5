"""Local batches that start on 8-bit lanes and hand over to wider ones: across
targets (a group of 32 stops before its biased lanes could clamp, 255 - bias,
and goes on as two groups of 16 on 16-bit lanes) and striped (each target on
8-bit lanes holding H - 128 until the column that may pass 255, then the
batch's width). Targets that stay in 8 bits, hand over early, late or in the
last column, and targets that end before their group hands over, mixed in one
batch, so one call takes several roads; every score equals the pair
function's, and a sample the plain references'."""
import random

import numpy as np
import pytest

from reference import align as ref
from reference import matrix as mref

DNA = b"ACGT"
GAPS = {"linear": (-1, -1), "affine": (-3, -1), "steep linear": (-3, -3), "steep affine": (-5, -2)}


def gap_kwargs(gap_open, gap_extend):
    if gap_open == gap_extend:
        return dict(gap_score=gap_open)
    return dict(gap_open_score=gap_open, gap_extend_score=gap_extend)


def random_text(rng, length, alphabet=DNA):
    return bytes(rng.choice(list(alphabet), length).astype(np.uint8))


def slice_targets(rng, query, scores, match, flank):
    """For each score, a slice of the query that scores it exactly (a multiple
    of `match`), alone, with `flank` random symbols after it (the best cell
    early) and before it (the best cell in the last column)."""
    out = []
    for score in scores:
        n = score // match
        core = query[5:5 + n]
        out += [core, core + random_text(rng, flank), random_text(rng, flank) + core]
    return out


def check_batch(module, query, targets, match, mismatch, gaps, kind, sample=4):
    q, ts = query, targets
    if kind == "str":
        q, ts = query.decode("latin-1"), [t.decode("latin-1") for t in targets]
    kwargs = dict(match_score=match, mismatch_score=mismatch, **gap_kwargs(*gaps))
    expected = [module.smith_waterman_score(q, t, **kwargs) for t in ts]
    assert list(module.smith_waterman_scores(q, ts, **kwargs)) == expected
    for i in random.Random(len(ts)).sample(range(len(ts)), min(sample, len(ts))):
        assert expected[i] == ref.sw_score(query, targets[i], match, mismatch, *gaps)
    return expected


# Match and mismatch scores: the biased lanes are exact below 255 - bias
# (bias = -min of the two, or 0); a group hands over once its best passes
# that less one and four columns of the match score.
SCORES = [(2, -1), (1, -1), (3, -2), (5, -4)]


@pytest.mark.parametrize("match, mismatch", SCORES, ids=str)
@pytest.mark.parametrize("gaps", GAPS, ids=str)
@pytest.mark.parametrize("len_q, kind", [(230, "bytes"), (300, "str"), (700, "bytes")])
def test_groups_across_targets_hand_over(avx2, match, mismatch, gaps, len_q, kind):
    # Token queries below 256 symbols, profile queries from 256 on.
    rng = np.random.default_rng(len_q * 10 + match)
    query = random_text(rng, len_q)
    limit = 255 - max(0, -mismatch)
    stop = limit - 1 - 4 * match
    scores = sorted({s - s % match for s in (stop - match, stop, stop + match, limit - match, limit, 255, 256 + match)
                     if 0 < s <= (len_q - 10) * match})
    high = slice_targets(rng, query, scores, match, 40)
    low = [random_text(rng, int(n)) for n in rng.integers(1, 400, 40)]
    targets = high + low + [b""]
    targets = [targets[i] for i in rng.permutation(len(targets))]
    expected = check_batch(avx2, query, targets, match, mismatch, GAPS[gaps], kind)
    assert min(expected) < stop and max(expected) >= max(scores, default=0)


@pytest.mark.parametrize("gaps", GAPS, ids=str)
def test_lanes_that_end_before_their_group_hands_over(avx2, gaps):
    # One group of 20 targets, 1 to 600 symbols: the long ones pass the
    # limit late, after most lanes of the group have ended.
    rng = np.random.default_rng(7)
    query = random_text(rng, 620)
    targets = [random_text(rng, int(n)) for n in (1, 2, 3, 5, 9, 17, 33, 64, 65, 100, 127, 128, 200, 255)]
    targets += [query[:n] for n in (140, 300, 451, 600)] + [query[200:600], random_text(rng, 600)]
    check_batch(avx2, query, targets, 2, -1, GAPS[gaps], "bytes")


@pytest.mark.parametrize("gaps", GAPS, ids=str)
@pytest.mark.parametrize("count, len_q", [(15, 300), (40, 4001)])
def test_striped_batches_hand_over(avx2, gaps, count, len_q):
    # Fewer targets than the lanes across targets, or a query past their
    # longest: each target on the striped road, handing over where its best
    # may pass 255 less the match score (and the affine pass's room).
    rng = np.random.default_rng(count + len_q)
    query = random_text(rng, len_q)
    scores = [250, 252, 253, 254, 255, 256, 290]
    high = slice_targets(rng, query, scores, 2, 30)
    targets = high[:count - 3] + [random_text(rng, 200), b"", random_text(rng, 3)]
    expected = check_batch(avx2, query, targets, 2, -1, GAPS[gaps], "str" if count < 20 else "bytes", sample=2)
    wide = avx2.smith_waterman_scores(query, targets, match_score=2, mismatch_score=-1, width=32,
                                      **gap_kwargs(*GAPS[gaps]))
    assert list(wide) == expected


@pytest.mark.parametrize("seed", range(4))
def test_random_related_batches(avx2, seed):
    """Near copies of query slices at every rate and length, so groups hand
    over at any column, with random scores and gaps."""
    rng = random.Random(seed)
    nrng = np.random.default_rng(seed)
    for _ in range(3):
        alphabet = rng.choice([DNA, b"ACDEFGHIKLMNPQRSTVWY"])
        query = random_text(nrng, rng.randint(40, 900), alphabet)
        targets = []
        for _ in range(rng.randint(16, 70)):
            start = rng.randrange(len(query))
            core = bytearray(query[start:start + rng.randint(1, 600)])
            for k in range(len(core)):
                if rng.random() < rng.random() * 0.3:
                    core[k] = rng.choice(alphabet)
            targets.append(bytes(core) if rng.random() < 0.7 else random_text(nrng, rng.randint(1, 500), alphabet))
        match, mismatch = rng.randint(1, 6), rng.randint(-8, 0)
        gap_open, gap_extend = rng.randint(-12, 0), rng.randint(-5, 0)
        if rng.random() < 0.5:
            gap_extend = gap_open
        check_batch(avx2, query, targets, match, mismatch, (gap_open, gap_extend), rng.choice(["bytes", "str"]),
                    sample=2)


def matrix_fns(module, gaps):
    if gaps[0] == gaps[1]:
        return module.smith_waterman_score_matrix, module.smith_waterman_scores_matrix, gaps[:1]
    return module.smith_waterman_affine_score_matrix, module.smith_waterman_affine_scores_matrix, gaps


def unit_matrix(stride, largest, smallest):
    """Symbols 0 .. stride - 2 score `largest` against themselves, the last
    one `largest` + 1 against itself (so largest sits above every slice
    score step), every other entry `smallest`."""
    entries = np.full((stride, stride), smallest, dtype=np.int64)
    for x in range(stride):
        entries[x, x] = largest
    return entries.astype(np.int8).tobytes()


@pytest.mark.parametrize("smallest", [-4, -1, -40, -128])
@pytest.mark.parametrize("gaps", [(-4, -4), (-11, -1), (-1, -1)], ids=str)
@pytest.mark.parametrize("count, len_q", [(60, 300), (20, 300), (40, 1501)])
def test_matrix_batches_around_the_biased_limit(avx2, smallest, gaps, count, len_q):
    # Across targets (32 or more, queries up to 1,500) the biased lanes hold
    # 255 + smallest; fewer targets or longer queries take the striped road,
    # whose narrow pass hands over at 255 less the largest entry. Slices of
    # the query score a multiple of the diagonal entry.
    rng = np.random.default_rng(count * 7 - smallest)
    stride = 12
    matrix = unit_matrix(stride, 3, smallest)
    query = rng.integers(0, stride, len_q).astype(np.uint8).tobytes()
    marks = {255 + smallest - 3, 255 + smallest, 255 + smallest + 3, 252, 255, 258}
    high = []
    for score in sorted(marks):
        n = -(-score // 3)
        core = query[3:3 + n]
        high += [core, core + bytes(rng.integers(0, stride, 25).astype(np.uint8)),
                 bytes(rng.integers(0, stride, 25).astype(np.uint8)) + core]
    low = [rng.integers(0, stride, int(n)).astype(np.uint8).tobytes() for n in rng.integers(1, 300, count)]
    targets = (high + low)[:max(count, len(high))] + [b""]
    pair, batch, args = matrix_fns(avx2, gaps)
    expected = [pair(query, t, matrix, stride, *args) for t in targets]
    assert list(batch(query, targets, matrix, stride, *args)) == expected
    for i in random.Random(count).sample(range(len(targets)), 3):
        assert expected[i] == mref.score(query, targets[i], matrix, stride, *gaps)


@pytest.mark.parametrize("gaps", [(-4, -4), (-11, -1)], ids=str)
@pytest.mark.parametrize("len_q", [100, 700, 1600])
def test_random_matrix_batches(avx2, gaps, len_q):
    rng = np.random.default_rng(len_q)
    prng = random.Random(len_q)
    stride = 20
    matrix = mref.random_matrix(prng, stride, -6, 11)
    query = rng.integers(0, stride, len_q).astype(np.uint8).tobytes()
    targets = []
    for n in rng.integers(1, 700, 45):
        if rng.random() < 0.4:
            start = int(rng.integers(0, len_q))
            targets.append(query[start:start + int(n)] or b"\x00")
        else:
            targets.append(rng.integers(0, stride, int(n)).astype(np.uint8).tobytes())
    pair, batch, args = matrix_fns(avx2, gaps)
    expected = [pair(query, t, matrix, stride, *args) for t in targets]
    assert list(batch(query, targets, matrix, stride, *args)) == expected
    assert max(expected) > 255


@pytest.mark.parametrize("gaps", GAPS, ids=str)
def test_top_k_and_prepared_batches_share_the_roads(avx2, gaps):
    # Ties across groups that hand over and groups that do not: the same
    # slice many times, among other targets; and a prepared batch, scored
    # twice, equal to the one-shot.
    rng = np.random.default_rng(3)
    query = random_text(rng, 400)
    tie = query[10:150]
    targets = [tie] * 5 + [random_text(rng, int(n)) for n in rng.integers(1, 300, 40)] + [tie + query[150:300]] * 3
    targets += [random_text(rng, 260) + tie] * 4
    targets = [targets[i] for i in rng.permutation(len(targets))]
    kwargs = dict(match_score=2, mismatch_score=-1, **gap_kwargs(*GAPS[gaps]))
    expected = [avx2.smith_waterman_score(query, t, **kwargs) for t in targets]
    assert list(avx2.smith_waterman_scores(query, targets, **kwargs)) == expected
    for k in (3, 6, 10):
        top = avx2.smith_waterman_top_k(query, targets, k=k, **kwargs)
        assert sorted(score for _, score, _ in top) == sorted(expected)[-k:]
        assert all(expected[index] == score and targets[index] == target for target, score, index in top)
    if not hasattr(avx2, "_prepare_smith_waterman_scores"):
        return
    gap_open, gap_extend = GAPS[gaps]
    if gap_open == gap_extend:
        prepared = avx2._prepare_smith_waterman_scores(query, targets, match_score=2, mismatch_score=-1,
                                                       gap_open_score=gap_open, gap_extend_score=gap_extend)
        score = avx2._smith_waterman_scores_prepared
    else:
        prepared = avx2._prepare_smith_waterman_affine_scores(query, targets, match_score=2, mismatch_score=-1,
                                                              gap_open_score=gap_open, gap_extend_score=gap_extend)
        score = avx2._smith_waterman_affine_scores_prepared
    assert list(score(prepared)) == expected
    assert list(score(prepared)) == expected


@pytest.mark.parametrize("len_q, gaps", [(400, (-11, -1)), (501, (-11, -1)), (400, (-4, -4)), (1201, (-4, -4))],
                         ids=str)
def test_matrix_targets_past_the_biased_limit(avx2, len_q, gaps):
    # Most of the first group across targets passes 255 + smallest: the pass
    # gives up, and those targets and the longer rest are scored 16 at a time
    # on 16-bit lanes across targets up to the wide crossover (affine 500,
    # linear 1,200), on the striped road past it.
    rng = np.random.default_rng(len_q)
    stride = 20
    matrix = unit_matrix(stride, 5, -4)
    query = rng.integers(0, stride, len_q).astype(np.uint8).tobytes()
    high = [query[k * 5:k * 5 + int(n)] for k, n in enumerate(rng.integers(100, 300, 40))]
    low = [rng.integers(0, stride, int(n)).astype(np.uint8).tobytes() for n in rng.integers(1, 30, 10)]
    targets = high[:20] + low + [b""] + high[20:]
    pair, batch, args = matrix_fns(avx2, gaps)
    expected = [pair(query, t, matrix, stride, *args) for t in targets]
    assert sum(score >= 251 for score in expected) >= 30
    assert list(batch(query, targets, matrix, stride, *args)) == expected
