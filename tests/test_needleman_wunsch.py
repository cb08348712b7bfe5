"""needleman_wunsch_score against the plain global reference, on every input
kind, lane width and gap model, plus the worked cases and input errors."""
import numpy as np
import pytest

from reference.align import KINDS, lane_width, nw_score, random_pair, score_bound
from swar_roads import SCORE_ONLY, is_swar, refuses_kind

WIDTHS = (8, 16, 32, 64)
STR_FLOOR = {"str2": 16, "str4": 32}


def nw(avx2, query, target, match=2, mismatch=-1, gap_open=-1, gap_extend=None, width=None):
    if gap_extend is None:
        return avx2.needleman_wunsch_score(query, target, match_score=match, mismatch_score=mismatch,
                                           gap_score=gap_open, width=width)
    return avx2.needleman_wunsch_score(query, target, match_score=match, mismatch_score=mismatch,
                                       gap_open_score=gap_open, gap_extend_score=gap_extend, width=width)


def widths_for(kind, len_q, len_t, scores, linear):
    """None and every explicit width the call accepts: not narrower than the
    score bound needs, nor (linear gaps) than the storage of a str input."""
    floor = lane_width(score_bound(len_q, len_t, *scores))
    if linear:
        floor = max(floor, STR_FLOOR.get(kind, 8))
    return [None] + [w for w in WIDTHS if w >= floor]


# ------------------------------------------------------------ worked cases

@pytest.mark.parametrize("width", [None, *WIDTHS])
@pytest.mark.parametrize("query,target,scores,expected", [
    ("", "abc", dict(), -3),
    ("a" * 40, "a", dict(gap_open=-3, gap_extend=-1), -39),
    ("", "", dict(gap_open=-3, gap_extend=-1), 0),
    ("", "abcd", dict(gap_open=-3, gap_extend=-1), -6),
    ("abcd", "", dict(gap_open=-3, gap_extend=-1), -6),
    ("a", "a", dict(gap_open=-3, gap_extend=-1), 2),
    ("a", "b", dict(gap_open=-3, gap_extend=-1), -1),
    (b"ACGT", b"AGT", dict(gap_open=-3, gap_extend=-1), 3),
    (b"ACGT", b"AGT", dict(gap_open=-1, gap_extend=-3), 5),
    (b"ACGT", b"AGT", dict(gap_open=-2, gap_extend=1), 4),
    (b"GATTACA", b"GCATGCT", dict(gap_open=-3, gap_extend=-1), 2),
    (b"GATTACA", b"GCATGCT", dict(gap_open=-1, gap_extend=-3), 4),
    (b"GATTACA", b"GCATGCT", dict(gap_open=-2, gap_extend=1), 8),
    # positive linear gaps: closed forms, else the anti-diagonal kernel
    (b"A", b"B", dict(gap_open=1), 2),
    (b"ACGT", b"TTTT", dict(gap_open=1), 8),
    (b"ABC", b"XYZ", dict(match=5, mismatch=-3, gap_open=2), 12),
    # closed forms
    ("abc", "defg", dict(match=-3, mismatch=-3), -7),
    ("abc", "defg", dict(match=-1, mismatch=-1), -4),
    ("", "abcde", dict(), -5),
    ("abcab", "abcab", dict(), 10),
    ("abcbdab", "bdcaba", dict(match=3, gap_open=0), 12),
    # 8-bit lanes where k x gap x segments of the prefix scan leaves int8
    ("a", "a", dict(gap_open=-40), 2),
    ("a", "b", dict(gap_open=-40), -1),
])
def test_worked_cases(avx2, query, target, scores, expected, width):
    args = dict(match=2, mismatch=-1, gap_open=-1, gap_extend=None) | scores
    if width is not None and width < lane_width(score_bound(len(query), len(target), *[
            v for v in args.values() if v is not None])):
        pytest.skip("narrower than the score bound allows")
    assert nw(avx2, query, target, width=width, **args) == expected
    assert nw_score(query, target, args["match"], args["mismatch"], args["gap_open"], args["gap_extend"]) == expected


def test_gap_pair_resolution(avx2):
    q, t = b"GATTACAGATTACA", b"GCATGCTTAC"
    linear_2 = nw_score(q, t, 2, -1, -2)
    assert avx2.needleman_wunsch_score(q, t, gap_open_score=-2) == linear_2
    assert avx2.needleman_wunsch_score(q, t, gap_score=-5, gap_open_score=-2, gap_extend_score=-2) == linear_2
    assert avx2.needleman_wunsch_score(q, t, gap_open_score=-2, gap_extend_score=-1) == nw_score(q, t, 2, -1, -2, -1)
    # positive open with zero extension runs the global affine kernel
    assert avx2.needleman_wunsch_score(q, t, gap_open_score=1, gap_extend_score=0) == nw_score(q, t, 2, -1, 1, 0)


