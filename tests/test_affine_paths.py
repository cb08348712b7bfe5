"""Affine-gap paths, path statistics, CIGAR texts and digests against the
plain Gotoh traceback reference (banded first, full matrix when the band
misses the optimum)."""

import numpy as np
import pytest

from conftest import module_name
from reference.align import nw_score, random_pair, sw_score
from reference.traceback import (affine_dispatch, affine_trace, band_half_width, cigar_digest, cigar_of, operations_of,
                                 rescore)

KINDS = ["bytes", "str1", "str4", "tuple", "uint8", "int32", "float64"]
# (match, mismatch, gap_open, gap_extend): open <= extend <= 0, extend dearer
# than open, and positive open or extend scores.
AFFINE_SCORES = [(2, -1, -3, -1), (5, -3, -6, -2), (1, -1, -2, 0), (2, -1, -1, -3), (3, 1, -4, -1),
                 (2, -1, 1, 0), (2, -1, -2, 1), (2, -1, 3, 2), (-1, -2, -2, -1)]
# Empty sides, short pairs, pairs whose band is tried (min side above 32),
# unequal lengths, and lengths at 8-bit lanes with several segments.
SHAPES = [(0, 4), (3, 0), (1, 1), (6, 9), (35, 5), (40, 2), (33, 33), (40, 12), (45, 52), (70, 40)]


def kw(match, mismatch, gap_open, gap_extend, width=None):
    return dict(match_score=match, mismatch_score=mismatch, gap_open_score=gap_open, gap_extend_score=gap_extend,
                width=width)


def check_path(path, expected):
    score, qs, qe, ts, te, ops = expected
    assert (path.score, path.query_start, path.query_end, path.target_start, path.target_end, path.operations) == (
        score, qs, qe, ts, te, ops)
    assert path.cigar == cigar_of(ops)
    assert (path.matches, path.mismatches, path.insertions, path.deletions, path.aligned_length) == (
        ops.count("="), ops.count("X"), ops.count("I"), ops.count("D"), len(ops))


def check_striped_path(result, query, target, scores, local):
    """The striped path ends where the full matrix ends and re-scores to its
    score; it may take another of several optimal paths only where a vertical
    gap reaches a cell's score in a correction pass and ties with it."""
    full = affine_trace(query, target, *scores, local)
    assert (result.score, result.query_end, result.target_end) == (full[0], full[2], full[4])
    assert rescore(query, target, result.query_start, result.target_start, result.operations, *scores, local) == (
        result.score, result.query_end, result.target_end)
    return full


def run_case(avx2, query, target, scores, local, width=None):
    name = "smith_waterman" if local else "needleman_wunsch"
    args = kw(*scores, width=width)
    known = getattr(avx2, f"{name}_score")(query, target, **args)
    ref = (sw_score if local else nw_score)(query, target, *scores)
    assert known == ref
    info = getattr(avx2, f"{name}_path_info")(query, target, **args)
    # Paths of the portable module come from the full matrix alone; its CIGARs
    # still try the band first.
    dispatched = affine_dispatch(query, target, *scores, local, known)
    full_only = module_name(avx2) == "_swar"
    check_path(info, affine_trace(query, target, *scores, local) if full_only else dispatched)
    assert rescore(query, target, info.query_start, info.target_start, info.operations, *scores, local) == (
        info.score, info.query_end, info.target_end)
    cigar = getattr(avx2, f"{name}_cigar")(query, target, **args)
    assert cigar == cigar_of(dispatched[5])
    assert getattr(avx2, f"{name}_trace_cigar")(query, target, **args) == cigar
    assert getattr(avx2, f"_{name}_cigar_digest")(query, target, **args) == cigar_digest(cigar)
    if not local:
        assert avx2.needleman_wunsch_trade_cigar(query, target, **args) == cigar
    if not isinstance(query, np.ndarray):
        check_striped_path(getattr(avx2, f"{name}_path")(query, target, **args), query, target, scores, local)
        assert getattr(avx2, f"{name}_path")(query, target, **args).score == known


