"""One alignment per request, whatever the road: a path and its path-info
trace the same cells, a prepared CIGAR reads as its one-shot twin, and
scores at the edge of the 64-bit range are exact (the sanitizer script runs
this file to catch any wrapped intermediate)."""
import numpy as np
import pytest

from reference.align import make_input, random_pair
from reference.linear_space import affine_cigar
from reference.traceback import affine_dispatch, affine_trace, cigar_of, linear_path, operations_of, rescore

NAMES = {True: "smith_waterman", False: "needleman_wunsch"}


def kw(match, mismatch, gap_open, gap_extend, width=None):
    return dict(match_score=match, mismatch_score=mismatch, gap_open_score=gap_open, gap_extend_score=gap_extend,
                width=width)


def same_alignment(path, info):
    assert (path.score, path.query_start, path.query_end, path.target_start, path.target_end) == (
        info.score, info.query_start, info.query_end, info.target_start, info.target_end)
    assert path.operations == info.operations


MIXED = (2.5, 2.5, "x", 1, 2, 1, 1, 1, 1, 2.5, None, (3,), "x", None, None)
MIXED_TARGET = ("x", (3,), "x", 1, None, "x", 2, 2.5)
REPEAT = "AGGGCGGGTATGTAGACACTT"


@pytest.mark.parametrize("local, query, target, scores, expected", [
    # A vertical gap that ties a horizontal one only in a correction pass,
    # and a tie that an equal later F must not turn into a gap opening.
    (True, MIXED, MIXED_TARGET, (3, 0, 0, 1), (21, 0, 14, 1, 8, "D" * 11 + "==I=III")),
    (False, REPEAT, REPEAT, (1, -1, -1, 1), (38, 0, 21, 0, 21, "I" * 21 + "D" * 21)),
    # Scores whose bound just fits 64 bits.
    (False, "G", "AC", (1537228672809129301, -3074457345618258601, -2202482317289405457, -1537228672809129301),
     (-5276939662907664058, 0, 1, 0, 2, "IX")),
    (False, "", "CCGC", (2, -1, -(2 ** 61) + 1, -(2 ** 61) + 1), (4 * (-(2 ** 61) + 1), 0, 0, 0, 4, "IIII")),
    (False, "CCGC", "", (2, -1, -(2 ** 61) + 1, -(2 ** 61) + 1), (4 * (-(2 ** 61) + 1), 0, 4, 0, 0, "DDDD")),
])
def test_reproductions(module, local, query, target, scores, expected):
    name = NAMES[local]
    args = kw(*scores)
    path = getattr(module, f"{name}_path")(query, target, **args)
    info = getattr(module, f"{name}_path_info")(query, target, **args)
    assert (path.score, path.query_start, path.query_end, path.target_start, path.target_end,
            path.operations) == expected
    same_alignment(path, info)
    assert getattr(module, f"{name}_cigar")(query, target, **args) == info.cigar


@pytest.mark.parametrize("local, query, target, scores, expected", [
    (False, "A", "AAC", (2, -1, -1, -1), "1I1=1I"),
    (True, "ACGTTACG", "ACGACG", (2, -1, -2, -2), None),
    (True, "AAB", "ABA", (1, -1, 1, 1), None),
    (False, "ABBA", "BA", (1, -1, 1, 1), None),
])
def test_prepared_cigar_reads_as_the_one_shot(module, local, query, target, scores, expected):
    name = NAMES[local]
    args = kw(*scores)
    one_shot = getattr(module, f"{name}_cigar")(query, target, **args)
    prepared = getattr(module, f"_prepare_{name}_affine_cigar")(query, target, **args)
    assert getattr(module, f"_{name}_affine_cigar_prepared")(prepared) == one_shot
    if expected is not None:
        assert one_shot == expected


# (match, mismatch, gap_open, gap_extend): equal gaps of each sign, and
# affine pairs with a positive extension or opening.
PREPARED_SCORES = [(2, -1, -1, -1), (1, -1, -2, -2), (2, 0, 0, 0), (1, -1, 1, 1), (2, -1, -3, -1), (1, -1, -1, 1)]