# ------------------------------------------------------------ differential

# (name, gap_open range, gap_extend range or None for linear)
GAP_MODELS = [
    ("linear_negative", (-5, -1), None),
    ("linear_zero", (0, 0), None),
    ("linear_positive", (1, 3), None),
    ("affine_scan", (-6, -2), "above_open"),        # open < extend <= 0: prefix scan
    ("affine_fixed", (-3, -1), "below_open"),       # extend < open: fixed passes
    ("affine_positive", (-3, 3), "positive"),       # extend > 0: fixed passes
]

# Lengths around every lane count, so that all three affine forms run.
LENGTHS = [0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 96, 127, 128, 129, 200, 255, 256, 300]
WIDE_ELEMENT_ARRAYS = {"int16", "uint16", "float16", "int32", "uint32", "float32", "int64", "uint64", "float64"}


def draw_scores(rng, model):
    _, (lo, hi), extend_kind = model
    match = int(rng.integers(-3, 6))
    mismatch = int(rng.integers(-4, 3))
    gap_open = int(rng.integers(lo, hi + 1))
    if extend_kind is None:
        return match, mismatch, gap_open, None
    if extend_kind == "above_open":
        gap_extend = int(rng.integers(gap_open + 1, 1))
    elif extend_kind == "below_open":
        gap_extend = int(rng.integers(gap_open - 3, gap_open))
    else:
        gap_extend = int(rng.integers(1, 3))
        if gap_extend == gap_open:  # equal scores would take the linear road
            gap_open += 1
    return match, mismatch, gap_open, gap_extend


def draw_lengths(rng, case):
    len_q = LENGTHS[int(rng.integers(len(LENGTHS)))]
    if case % 4 == 0:
        return len_q, len_q  # equal lengths: the filled-square form when no padding
    return len_q, LENGTHS[int(rng.integers(len(LENGTHS)))]


@pytest.mark.parametrize("model", GAP_MODELS, ids=[m[0] for m in GAP_MODELS])
@pytest.mark.parametrize("kind", KINDS)
def test_matches_reference(avx2, kind, model):
    linear = model[2] is None
    if linear and model[1][0] > 0 and kind in WIDE_ELEMENT_ARRAYS and not is_swar(avx2):
        pytest.skip("buffers of 2-, 4- and 8-byte elements take a route of their own")
    rng = np.random.default_rng([KINDS.index(kind), GAP_MODELS.index(model)])
    for case in range(24):
        len_q, len_t = draw_lengths(rng, case)
        alphabet = int(rng.choice([1, 2, 4, 20, 64]))
        query, target = random_pair(kind, rng, len_q, len_t, alphabet, similar=case % 3 == 0)
        len_q, len_t = len(query), len(target)
        match, mismatch, gap_open, gap_extend = draw_scores(rng, model)
        scores = [s for s in (match, mismatch, gap_open, gap_extend) if s is not None]
        # Token pairs refuse numeric arrays: every linear gap in `_swar`.
        if linear and refuses_kind(avx2, kind, gap_open) and (is_swar(avx2) or kind in ("int8", "uint8")):
            with pytest.raises(TypeError, match=SCORE_ONLY.replace("(", r"\(").replace(")", r"\)")):
                nw(avx2, query, target, match, mismatch, gap_open)
            continue
        expected = nw_score(query, target, match, mismatch, gap_open, gap_extend)
        for width in widths_for(kind, len_q, len_t, scores, linear):
            got = nw(avx2, query, target, match, mismatch, gap_open, gap_extend, width=width)
            assert got == expected, (kind, len_q, len_t, match, mismatch, gap_open, gap_extend, width)


@pytest.mark.parametrize("gaps", [(-1, None), (2, None), (-3, -1), (-1, -2), (1, 2)])
def test_long_queries_cross_many_lanes(avx2, gaps):
    """A query much longer than the target: the best alignment carries a long
    gap down the query, across many lanes."""
    rng = np.random.default_rng(7)
    for len_q, len_t in [(1024, 1024), (1000, 3), (700, 40), (513, 512)]:
        query, target = random_pair("bytes", rng, len_q, len_t, 4, similar=True)
        expected = nw_score(query, target, 2, -1, *gaps)
        scores = [2, -1] + [g for g in gaps if g is not None]
        for width in widths_for("bytes", len(query), len(target), scores, gaps[1] is None):
            assert nw(avx2, query, target, 2, -1, *gaps, width=width) == expected