@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
@pytest.mark.parametrize("kind", KINDS)
def test_random_pairs_match_the_reference(avx2, kind, local):
    rng = np.random.default_rng(sum(map(ord, kind)) * 3 + local)
    for len_q, len_t in SHAPES:
        for scores in AFFINE_SCORES:
            query, target = random_pair(kind, rng, len_q, len_t, int(rng.integers(1, 5)), bool(rng.integers(0, 2)))
            run_case(avx2, query, target, scores, local)


@pytest.mark.parametrize("width", [16, 32, 64])
def test_explicit_widths_agree(avx2, width):
    rng = np.random.default_rng(width)
    for len_q, len_t in [(5, 7), (40, 35), (60, 20)]:
        for scores in [(2, -1, -3, -1), (2, -1, 1, 0)]:
            query, target = random_pair("bytes", rng, len_q, len_t, 4, similar=True)
            run_case(avx2, query, target, scores, True, width)
            run_case(avx2, query, target, scores, False, width)


@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
def test_band_falls_back_when_the_optimum_leaves_it(avx2, local):
    motif = "GATTACAGATTACAGGCTTA"
    query, target = "A" * 45 + motif, motif + "C" * 45
    assert band_half_width(len(query), len(target)) == 32
    scores = (2, -1, -3, -1) if local else (2, -6, -3, -1)
    banded = affine_trace(query, target, *scores, local, 32)
    full = affine_trace(query, target, *scores, local)
    assert banded is None or banded[0] < full[0]
    info = getattr(avx2, f"{'smith_waterman' if local else 'needleman_wunsch'}_path_info")(query, target, **kw(*scores))
    check_path(info, full)


def test_banded_end_cell_may_differ_from_the_full_matrix(avx2):
    # Two cells hold the best score: one off the band and earlier in row-major
    # order, one inside the band; the band's own is accepted.
    motif = "CACCAACACCCAACAACCAC"
    query = motif + "G" * 20 + motif + "G" * 40
    target = "T" * 40 + motif + motif + "T" * 20
    scores = (2, -3, -5, -2)
    full = affine_trace(query, target, *scores, True)
    expected = affine_dispatch(query, target, *scores, True)
    assert full[:5] == (40, 0, 20, 40, 60) and expected[:5] == (40, 40, 60, 40, 60)
    info = avx2.smith_waterman_path_info(query, target, **kw(*scores))
    # The portable module's path statistics come from the full matrix alone.
    check_path(info, full if module_name(avx2) == "_swar" else expected)
    assert info.score == full[0]
    assert avx2.smith_waterman_cigar(query, target, **kw(*scores)) == cigar_of(expected[5])


