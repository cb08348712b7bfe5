"""Every alignment score road returns the best score of the plain recurrence
when a gap or mismatch score is positive (a gap that starts at a border pays
its opening score like any other), whatever the lane width; and global scores
far below zero come back exact from the 64-bit kernels."""
import numpy as np
import pytest
from conftest import module_name

from reference import matrix as matrix_ref
from reference.align import _codes, lane_width, nw_score, random_pair, score_bound, sw_score
from swar_roads import refuses_kind

WIDTHS = (None, 8, 16, 32, 64)
BIG = 1 << 61
OVERFLOW = "alignment score bound exceeds the 64-bit kernel capacity"
NARROWER = "width cannot be narrower than the automatically selected kernel width"


def kw(scores, width=None):
    match, mismatch, gap_open, gap_extend = scores
    return dict(match_score=match, mismatch_score=mismatch, gap_open_score=gap_open, gap_extend_score=gap_extend,
                width=width)


def widths_for(len_q, len_t, scores):
    auto = lane_width(score_bound(len_q, len_t, *scores))
    return [w for w in WIDTHS if w is None or w >= auto]


def has_prepared_batches(module):
    return hasattr(module, "_prepare_smith_waterman_scores")


# ------------------------------------------------------------ reproductions


@pytest.mark.parametrize("query, target, scores, expected", [
    # A gap from the border pays its opening score: -3 + 1 < 0, so nothing beats the empty alignment.
    ("A", "TT", (2, -1, -3, 1), 0),
    ("AB", "BA", (1, -1, 2, 2), 6),  # all four symbols as gaps: the first one leaves the border
    ("A", "TA", (5, -5, 3, -1), 6),  # a gap (3) beside the match (5 - 5 + 3 would be less)
    ("ACGT", "x", (2, -1, -5, 1), 0),
    ("A", "B", (2, -1, 1, 1), 1),  # one gap symbol
    ("A", "B", (5, -1, 1, 1), 1),
    ("A", "BC", (2, 1, -3, -1), 1),  # one mismatching pair
    ("ACGT", "TTTT", (2, -1, 1, 1), 7),
    ("ABC", "XYZ", (5, -3, 2, 2), 10),
])
def test_local_reproductions(module, query, target, scores, expected):
    assert sw_score(query, target, *scores) == expected
    for width in widths_for(len(query), len(target), scores):
        args = kw(scores, width)
        assert module.smith_waterman_score(query, target, **args) == expected
        assert module.smith_waterman_farrar_score(query, target, **args) == expected
        assert module.smith_waterman_farrar_scores(query, [target, target], **args).tolist() == [expected] * 2
        for build in ("_prepare_smith_waterman_affine_score", "_prepare_smith_waterman_affine_farrar_score"):
            prepared = getattr(module, build)(query, target, **args)
            assert module._smith_waterman_affine_score_prepared(prepared) == expected
            assert module._smith_waterman_affine_farrar_score_prepared(prepared) == expected
        if scores[2] == scores[3]:
            prepared = module._prepare_smith_waterman_farrar_score(query, target, **args)
            assert module._smith_waterman_farrar_score_prepared(prepared) == expected


def test_wide_token_arrays_with_a_positive_gap(module):
    # One gap symbol scores 1, on the wide route and on the Farrar road alike.
    query, target = np.array([1], dtype=np.int16), np.array([2], dtype=np.int16)
    args = dict(match_score=2, mismatch_score=-1, gap_score=1)
    assert module.smith_waterman_farrar_score(query, target, **args) == 1
    if module_name(module) == "_avx2":
        assert module.smith_waterman_score(query, target, **args) == 1