@pytest.mark.parametrize("len_q, len_t", [(1, 700), (700, 1), (33, 517), (517, 33), (640, 640)])
def test_positive_linear_gaps_on_long_and_lopsided_pairs(avx2, len_q, len_t):
    """The anti-diagonal road on diagonals far longer than a vector, with
    either side the longer one."""
    rng = np.random.default_rng(len_q * 1000 + len_t)
    for kind, alphabet in [("bytes", 4), ("str2", 30)]:
        query, target = random_pair(kind, rng, len_q, len_t, alphabet, similar=len_q == len_t)
        for match, mismatch, gap in [(2, -1, 1), (3, -4, 2), (1, 5, 1)]:
            expected = nw_score(query, target, match, mismatch, gap)
            for width in widths_for(kind, len_q, len_t, [match, mismatch, gap], True):
                assert nw(avx2, query, target, match, mismatch, gap, width=width) == expected, width


@pytest.mark.parametrize("width", [None, *WIDTHS])
def test_scores_at_lane_limits(avx2, width):
    """Score bounds at or just inside each lane type's limit: the scores stay exact."""
    rng = np.random.default_rng(11)
    for bound_width, (len_q, len_t, scale) in {8: (60, 67, 1), 16: (300, 246, 60), 32: (40, 60, 21474836),
                                               64: (40, 60, 1 << 40)}.items():
        if width is not None and width < bound_width:
            continue
        query, target = random_pair("bytes", rng, len_q, len_t, 4)
        for gaps in [(-scale, None), (-scale, -(scale // 2)), (scale // 2, -scale)]:
            scores = (scale, -scale)
            assert lane_width(score_bound(len(query), len(target), *scores, *[g for g in gaps if g is not None])) \
                == bound_width
            expected = nw_score(query, target, *scores, *gaps)
            assert nw(avx2, query, target, *scores, *gaps, width=width) == expected


@pytest.mark.parametrize("width", WIDTHS)
def test_affine_forms_and_roads_at_lane_limits(avx2, width):
    """Each form of the global affine kernel (no padding with equal or unequal
    lengths, padding) on each correction road, with the score bound at the
    lane type's limit: minus infinity must never wrap into a real slot."""
    lanes = 256 // width
    limit = {8: 127, 16: 32767, 32: 2147483647, 64: 1 << 46}[width]
    rng = np.random.default_rng(width + 100)
    n = lanes if width == 8 else 3 * lanes  # 8-bit lanes hold short pairs only
    for len_q, len_t in [(n, n), (n, n // 2 + 1), (n - 1, n // 2)]:
        scale = limit // (len_q + len_t)
        query, target = random_pair("bytes", rng, len_q, len_t, 4, similar=len_q == len_t)
        for gap_open, gap_extend in [(-scale, -(scale // 2)), (-(scale // 2), -scale), (-scale, max(1, scale // 3))]:
            scores = (scale, -scale, gap_open, gap_extend)
            assert lane_width(score_bound(len_q, len_t, *scores)) == width
            expected = nw_score(query, target, *scores)
            for w in (None, width):
                assert nw(avx2, query, target, *scores, width=w) == expected, (len_q, len_t, scores, w)


# ------------------------------------------------------------ errors

@pytest.mark.parametrize("call,error,message", [
    (lambda m: m.needleman_wunsch_score(b"ab", "ab"), TypeError,
     "bytes and str inputs cannot be aligned directly against each other"),
    (lambda m: m.needleman_wunsch_score("\u0400ab", "ab", width=8), ValueError,
     "width cannot be narrower than the automatically selected kernel width"),
    (lambda m: m.needleman_wunsch_score(b"ab", b"ab", width=12), ValueError,
     "width must be None, 0, 8, 16, 32, or 64"),
    (lambda m: m.needleman_wunsch_score(np.array([1, 2], np.int16), np.array([1, 2], np.uint16)), TypeError,
     "ndarray query and target must share the same dtype"),
    (lambda m: m.needleman_wunsch_score(np.array([1, 2], np.int8), np.array([1, 2], np.int8), gap_score=1),
     TypeError, "ndarray inputs are only supported on the score-only path"),
    (lambda m: m.needleman_wunsch_score(b"ab", b"ab", gap_open_score=1.5), RuntimeError, "std::bad_cast"),
    (lambda m: m.needleman_wunsch_score(b"ab", b"ab", match_score=1.5), TypeError, "incompatible function arguments"),
    (lambda m: m.needleman_wunsch_score(b"ab" * 40, b"ab", match_score=1 << 61), OverflowError,
     "alignment score bound exceeds the 64-bit kernel capacity"),
])
def test_errors(avx2, call, error, message):
    if is_swar(avx2) and message == "ndarray query and target must share the same dtype":
        message = "only supported on the score-only path"  # _swar's linear road: a token pair
    with pytest.raises(error, match=message):
        call(avx2)