@pytest.mark.parametrize("local, query, target, scores, expected", [
    (True, "ACGT", "TTTT", (2, -1, -3, -1), (2, 3, 4, 0, 1, "=")),
    (True, "AB", "AXXB", (3, -1, -2, -1), (3, 0, 1, 0, 1, "=")),
    (True, "XAY", "ZAW", (2, -1, -3, -1), (2, 1, 2, 1, 2, "=")),
    (True, "A", "B", (2, -1, 1, 0), (1, 0, 1, 1, 1, "D")),
    (True, "AB", "CD", (2, -1, -3, -1), (0, 0, 0, 0, 0, "")),
    (True, "AB", "BA", (2, -1, -3, -1), (2, 0, 1, 1, 2, "=")),
    (True, "ACCGT", "AGT", (2, -1, -3, -1), (4, 3, 5, 1, 3, "==")),
    (True, "ACGTTTTTTTTTTTTTTTTTTGCA", "ACGGCA", (2, -1, -3, -1), (6, 0, 3, 0, 3, "===")),
    (True, "", "ABC", (2, -1, -3, -1), (0, 0, 0, 0, 0, "")),
    (False, "A", "AA", (2, -1, -2, -1), (0, 0, 1, 0, 2, "I=")),
    (False, "AA", "A", (2, -1, -2, -1), (0, 0, 2, 0, 1, "D=")),
    (False, "A", "BAAB", (2, -1, -2, -1), (-3, 0, 1, 0, 4, "I=II")),
    (False, "", "ABC", (2, -1, -3, -1), (-5, 0, 0, 0, 3, "III")),
    (False, "ABC", "", (2, -1, -3, -1), (-5, 0, 3, 0, 0, "DDD")),
    (False, "", "", (2, -1, -3, -1), (0, 0, 0, 0, 0, "")),
    (False, "ACGT", "AGT", (2, -1, -3, -1), (3, 0, 4, 0, 3, "=D==")),
    (False, "ACCGT", "AGT", (2, -1, -3, -1), (2, 0, 5, 0, 3, "=DD==")),
    (False, "A", "CCA", (2, -1, -3, -1), (-2, 0, 1, 0, 3, "II=")),
    (False, "GATTACAGATTACA", "GATCA", (2, -1, -3, -1), (-1, 0, 14, 0, 5, "===" + "D" * 9 + "==")),
    (False, "ACGTTTTTTTTTTTTTTTTTTGCA", "ACGGCA", (2, -1, -3, -1), (-8, 0, 24, 0, 6, "===" + "D" * 18 + "===")),
])
def test_tie_rules_and_edges(avx2, local, query, target, scores, expected):
    name = "smith_waterman" if local else "needleman_wunsch"
    assert affine_trace(query, target, *scores, local) == expected
    check_path(getattr(avx2, f"{name}_path_info")(query, target, **kw(*scores)), expected)
    r = getattr(avx2, f"{name}_path")(query, target, **kw(*scores))
    assert (r.score, r.query_start, r.query_end, r.target_start, r.target_end, r.operations) == expected


@pytest.mark.parametrize("query, target, expected", [
    ("", "", 0), ("", "ACGT", -6), ("ACG", "", -5), ("AC", "AGC", 1), ("AAAA", "AA", 0), ("AB", "BA", -2)])
def test_global_affine_scores(avx2, query, target, expected):
    p = avx2.needleman_wunsch_path_info(query, target, **kw(2, -1, -3, -1))
    assert p.score == expected == nw_score(query, target, 2, -1, -3, -1)


def test_positive_gap_scores_agree_on_every_road(avx2):
    # The local gap states start as in the full matrix, so the path, its
    # statistics and the score agree even with positive gap scores.
    args = kw(2, -1, 1, 0)
    path = avx2.smith_waterman_path("A", "B", **args)
    info = avx2.smith_waterman_path_info("A", "B", **args)
    assert path.score == info.score == avx2.smith_waterman_score("A", "B", **args) == 1
    assert path.operations == "D" and info.cigar == "1D"


def test_gap_resolution_picks_the_affine_route(avx2):
    # Only gap_extend_score given: open falls back to gap_score.
    a = avx2.smith_waterman_path_info("ACGTTTACGT", "ACGTACGT", gap_score=-4, gap_extend_score=-1)
    b = avx2.smith_waterman_path_info("ACGTTTACGT", "ACGTACGT", gap_open_score=-4, gap_extend_score=-1)
    assert (a.score, a.cigar) == (b.score, b.cigar)
    assert a.score == sw_score("ACGTTTACGT", "ACGTACGT", 2, -1, -4, -1)


@pytest.mark.parametrize("fn", ["smith_waterman_path", "smith_waterman_path_info", "smith_waterman_cigar",
                                "needleman_wunsch_path", "needleman_wunsch_path_info", "needleman_wunsch_cigar"])
def test_affine_input_errors(avx2, fn):
    f = getattr(avx2, fn)
    with pytest.raises(TypeError, match="bytes and str inputs cannot be aligned directly against each other"):
        f(b"AB", "AB", gap_open_score=-3, gap_extend_score=-1)
    with pytest.raises(ValueError, match="width cannot be narrower"):
        f("AB" * 40, "AB" * 40, gap_open_score=-3, gap_extend_score=-1, width=8)


