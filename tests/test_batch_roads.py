"""Batch roads chosen by shape: narrow passes on 8-bit lanes (striped, with a
hand-over to wider lanes, or across targets on unsigned lanes with a bias),
wide passes across targets or striped, and the crossovers between them by
query length, target count and matrix stride. Every batch equals its pair
function target by target, with targets that pass the narrow limits (127,
255, or 255 less the bias) mixed among targets that stay below them."""
import random

import numpy as np
import pytest

from reference import matrix as ref

DNA = b"ACGT"


def random_text(rng, length):
    return bytes(rng.choice(list(DNA), length).astype(np.uint8))


def near_copy(rng, text, rate=0.05):
    """`text` with about `rate` of its symbols substituted: scores far above
    127 against the text it copies."""
    out = bytearray(text)
    for k in rng.integers(0, len(out), max(1, int(len(out) * rate))):
        out[k] = DNA[rng.integers(4)]
    return bytes(out)


def mixed_targets(rng, query, count):
    """Near copies of query slices (high scores), short random targets (low
    scores) and an empty one, shuffled."""
    high = [near_copy(rng, query[s:s + n]) for s, n in
            ((int(rng.integers(0, len(query) // 2)), int(rng.integers(80, 300))) for _ in range(count // 3))]
    low = [random_text(rng, int(n)) for n in rng.integers(1, 40, count - len(high) - 1)]
    targets = high + low + [b""]
    return [targets[i] for i in rng.permutation(len(targets))]


def pair_scores(module, pair, query, targets, **kwargs):
    return [pair(query, t, **kwargs) for t in targets]


GAPS = {"linear": dict(gap_score=-1), "affine": dict(gap_open_score=-3, gap_extend_score=-1)}


# Query lengths at the crossovers of the local roads (across targets up to
# 4,000, a profile per column from 256) and target counts at the lanes across
# targets (16 for local and 8 for global scores).
@pytest.mark.parametrize("len_q", [150, 255, 256, 1201, 4000, 4001])
@pytest.mark.parametrize("count", [7, 15, 16, 40])
@pytest.mark.parametrize("gaps", GAPS, ids=str)
def test_batches_at_the_road_boundaries(avx2, len_q, count, gaps):
    rng = np.random.default_rng(len_q * 100 + count)
    query = random_text(rng, len_q)
    targets = mixed_targets(rng, query, count)
    targets[next(k for k, t in enumerate(targets) if t)] = query[:140]  # past the unsigned lanes too
    kwargs = dict(match_score=2, mismatch_score=-1, **GAPS[gaps])
    sw = pair_scores(avx2, avx2.smith_waterman_score, query, targets, **kwargs)
    assert min(sw) < 127 <= max(sw) and max(sw) >= 280
    assert avx2.smith_waterman_scores(query, targets, **kwargs).tolist() == sw
    assert avx2.needleman_wunsch_scores(query, targets, **kwargs).tolist() == pair_scores(
        avx2, avx2.needleman_wunsch_score, query, targets, **kwargs)


@pytest.mark.parametrize("len_q", [150, 300])  # tokens compared, and a profile per column
@pytest.mark.parametrize("base", [50, 140])  # below 254 (8-bit lanes) and past it (16-bit)
def test_linear_batches_whose_best_cells_end_the_targets(avx2, len_q, base):
    # Suffixes and prefixes of the query score best at their last column, on
    # the query's last row or inside it; their lengths end the targets at
    # every column of a walk across targets, beside random targets that end
    # elsewhere.
    rng = np.random.default_rng(len_q + base)
    query = random_text(rng, len_q)
    targets = [query[-n:] for n in range(base, base + 8)] + [query[:n] for n in range(base, base + 8)]
    targets += [random_text(rng, int(n)) for n in rng.integers(1, base + 12, 20)]
    targets = [targets[i] for i in rng.permutation(len(targets))]
    kwargs = dict(match_score=2, mismatch_score=-1, gap_score=-1)
    expected = pair_scores(avx2, avx2.smith_waterman_score, query, targets, **kwargs)
    assert max(expected) == 2 * (base + 7)
    assert avx2.smith_waterman_scores(query, targets, **kwargs).tolist() == expected


@pytest.mark.parametrize("len_q", [120, 700, 950])
@pytest.mark.parametrize("gaps", GAPS, ids=str)
def test_narrow_passes_that_give_up(avx2, len_q, gaps):
    # Most targets, the shortest included, pass 127: the narrow pass gives up
    # after its first count (one group across targets, or a few striped
    # targets), and the low scorers after that are scored on wide lanes.
    rng = np.random.default_rng(len_q)
    query = random_text(rng, len_q)
    high = [near_copy(rng, query[:int(n)]) for n in rng.integers(90, 120, 60)]
    low = [random_text(rng, int(n)) for n in rng.integers(5, 40, 20)]
    targets = high[:40] + low + high[40:]
    kwargs = dict(match_score=2, mismatch_score=-1, **GAPS[gaps])
    expected = pair_scores(avx2, avx2.smith_waterman_score, query, targets, **kwargs)
    assert sum(s >= 127 for s in expected) == 60 and max(expected[40:60]) < 127
    assert avx2.smith_waterman_scores(query, targets, **kwargs).tolist() == expected
    top = avx2.smith_waterman_top_k(query, targets, k=3, **kwargs)
    assert sorted(score for _, score, _ in top) == sorted(expected)[-3:]


def as_kind(text, kind):
    """A bytes text as bytes, str or a list of ints."""
    return {"bytes": text, "str": text.decode("latin-1"), "list": list(text)}[kind]


# Match and mismatch scores and their bias on the unsigned lanes (-min of the
# two, or 0): a lane is exact below 255 - bias, and a target that is a slice
# of the query, n symbols long, scores exactly n x match.
BIASED = [(2, -1, 1), (1, -1, 1), (3, -3, 3), (1, -5, 5), (5, 2, 0), (127, -127, 127), (4, 0, 0)]


@pytest.mark.parametrize("match, mismatch, bias", BIASED, ids=str)
@pytest.mark.parametrize("gaps", GAPS, ids=str)
@pytest.mark.parametrize("kind", ["bytes", "str", "list"])
def test_biased_lanes_at_their_limit(avx2, match, mismatch, bias, gaps, kind):
    # Slices of the query that score one match below the limit, at it and
    # one and two above, among random targets, short and long (within and
    # past the lanes' range), on token and profile queries.
    limit = 255 - bias
    rng = np.random.default_rng(match * 1000 + bias)
    for len_q in (300, 200) if limit // match + 2 < 200 else (600,):
        query = random_text(rng, len_q)
        lengths = [(limit + k * match) // match for k in (-1, 0, 1, 2)]
        exact = [query[7:7 + n] for n in lengths if n >= 1]
        others = [random_text(rng, int(n)) for n in rng.integers(1, 400, 30)]
        targets = [as_kind(t, kind) for t in exact + others + exact[::-1] + [b""]]
        q = as_kind(query, kind)
        kwargs = dict(match_score=match, mismatch_score=mismatch, **GAPS[gaps])
        expected = pair_scores(avx2, avx2.smith_waterman_score, q, targets, **kwargs)
        assert [expected[k] for k in range(len(exact))] == [n * match for n in lengths if n >= 1]
        assert min(expected) < limit < max(expected)
        assert avx2.smith_waterman_scores(q, targets, **kwargs).tolist() == expected


STEEP_GAPS = {"linear": dict(gap_score=-3), "affine": dict(gap_open_score=-5, gap_extend_score=-2)}


@pytest.mark.parametrize("gaps", GAPS, ids=str)
@pytest.mark.parametrize("split", [16, 31, 32, 33, 64, 80])
def test_biased_pass_that_stops_by_length(avx2, gaps, split):
    # Targets are dealt across lanes shortest first: the `split` shortest are
    # slices of the query scoring far above 255, the longer ones random with
    # low scores. Once most of a group has saturated the pass leaves the
    # longer rest to the wide lanes; whatever the pass saw or left, every
    # score is exact.
    rng = np.random.default_rng(split)
    query = random_text(rng, 700)
    high = [near_copy(rng, query[:int(n)], rate=0.02) for n in rng.integers(200, 260, split)]
    low = [random_text(rng, int(n)) for n in rng.integers(270, 420, 50)]
    mixed = low[:25] + high + low[25:]
    kwargs = dict(match_score=2, mismatch_score=-3, **STEEP_GAPS[gaps])
    expected = pair_scores(avx2, avx2.smith_waterman_score, query, mixed, **kwargs)
    assert min(expected[25:25 + split]) >= 256 and max(expected[:25] + expected[25 + split:]) < 254
    assert avx2.smith_waterman_scores(query, mixed, **kwargs).tolist() == expected
    top = avx2.smith_waterman_top_k(query, mixed, k=4, **kwargs)
    assert sorted(score for _, score, _ in top) == sorted(expected)[-4:]


@pytest.mark.parametrize("len_q", [640, 1200])
def test_long_global_linear_batches_across_targets(avx2, len_q):
    # Global linear batches run across targets at every query length; lanes
    # end at odd and even columns.
    rng = np.random.default_rng(len_q)
    query = random_text(rng, len_q)
    targets = [random_text(rng, int(n)) for n in rng.integers(1, 200, 19)] + [query[:301], b""]
    for scores in [(2, -1, -1, -1), (1, -2, -3, -3), (2, -1, -5, -2)]:
        kwargs = dict(match_score=scores[0], mismatch_score=scores[1], gap_open_score=scores[2],
                      gap_extend_score=scores[3])
        assert avx2.needleman_wunsch_scores(query, targets, **kwargs).tolist() == pair_scores(
            avx2, avx2.needleman_wunsch_score, query, targets, **kwargs)


def blosum_like(rng, stride):
    """A stride x stride matrix with diagonal entries 4..11 and off-diagonal
    ones -4..3: 16-bit bounds at these lengths, scores of unrelated
    sequences below 127 and of related ones above it."""
    m = rng.integers(-4, 4, size=(stride, stride))
    np.fill_diagonal(m, rng.integers(4, 12, stride))
    return m.astype(np.int8).tobytes()


def matrix_targets(rng, query, stride, count):
    pyrng = random.Random(int(rng.integers(1 << 30)))
    targets = [bytes(rng.integers(0, stride, int(n)).astype(np.uint8)) for n in rng.integers(1, 200, count)]
    for k in range(0, count, 4):
        start = int(rng.integers(0, len(query) // 2))
        targets[k] = ref.random_indices(pyrng, 0, stride, related=query[start:start + 150])
    targets[count // 2] = b""
    return targets


# Strides at the byte-shuffle limit of 32 entries; target counts at the
# lanes across targets (8 for global scores, 32 for the local narrow pass);
# query lengths at the crossover of the local narrow pass across targets
# (1,500).
@pytest.mark.parametrize("stride", [20, 32, 33])
@pytest.mark.parametrize("count", [7, 8, 31, 32, 70])
@pytest.mark.parametrize("len_q, gaps", [(1500, (-11, -1)), (1501, (-11, -1)), (1500, (-4,)), (1501, (-4,))], ids=str)
def test_matrix_batches_at_the_road_boundaries(avx2, stride, count, len_q, gaps):
    rng = np.random.default_rng(stride * 1000 + count + len_q)
    matrix = blosum_like(rng, stride)
    query = bytes(rng.integers(0, stride, len_q).astype(np.uint8))
    targets = matrix_targets(rng, query, stride, count)
    kind = "_affine" if len(gaps) == 2 else ""
    for prefix in ("smith_waterman", "needleman_wunsch"):
        pair = getattr(avx2, f"{prefix}{kind}_score_matrix")
        batch = getattr(avx2, f"{prefix}{kind}_scores_matrix")
        expected = [pair(query, t, matrix, stride, *gaps) for t in targets]
        if prefix == "smith_waterman":
            assert min(expected) < 127 <= max(expected)
        assert batch(query, targets, matrix, stride, *gaps) == expected


@pytest.mark.parametrize("len_q, gaps", [(500, (-11, -1)), (501, (-11, -1)), (1200, (-4,)), (1201, (-4,))], ids=str)
def test_matrix_batches_rescored_across_targets(avx2, len_q, gaps):
    # Fewer targets than a narrow group across them: the striped narrow pass
    # gives up after its first few high scores, and the targets it left
    # (empty ones among them) or saw reach 127 are rescored 16 at a time
    # across targets up to the wide crossover (affine 500, linear 1,200).
    rng = np.random.default_rng(len_q)
    pyrng = random.Random(len_q)
    stride = 20
    matrix = blosum_like(rng, stride)
    query = bytes(rng.integers(0, stride, len_q).astype(np.uint8))
    high = [ref.random_indices(pyrng, 0, stride, related=query[k * 7:k * 7 + 120]) for k in range(22)]
    low = [bytes(rng.integers(0, stride, int(n)).astype(np.uint8)) for n in rng.integers(1, 30, 5)]
    targets = high[:5] + [b""] + low + high[5:] + [b""]
    kind = "_affine" if len(gaps) == 2 else ""
    pair = getattr(avx2, f"smith_waterman{kind}_score_matrix")
    expected = [pair(query, t, matrix, stride, *gaps) for t in targets]
    assert sum(score >= 127 for score in expected) == 22
    assert getattr(avx2, f"smith_waterman{kind}_scores_matrix")(query, targets, matrix, stride, *gaps) == expected


@pytest.mark.parametrize("gap", [-202, -203, -204])
def test_global_matrix_batches_at_the_16_bit_reach(avx2, gap):
    # Bound (80 + 80) x |gap|: 202 keeps the bound and two more gap symbols
    # inside 16 bits (across targets); 203 and 204 leave only the bound
    # there (striped 16-bit lanes).
    pyrng = random.Random(gap)
    stride = 5
    matrix = ref.random_matrix(pyrng, stride, -128, 127)
    query = ref.random_indices(pyrng, 80, stride)
    targets = [ref.random_indices(pyrng, n, stride) for n in (80, 79, 1, 80, 40, 0, 3, 77, 80)]
    for gaps in [(gap,), (gap, -1), (-1, gap)]:
        expected = [ref.score(query, t, matrix, stride, *gaps, local=False) for t in targets]
        kind = "_affine" if len(gaps) == 2 else ""
        assert getattr(avx2, f"needleman_wunsch{kind}_scores_matrix")(query, targets, matrix, stride,
                                                                      *gaps) == expected


@pytest.mark.parametrize("gap_open, gap_extend", [(-127, -127), (-128, -128), (-127, -1), (-1, -128), (0, 0)])
def test_matrix_scores_at_the_byte_limits_against_the_reference(avx2, gap_open, gap_extend):
    # Entries of -128 and 127 and gap scores at the edge of a signed byte:
    # the narrow lanes saturate on both sides, and gaps below -127 keep to
    # the wide lanes. Pairs and batches (40 targets, across them) both.
    pyrng = random.Random(gap_open * 7 + gap_extend)
    stride = 6
    matrix = bytearray(ref.random_matrix(pyrng, stride, -128, 3))
    for x in range(stride):
        matrix[x * stride + x] = 9
    matrix[stride * stride - 1] = 127  # the last index: related targets pass 127 at once
    matrix = bytes(matrix)
    query = ref.random_indices(pyrng, 30, stride)
    targets = [ref.random_indices(pyrng, 0, stride, related=query) if k % 3 == 0
               else ref.random_indices(pyrng, pyrng.randint(0, 25), stride - 1) for k in range(40)]
    expected = [ref.score(query, t, matrix, stride, gap_open, gap_extend) for t in targets]
    assert min(expected) < 127 <= max(expected)
    if gap_open == gap_extend:
        pair, batch, gaps = avx2.smith_waterman_score_matrix, avx2.smith_waterman_scores_matrix, (gap_open,)
    else:
        pair, batch = avx2.smith_waterman_affine_score_matrix, avx2.smith_waterman_affine_scores_matrix
        gaps = (gap_open, gap_extend)
    assert [pair(query, t, matrix, stride, *gaps) for t in targets] == expected
    assert batch(query, targets, matrix, stride, *gaps) == expected


def test_matrix_pairs_around_127(avx2):
    # One pair at a time on narrow lanes first: scores from below 127 to
    # above it, each equal to the reference.
    stride = 4
    matrix = bytes([5, 0xFF, 0xFF, 0xFF] + [0xFF, 5, 0xFF, 0xFF] + [0xFF, 0xFF, 5, 0xFF] + [0xFF, 0xFF, 0xFF, 5])
    query = bytes([0, 1, 2, 3] * 20)
    for n in range(22, 30):
        target = query[3:3 + n]
        expected = ref.score(query, target, matrix, stride, -6)
        assert avx2.smith_waterman_score_matrix(query, target, matrix, stride, -6) == expected
        assert avx2.smith_waterman_affine_score_matrix(query, target, matrix, stride, -6, -2) == ref.score(
            query, target, matrix, stride, -6, -2)
    assert ref.score(query, query[3:25], matrix, stride, -6) < 127 < ref.score(query, query[3:29], matrix, stride, -6)