@pytest.mark.parametrize("query, target, scores", [
    ("AA", "C", (2, -1, -BIG, -1)),
    ("AA", "C", (2, -1, -BIG, -BIG)),
    ("ACGT", "TT", (2, -1, -(1 << 60), -(1 << 60) + 1)),
    ("A", "", (2, -1, -BIG, -BIG + 1)),
    ("AC", "CAG", (3, -2, -(1 << 60), 1 << 59)),
])
def test_global_scores_below_minus_two_to_the_61(module, query, target, scores):
    q, t = _codes(query, target)
    expected = matrix_ref.score(q.tolist(), t.tolist(), bytes([scores[0] if a == b else scores[1] & 0xFF
                                                               for a in range(4) for b in range(4)]), 4,
                                scores[2], scores[3], local=False)
    args = kw(scores)
    assert module.needleman_wunsch_score(query, target, **args) == expected
    assert module.needleman_wunsch_scores(query, [target, target[:0]], **args)[0] == expected
    for build in ("_prepare_needleman_wunsch_affine_score", "_prepare_smith_waterman_affine_score"):
        assert module._needleman_wunsch_affine_score_prepared(getattr(module, build)(query, target, **args)) == expected
    if has_prepared_batches(module):
        prepared = module._prepare_needleman_wunsch_affine_scores(query, [target], **args)
        assert module._needleman_wunsch_affine_scores_prepared(prepared).tolist() == [expected]


def test_scores_up_to_the_64_bit_bound(module):
    # Random gap scores as large as the score bound allows: local and global
    # scores of every 64-bit road against plain Python integers.
    rng = np.random.default_rng(61)
    for _ in range(60):
        len_q, len_t = (int(x) for x in rng.integers(0, 7, 2))
        query, target = random_pair("str1", rng, len_q, len_t, 3)
        magnitude = (2**63 - 1) // max(1, len_q + len_t)
        gap_open, gap_extend = (int(rng.integers(-magnitude, magnitude, endpoint=True)) for _ in range(2))
        scores = (int(rng.integers(-100, 101)), int(rng.integers(-100, 101)), gap_open, gap_extend)
        q, t = (x.tolist() for x in _codes(query, target))
        matrix = bytes([(scores[0] if a == b else scores[1]) & 0xFF for a in range(3) for b in range(3)])
        local, glob = (matrix_ref.score(q, t, matrix, 3, gap_open, gap_extend, local=flag) for flag in (True, False))
        args = kw(scores)
        prepared = module._prepare_smith_waterman_affine_score(query, target, **args)
        assert [module.smith_waterman_score(query, target, **args),
                module.smith_waterman_farrar_score(query, target, **args),
                module._smith_waterman_affine_score_prepared(prepared)] == [local] * 3, (query, target, scores)
        assert [module.needleman_wunsch_score(query, target, **args),
                module._needleman_wunsch_affine_score_prepared(prepared)] == [glob] * 2, (query, target, scores)


def test_a_bound_beyond_64_bits_is_refused(module):
    args = kw((2, -1, -BIG - 5, -3))
    for call in (lambda: module.needleman_wunsch_score("AAA", "C", **args),
                 lambda: module.needleman_wunsch_scores("AAA", ["C"], **args),
                 lambda: module._prepare_needleman_wunsch_affine_score("AAA", "C", **args)):
        with pytest.raises(OverflowError, match=OVERFLOW):
            call()


# ------------------------------------------------------------ differential

# (match, mismatch, gap_open, gap_extend), each with a positive gap or mismatch score.
POSITIVE = [
    (2, -1, 1, 1),
    (1, -1, 2, 2),
    (2, -1, -3, 1),  # positive extension only
    (5, -5, 3, -1),  # positive opening only
    (2, -1, 1, 0),
    (3, 1, -2, -2),  # positive mismatch
    (1, 3, -3, -1),  # mismatch above match
    (2, 1, 1, 2),
    (-2, -1, 1, 1),  # no positive substitution at all
]
KINDS = ["bytes", "str1", "str2", "tuple", "uint8", "int16", "int64", "float32"]


def refuses(module, kind, scores):
    return refuses_kind(module, kind, scores[2], scores[3])