@pytest.mark.parametrize("width", [8, 16, 32, 64])
def test_long_gap_across_lanes_at_every_width(avx2, width):
    # One gap of nine query symbols whose cells lie in several lanes.
    args = kw(2, -1, -3, -1, width=width)
    r = avx2.needleman_wunsch_path("GATTACAGATTACA", "GATCA", **args)
    assert (r.score, r.operations) == (-1, "===" + "D" * 9 + "==")
    r = avx2.smith_waterman_path("ACGTTTTTTTTTTTTTTTTTTGCA", "ACGGCA", **args)
    assert (r.score, r.query_start, r.query_end, r.target_start, r.target_end, r.operations) == (6, 0, 3, 0, 3, "===")


def test_query_with_padding_lanes(avx2):
    # 17 query symbols at 16-bit lanes: two segments, the last lanes padding.
    rng = np.random.default_rng(17)
    for _ in range(20):
        query, target = random_pair("bytes", rng, 17, 23, 3, similar=True)
        for local in (True, False):
            name = "smith_waterman" if local else "needleman_wunsch"
            r = getattr(avx2, f"{name}_path")(query, target, **kw(2, -1, -3, -1, width=16))
            check_striped_path(r, query, target, (2, -1, -3, -1), local)


@pytest.fixture(scope="module")
def probe():
    return pytest.importorskip("quendril._traceback_probe")


def tokens(rng, n, size):
    return [int(x) for x in rng.integers(0, size, n)]


@pytest.mark.parametrize("width", [8, 16, 32, 64])
def test_global_score_rows_at_every_width(probe, width):
    rng = np.random.default_rng(width + 1)
    for scores in [(2, -1, -3, -1), (1, -1, -1, -2), (2, -1, 1, -1), (1, 0, 0, -1)]:
        for n, m in [(0, 0), (0, 4), (3, 0), (5, 7), (20, 14)]:
            q, t = tokens(rng, n, 3), tokens(rng, m, 3)
            if (n + m) * max(map(abs, scores)) >= 1 << (width - 1):
                continue
            assert probe.nw_affine_score_rows(width, q, t, *scores) == nw_score(q, t, *scores)


@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
def test_dispatchers_without_a_known_score(probe, local):
    rng = np.random.default_rng(5 + local)
    for n, m in [(0, 3), (4, 0), (8, 6), (40, 38), (60, 45)]:
        for scores in [(2, -1, -3, -1), (2, -1, 1, 0), (3, -2, -2, -3)]:
            q, t = tokens(rng, n, 4), tokens(rng, m, 4)
            cigar, *record = probe.affine_traceback(local, 16, q, t, *scores, None)
            score, qs, qe, ts, te, ops = affine_dispatch(q, t, *scores, local)
            assert (cigar, *record) == (cigar_of(ops), score, qs, qe, ts, te)


def test_known_scores_steer_the_dispatcher(probe):
    q = [0, 1, 2, 3] * 10
    t = [0, 1, 2, 3] * 9 + [2, 2, 2]
    full = affine_trace(q, t, 2, -1, -3, -1, True)
    # A local known score of 0 or less is the empty alignment at once.
    assert probe.affine_traceback(True, 16, q, t, 2, -1, -3, -1, -5) == ("", 0, 0, 0, 0, 0)
    assert probe.affine_traceback(True, 16, q, t, 2, -1, -3, -1, 0) == ("", 0, 0, 0, 0, 0)
    # A wrong known score only costs the band: the full matrix answers with its own score.
    cigar, score, *_ = probe.affine_traceback(True, 16, q, t, 2, -1, -3, -1, full[0] + 7)
    assert (cigar, score) == (cigar_of(full[5]), full[0])
    cigar, score, *_ = probe.affine_traceback(False, 16, q, t, 2, -1, -3, -1, -999)
    assert score == nw_score(q, t, 2, -1, -3, -1)