@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
def test_prepared_cigar_equals_the_one_shot_on_random_pairs(module, local):
    name = NAMES[local]
    prepare = getattr(module, f"_prepare_{name}_affine_cigar")
    read = getattr(module, f"_{name}_affine_cigar_prepared")
    one_shot = getattr(module, f"{name}_cigar")
    rng = np.random.default_rng(61 + local)
    for _ in range(150):
        query, target = random_pair("str1", rng, int(rng.integers(0, 9)), int(rng.integers(0, 9)), 3)
        args = kw(*PREPARED_SCORES[int(rng.integers(len(PREPARED_SCORES)))])
        assert read(prepare(query, target, **args)) == one_shot(query, target, **args), (query, target, args)


# Positive extensions (where the correction passes tie most), positive
# openings and the usual dear openings; lengths across several segments.
PATH_SCORES = [(3, 0, 0, 1), (1, -1, -1, 1), (2, -1, -2, 1), (2, -1, 1, 0), (2, -1, 3, 2), (2, -1, -3, -1),
               (1, -1, -4, -1)]


@pytest.mark.parametrize("width", [None, 16, 64])
@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
def test_path_and_path_info_are_one_alignment(module, local, width):
    name = NAMES[local]
    path_of = getattr(module, f"{name}_path")
    info_of = getattr(module, f"{name}_path_info")
    rng = np.random.default_rng(31 + local + (width or 0))
    for _ in range(60):
        scores = PATH_SCORES[int(rng.integers(len(PATH_SCORES)))]
        query, target = random_pair("str1", rng, int(rng.integers(1, 40)), int(rng.integers(1, 40)), 3,
                                    similar=bool(rng.integers(2)))
        args = kw(*scores, width=width)
        path, info = path_of(query, target, **args), info_of(query, target, **args)
        same_alignment(path, info)
        assert rescore(query, target, path.query_start, path.target_start, path.operations, *scores, local) == (
            path.score, path.query_end, path.target_end)