def score_roads(module, query, targets, scores, width):
    """(road, scores of every target) of every score function of the module,
    skipping the roads that refuse the input kind or, for wide tokens, the
    width."""
    args = kw(scores, width)
    linear = scores[2] == scores[3]
    roads = []

    def add(name, fn):
        try:
            roads.append((name, [int(x) for x in fn()]))
        except TypeError:
            pass
        except ValueError as error:
            if str(error) != NARROWER or width is None:
                raise

    for fn in ("smith_waterman_score", "smith_waterman_farrar_score", "needleman_wunsch_score"):
        add(fn, lambda fn=fn: [getattr(module, fn)(query, t, **args) for t in targets])
    for fn in ("smith_waterman_scores", "smith_waterman_farrar_scores", "needleman_wunsch_scores"):
        add(fn, lambda fn=fn: getattr(module, fn)(query, targets, **args))
    add("smith_waterman_top_k", lambda: [s for _, s, _ in sorted(
        module.smith_waterman_top_k(query, targets, k=len(targets), **args), key=lambda x: x[2])])
    for build in ("_prepare_smith_waterman_affine_score", "_prepare_smith_waterman_affine_farrar_score",
                  "_prepare_needleman_wunsch_affine_score"):
        objects = [getattr(module, build)(query, t, **args) for t in targets]
        for fn in ("_smith_waterman_affine_score_prepared", "_smith_waterman_affine_farrar_score_prepared",
                   "_needleman_wunsch_affine_score_prepared"):
            roads.append((f"{build} {fn}", [getattr(module, fn)(o) for o in objects]))
    if linear:
        objects = [module._prepare_smith_waterman_farrar_score(query, t, **args) for t in targets]
        roads.append(("_smith_waterman_farrar_score_prepared",
                      [module._smith_waterman_farrar_score_prepared(o) for o in objects]))
    if has_prepared_batches(module):
        batches = [("_prepare_smith_waterman_affine_scores", "_smith_waterman_affine_scores_prepared"),
                   ("_prepare_smith_waterman_affine_farrar_scores", "_smith_waterman_affine_farrar_scores_prepared"),
                   ("_prepare_needleman_wunsch_affine_scores", "_needleman_wunsch_affine_scores_prepared")]
        if linear:
            batches += [("_prepare_smith_waterman_scores", "_smith_waterman_scores_prepared"),
                        ("_prepare_smith_waterman_farrar_scores", "_smith_waterman_farrar_scores_prepared"),
                        ("_prepare_needleman_wunsch_scores", "_needleman_wunsch_scores_prepared")]
        for build, fn in batches:
            add(fn, lambda build=build, fn=fn: getattr(module, fn)(getattr(module, build)(query, targets, **args)))
    return roads


@pytest.mark.parametrize("scores", POSITIVE, ids=str)
@pytest.mark.parametrize("kind", KINDS)
def test_every_score_road_is_the_plain_recurrence(module, kind, scores):
    rng = np.random.default_rng(abs(hash((kind, scores))) % 2**32)
    for n in range(4):
        # Short pairs for every width down to 8-bit lanes, then longer ones
        # that span several segments of the wider lanes.
        len_q = (1, int(rng.integers(2, 12)), int(rng.integers(20, 40)), int(rng.integers(60, 90)))[n]
        query, target = random_pair(kind, rng, len_q, int(rng.integers(1, 2 * len_q + 2)), 4, similar=bool(n % 2))
        _, other = random_pair(kind, rng, 0, int(rng.integers(0, 6)), 4)
        # One alphabet for both targets (the second one empty or short).
        targets = [target, target[:len(other)]]
        local = [sw_score(query, t, *scores) for t in targets]
        glob = [nw_score(query, t, *scores) for t in targets]
        longest = max(len(t) for t in targets)
        for width in widths_for(len(query), longest, scores):
            roads = score_roads(module, query, targets, scores, width)
            names = {name for name, _ in roads}
            if width is None and not refuses(module, kind, scores):
                assert {"smith_waterman_score", "smith_waterman_scores", "needleman_wunsch_scores"} <= names
            for name, got in roads:
                expected = glob if "needleman_wunsch" in name.split()[-1] else local
                assert got == expected, (name, query, targets, width)