def extreme_scores(rng, length):
    """Four scores whose largest magnitude times `length` lies just below 2^63."""
    top = (2 ** 63 - 1) // length
    return tuple(int(v) for v in (rng.integers(top // 2, top) * rng.choice([-1, 1]) for _ in range(4)))


@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
def test_scores_at_the_64_bit_edge_are_exact(module, local):
    name = NAMES[local]
    rng = np.random.default_rng(7 + local)
    for _ in range(40):
        len_q, len_t = int(rng.integers(0, 6)), int(rng.integers(0, 6))
        if len_q + len_t == 0:
            continue
        match, mismatch, gap_open, gap_extend = extreme_scores(rng, len_q + len_t)
        query = make_input("str1", [str(v) for v in rng.integers(0, 3, len_q)])
        target = make_input("str1", [str(v) for v in rng.integers(0, 3, len_t)])
        for gaps in ((gap_open, gap_extend), (gap_open, gap_open)):
            scores = (match, mismatch) + gaps
            args = kw(*scores)
            expected = affine_trace(query, target, *scores, local)[0]
            path = getattr(module, f"{name}_path")(query, target, **args)
            info = getattr(module, f"{name}_path_info")(query, target, **args)
            assert path.score == info.score == expected, (query, target, scores)
            same_alignment(path, info)
            cigar = getattr(module, f"{name}_cigar")(query, target, **args)
            if local:
                assert cigar == info.cigar
            else:
                assert rescore(query, target, 0, 0, operations_of(cigar), *scores, False) == (expected, len_q, len_t)


# (match, mismatch, gap): dear, cheap, zero and positive gaps; the small
# alphabets below make ties common.
LINEAR_SCORES = [(2, -1, -1), (1, -1, -2), (3, -2, 0), (2, -1, 1), (1, 0, -1)]


@pytest.mark.parametrize("width", [8, 16, 32, 64])
def test_global_linear_engines_match_the_plain_traceback(module, width):
    """Lengths around the lane counts put gaps across lane and segment
    borders; every text equals the row-by-row traceback's."""
    rng = np.random.default_rng(width)
    for _ in range(40):
        match, mismatch, gap = LINEAR_SCORES[int(rng.integers(len(LINEAR_SCORES)))]
        len_q = int(rng.choice([1, 3, 4, 5, 8, 9, 15, 16, 17, 31, 32, 33, 40]))
        len_t = int(rng.integers(1, 40)) if width == 8 else int(rng.integers(1, 90))
        if (len_q + len_t) * max(abs(match), abs(mismatch), abs(gap)) > 127 and width == 8:
            continue
        query, target = random_pair("str1", rng, len_q, len_t, int(rng.integers(1, 4)), similar=bool(rng.integers(2)))
        expected = linear_path(query, target, match, mismatch, gap, local=False)
        args = dict(match_score=match, mismatch_score=mismatch, gap_score=gap, width=width)
        info = module.needleman_wunsch_path_info(query, target, **args)
        path = module.needleman_wunsch_path(query, target, **args)
        assert (info.score, info.operations) == (expected[0], expected[5]), (query, target, match, mismatch, gap)
        assert path.operations == expected[5]
        assert module.needleman_wunsch_cigar(query, target, **args) == info.cigar


@pytest.mark.parametrize("width", [8, 16, 32, 64])
@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
def test_checkpointed_cigars_match_the_plain_traceback(module, local, width):
    """Rows past each lane count and each block of rows (16 to 128 rows a
    block), few symbols for ties, and positive gaps."""
    name = f"_{NAMES[local]}_affine_checkpointed_cigar"
    rng = np.random.default_rng(100 + width + local)
    scores_list = [(2, -1, -3, -1), (1, -1, -1, -1), (2, -2, -2, 0), (1, -1, 1, 0), (3, -1, -4, -2)]
    for len_q in (1, 4, 5, 9, 16, 17, 31, 33, 65, 130):
        for _ in range(2):
            len_t = int(rng.integers(1, 45))
            match, mismatch, gap_open, gap_extend = scores_list[int(rng.integers(len(scores_list)))]
            if width == 8 and (len_q + len_t) * max(map(abs, (match, mismatch, gap_open, gap_extend))) > 127:
                continue
            query, target = random_pair("str1", rng, len_q, len_t, int(rng.integers(1, 4)),
                                        similar=bool(rng.integers(2)))
            kwargs = kw(match, mismatch, gap_open, gap_extend, width=width)
            expected = affine_cigar(query, target, match, mismatch, gap_open, gap_extend, local=local)
            assert getattr(module, name)(query, target, **kwargs) == expected, (query, target, kwargs)


@pytest.mark.parametrize("width", [None, 32, 64])
@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
def test_banded_paths_match_the_plain_traceback(module, local, width):
    """Pairs whose band is tried (shorter side above 32) and whose best path
    runs along, across or out of the band's edges; few symbols for ties."""
    name = NAMES[local]
    rng = np.random.default_rng(200 + local + (width or 0))
    for _ in range(30):
        n = int(rng.integers(33, 60))
        shift = int(rng.integers(28, 36))
        query, _ = random_pair("str1", rng, n, 1, int(rng.integers(2, 5)))
        extra, _ = random_pair("str1", rng, shift, 1, 3)
        target = query[shift:] + extra if rng.integers(2) else extra + query[:n - shift]
        scores = [(2, -1, -3, -1), (1, -1, -2, -1), (2, -2, -2, 0), (3, -1, -4, -2)][int(rng.integers(4))]
        args = kw(*scores, width=width)
        known = getattr(module, f"{name}_score")(query, target, **args)
        banded = affine_dispatch(query, target, *scores, local, known)
        # The portable module's path statistics come from the full matrix alone.
        expected = affine_trace(query, target, *scores, local) if module.__name__.endswith("_swar") else banded
        info = getattr(module, f"{name}_path_info")(query, target, **args)
        assert (info.score, info.query_start, info.query_end, info.target_start, info.target_end,
                info.operations) == expected, (query, target, scores)
        assert getattr(module, f"{name}_cigar")(query, target, **args) == cigar_of(banded[5])
