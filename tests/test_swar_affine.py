"""The portable module's own alignment roads: affine scores on the packed-word
kernels with scalar 64-bit kernels at width 64, paths and CIGARs from the
full-matrix engines, scalar substitution-matrix scoring and its prepared
affine class. Checked against the plain references and, where both modules
give the same answer, against `_avx2`."""
import random
import zlib

import numpy as np
import pytest

from reference import matrix as mref
from reference.align import nw_score, random_pair, sw_score
from reference.traceback import affine_dispatch, affine_trace, cigar_of, linear_path

swar = pytest.importorskip("quendril._swar")

KINDS = ["bytes", "str1", "str4", "tuple"]
WIDTHS = [None, 8, 16, 32, 64]
# (match, mismatch, gap_open, gap_extend), all affine: both correction
# regimes, zero gaps, positive open or extend, positive mismatch.
AFFINE = [(2, -1, -3, -1), (5, -3, -2, -4), (1, -1, 0, -1), (2, -1, -1, 0), (3, 1, -4, -1), (2, -1, 2, -1),
          (2, -1, -3, 1), (-1, -2, -2, -1), (1, 1, -2, -1)]
OVERFLOW = "alignment score bound exceeds the 64-bit kernel capacity"


def kw(scores, width=None):
    match, mismatch, gap_open, gap_extend = scores
    return dict(match_score=match, mismatch_score=mismatch, gap_open_score=gap_open, gap_extend_score=gap_extend,
                width=width)


def seeded(*key):
    return np.random.default_rng(zlib.crc32(repr(key).encode()))


def pairs(rng, kind, count, longest=40):
    for i in range(count):
        len_q = 0 if i == 0 else int(rng.integers(1, longest))
        len_t = 0 if i == 1 else int(rng.integers(1, longest))
        yield random_pair(kind, rng, len_q, len_t, int(rng.integers(1, 6)), similar=bool(i % 2))


def fits(query, target, scores, width):
    """False where an explicit width is narrower than the automatic one."""
    bound = (len(query) + len(target)) * max(abs(s) for s in scores)
    return width is None or bound < (1 << (width - 1))


# ------------------------------------------------------------ affine scores


@pytest.mark.parametrize("scores", AFFINE, ids=str)
@pytest.mark.parametrize("kind", KINDS)
def test_affine_scores_match_the_reference(kind, scores):
    rng = seeded(kind, scores)
    for query, target in pairs(rng, kind, 10):
        sw, nw = sw_score(query, target, *scores), nw_score(query, target, *scores)
        for width in WIDTHS:
            if not fits(query, target, scores, width):
                continue
            assert swar.smith_waterman_score(query, target, **kw(scores, width)) == sw, width
            assert swar.needleman_wunsch_score(query, target, **kw(scores, width)) == nw, width
        targets = [target, query, target[:3]]
        assert swar.smith_waterman_scores(query, targets, **kw(scores)).tolist() == [
            sw_score(query, t, *scores) for t in targets]
        assert swar.needleman_wunsch_scores(query, targets, **kw(scores)).tolist() == [
            nw_score(query, t, *scores) for t in targets]
        # The farrar road: scalar kernels at width 64, striped borders below
        # it (the same as the reference's for gap scores of 0 or less).
        for width in (None, 64):
            if fits(query, target, scores, width) and (width == 64 or max(scores[2:]) <= 0):
                assert swar.smith_waterman_farrar_score(query, target, **kw(scores, width)) == sw


@pytest.mark.parametrize("scores", [(2, -1, -3, -1), (3, -2, -1, -2), (2, -1, 0, -1)], ids=str)
def test_the_striped_road_and_the_scalar_64_bit_kernels_agree(scores):
    # Query lengths around every lane count; width 64 runs the scalar kernels.
    rng = seeded("lanes", scores)
    for len_q in (1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 31, 32, 33, 64, 65):
        query, target = random_pair("bytes", rng, len_q, int(rng.integers(1, 70)), 4, similar=True)
        expected = sw_score(query, target, *scores), nw_score(query, target, *scores)
        for width in (16, 32, 64):
            assert (swar.smith_waterman_score(query, target, **kw(scores, width)),
                    swar.needleman_wunsch_score(query, target, **kw(scores, width))) == expected


@pytest.mark.parametrize("scores", [(1 << 40, -(1 << 40), -(1 << 41), -(1 << 39)),
                                    (1 << 52, -3, -(1 << 53), 1 << 50), (7, -(1 << 55), -(1 << 56), -1)], ids=str)
def test_scalar_kernels_near_the_64_bit_edge(scores):
    # Minus infinity stays far below every real value: the exact Python sums agree.
    rng = seeded("edge", scores)
    for query, target in pairs(rng, "bytes", 8, 12):
        assert swar.smith_waterman_score(query, target, **kw(scores)) == sw_score(query, target, *scores)
        assert swar.needleman_wunsch_score(query, target, **kw(scores)) == nw_score(query, target, *scores)
        assert swar.smith_waterman_farrar_score(query, target, **kw(scores)) == sw_score(query, target, *scores)


def test_positive_mismatch_scores_are_not_inflated():
    # One query symbol in a lane word of padding: padding lanes hold the
    # mismatch score and must not extend the alignment past the query's end.
    scores = (3, 1, -4, -1)
    for query, target in [(b"A", b"AAAAAAAAAAAA"), (b"AC", b"CCCCCCCCCCCCCCCC"), (b"ACGTA", b"TTTTTTTTTTTTTTTTTTTT")]:
        expected = sw_score(query, target, *scores)
        for width in (None, 16, 32, 64):
            for name in ("smith_waterman_score", "smith_waterman_farrar_score"):
                assert getattr(swar, name)(query, target, **kw(scores, width)) == expected, (name, width)
            assert swar.smith_waterman_scores(query, [target], **kw(scores, width)).tolist() == [expected]
            assert swar.smith_waterman_farrar_scores(query, [target], **kw(scores, width)).tolist() == [expected]
            prepared = swar._prepare_smith_waterman_affine_score(query, target, **kw(scores, width))
            assert swar._smith_waterman_affine_score_prepared(prepared) == expected
            assert swar._needleman_wunsch_affine_score_prepared(prepared) == nw_score(query, target, *scores)


def test_farrar_roads_pay_the_gap_open_at_the_border():
    # A gap from the border pays its opening score on the striped road too,
    # at every width, as smith_waterman_score does.
    args = kw((2, -1, -5, 1))
    assert swar.smith_waterman_score("ACGT", "x", **args) == 0
    for width in (None, 16, 64):
        assert swar.smith_waterman_farrar_score("ACGT", "x", **kw((2, -1, -5, 1), width)) == 0
    assert swar.smith_waterman_farrar_scores("ACGT", ["x", "ACGT"], **args).tolist() == [
        0, swar.smith_waterman_score("ACGT", "ACGT", **args)]


@pytest.mark.parametrize("call, error, message", [
    (lambda m: m.smith_waterman_score("".join(map(chr, range(300))), "ab", gap_score=-3, gap_extend_score=-1),
     ValueError,
     "Farrar token channel supports at most 256 distinct symbols"),
    (lambda m: m.needleman_wunsch_scores("ab", ["".join(map(chr, range(300)))], gap_extend_score=-2), ValueError,
     "Farrar token channel supports at most 256 distinct symbols"),
    (lambda m: m.smith_waterman_scores("ab", ["a", b"a"], gap_open_score=-3), TypeError,
     "bytes and str inputs cannot be aligned directly against each other"),
    (lambda m: m.smith_waterman_scores("ab" * 40, ["a"], gap_open_score=-3, width=8), ValueError,
     "width cannot be narrower than the automatically selected kernel width"),
    (lambda m: m.needleman_wunsch_score("ab", "ab", gap_open_score=-(1 << 62)), OverflowError, OVERFLOW),
])
def test_affine_errors(call, error, message):
    with pytest.raises(error, match=message):
        call(swar)


# ------------------------------------------------------------ paths and CIGARs


@pytest.mark.parametrize("scores", AFFINE, ids=str)
@pytest.mark.parametrize("kind", KINDS)
def test_affine_paths_come_from_the_full_matrix(kind, scores):
    rng = seeded("paths", kind, scores)
    for query, target in pairs(rng, kind, 8):
        for local, name in ((True, "smith_waterman"), (False, "needleman_wunsch")):
            full = affine_trace(query, target, *scores, local)
            for width in (None, 64):
                info = getattr(swar, f"{name}_path_info")(query, target, **kw(scores, width))
                got = (info.score, info.query_start, info.query_end, info.target_start, info.target_end,
                       info.operations)
                assert got == full
                assert info.cigar == cigar_of(full[5])
            path = getattr(swar, f"{name}_path")(query, target, **kw(scores))
            assert (path.score, path.query_start, path.query_end, path.target_start, path.target_end,
                    path.operations) == full
            # The CIGAR tracebacks try their band first and compute the score themselves.
            cigar = cigar_of(affine_dispatch(query, target, *scores, local)[5])
            assert getattr(swar, f"{name}_cigar")(query, target, **kw(scores)) == cigar


@pytest.mark.parametrize("local, query, target, scores, expected", [
    (True, "ACGT", "ACGT", (2, -1, -3, -1), (8, 0, 4, 0, 4, "====")),
    (True, "AB", "CD", (2, -1, -3, -1), (0, 0, 0, 0, 0, "")),
    (True, "", "AB", (2, -1, -3, -1), (0, 0, 0, 0, 0, "")),
    # Two regions of the same best score: the smaller query end wins.
    (True, "ABxxAB", "AB", (2, -3, -5, -2), (4, 0, 2, 0, 2, "==")),
    # A positive gap score lets a local alignment end in a gap.
    (True, "AB", "A", (2, -1, 1, 0), (3, 0, 2, 0, 1, "=D")),
    # Diagonal before a gap of the same value; a vertical gap before a horizontal one.
    (False, "A", "B", (2, -2, -1, -1), (-2, 0, 1, 0, 1, "X")),
    # Gap states tie and beat the diagonal: the walk follows the reference's order.
    (False, "AB", "BA", (2, -9, -1, 0), None),
    (False, "", "ABC", (2, -1, -3, -1), (-5, 0, 0, 0, 3, "III")),
    (False, "AB", "", (2, -1, -3, -1), (-4, 0, 2, 0, 0, "DD")),
    (False, "", "", (2, -1, -3, -1), (0, 0, 0, 0, 0, "")),
])
def test_full_matrix_edge_cases(local, query, target, scores, expected):
    if expected is None:
        expected = affine_trace(query, target, *scores, local)
    name = "smith_waterman" if local else "needleman_wunsch"
    info = getattr(swar, f"{name}_path_info")(query, target, **kw(scores))
    assert (info.score, info.query_start, info.query_end, info.target_start, info.target_end,
            info.operations) == tuple(expected)
    assert tuple(expected) == affine_trace(query, target, *scores, local)


@pytest.mark.parametrize("gap", [-1, -3, 0, 1, 2])
@pytest.mark.parametrize("kind", ["bytes", "str1", "tuple"])
def test_linear_paths_and_cigars(kind, gap):
    # Linear requests of every gap sign run the full-matrix linear engines.
    rng = seeded("linear", kind, gap)
    for query, target in pairs(rng, kind, 8):
        for local, name in ((True, "smith_waterman"), (False, "needleman_wunsch")):
            expected = linear_path(query, target, 2, -1, gap, local)
            info = getattr(swar, f"{name}_path_info")(query, target, gap_score=gap)
            assert (info.score, info.query_start, info.query_end, info.target_start, info.target_end,
                    info.operations) == tuple(expected)
            path = getattr(swar, f"{name}_path")(query, target, gap_open_score=gap)
            assert path.operations == info.operations
            if local or gap > 0:
                assert getattr(swar, f"{name}_cigar")(query, target, gap_score=gap) == info.cigar


def test_path_inputs():
    arrays = np.array([1, 2, 3], dtype=np.int32), np.array([2, 3], dtype=np.int32)
    with pytest.raises(TypeError, match="ndarray inputs are only supported on the score-only path"):
        swar.smith_waterman_path(*arrays, gap_open_score=-3, gap_extend_score=-1)
    assert swar.smith_waterman_path_info(*arrays, gap_open_score=-3, gap_extend_score=-1).operations == "=="
    wide = "".join(map(chr, range(300)))
    for name in ("smith_waterman_path", "smith_waterman_path_info", "needleman_wunsch_path",
                 "needleman_wunsch_path_info", "smith_waterman_cigar", "needleman_wunsch_cigar"):
        with pytest.raises(ValueError, match="Farrar token channel supports at most 256 distinct symbols"):
            getattr(swar, name)(wide, "ab", gap_open_score=-3, gap_extend_score=-1)


# ------------------------------------------------------------ equal to _avx2


@pytest.mark.parametrize("scores", [(2, -1, -3, -1), (5, -3, -2, -4), (1, -1, 0, -1), (2, -1, -1, -1),
                                    (2, -1, -2, -2), (3, -2, 0, 0)], ids=str)
@pytest.mark.parametrize("kind", ["bytes", "str1", "str2", "tuple"])
def test_equal_to_avx2(kind, scores):
    avx2 = pytest.importorskip("quendril._avx2")
    rng = seeded("avx2", kind, scores)
    affine = scores[2] != scores[3]
    for query, target in pairs(rng, kind, 10, 60):
        targets = [target, query, target[::-1]]
        for width in (None, 32, 64):
            args = kw(scores, width)
            if not fits(query, query, scores, width):
                continue
            calls = [("smith_waterman_score", target), ("needleman_wunsch_score", target),
                     ("smith_waterman_farrar_score", target), ("smith_waterman_cigar", target),
                     ("needleman_wunsch_cigar", target), ("smith_waterman_scores", targets),
                     ("needleman_wunsch_scores", targets), ("smith_waterman_farrar_scores", targets)]
            if not affine:
                calls += [("smith_waterman_path_info", target), ("needleman_wunsch_path_info", target),
                          ("smith_waterman_path", target), ("needleman_wunsch_path", target)]
            for name, second in calls:
                want, got = (getattr(m, name)(query, second, **args) for m in (avx2, swar))
                if hasattr(want, "tolist"):
                    want, got = want.tolist(), got.tolist()
                elif hasattr(want, "score"):
                    want, got = repr(want), repr(got)
                assert got == want, (name, width)
        assert swar.smith_waterman_top_k(query, targets, k=2, **kw(scores)) == avx2.smith_waterman_top_k(
            query, targets, k=2, **kw(scores))


# ------------------------------------------------------------ matrix mode


MATRIX_SCORES = ["smith_waterman_score_matrix", "needleman_wunsch_score_matrix"]
MATRIX_AFFINE = ["smith_waterman_affine_score_matrix", "needleman_wunsch_affine_score_matrix"]


@pytest.mark.parametrize("gaps", [(-1, -1), (-5, -5), (0, 0), (3, 3), (-6, -1), (-1, -4), (2, -1), (-3, 1)], ids=str)
def test_matrix_scores_match_the_reference_and_avx2(gaps):
    avx2 = pytest.importorskip("quendril._avx2")
    prng = random.Random(repr(gaps))
    rng = seeded("matrix", gaps)
    linear = gaps[0] == gaps[1]
    for _ in range(12):
        stride = prng.randint(1, 6)
        matrix = mref.random_matrix(prng, stride, -20, 20)
        query = bytes(rng.integers(0, stride, int(rng.integers(0, 30))).tolist())
        targets = [bytes(rng.integers(0, stride, int(rng.integers(0, 30))).tolist()) for _ in range(3)]
        for local, single, batch in ((True, "smith_waterman", "smith_waterman"),
                                     (False, "needleman_wunsch", "needleman_wunsch")):
            tail = "" if linear else "affine_"
            args = gaps[:1] if linear else gaps
            expected = [mref.score(query, t, matrix, stride, *gaps, local=local) for t in targets]
            got = [getattr(swar, f"{single}_{tail}score_matrix")(query, t, matrix, stride, *args) for t in targets]
            assert got == expected
            assert getattr(swar, f"{batch}_{tail}scores_matrix")(query, targets, matrix, stride, *args) == expected
            assert getattr(avx2, f"{batch}_{tail}scores_matrix")(query, targets, matrix, stride, *args) == expected


@pytest.mark.parametrize("edge", [127, 32767, (1 << 31) - 1, (1 << 40)])
def test_matrix_cell_widths_around_their_edges(edge):
    # Seven symbols and a gap of edge // 7 keep the bound at or below the
    # edge, one more crosses it; the global score comes close to the bound,
    # so cells too narrow for it would wrap.
    query, target, matrix = b"\x00\x00\x00", b"\x01\x01\x01\x01", bytes([1, 0x80, 0x80, 1])
    for gap in (-(edge // 7), -(edge // 7) - 1):
        for name in MATRIX_SCORES:
            local = name.startswith("smith")
            assert getattr(swar, name)(query, target, matrix, 2, gap) == mref.score(
                query, target, matrix, 2, gap, local=local)
            assert getattr(swar, name)(target, b"", matrix, 2, gap) == (0 if local else 4 * gap)
        for name in MATRIX_AFFINE:
            local = name.startswith("smith")
            assert getattr(swar, name)(query, target, matrix, 2, gap, gap // 3) == mref.score(
                query, target, matrix, 2, gap, gap // 3, local=local)


def test_matrix_refusals():
    matrix = bytes([2, 0xFF, 0xFF, 2])
    for name in MATRIX_SCORES + MATRIX_AFFINE:
        gaps = (-1,) if "affine" not in name else (-3, -1)
        with pytest.raises(ValueError, match="alphabet index 2 is out of range for stride 2"):
            getattr(swar, name)(b"\x00\x02", b"\x00", matrix, 2, *gaps)
        with pytest.raises(ValueError, match="does not match stride \\* stride = 18446744073709551616"):
            getattr(swar, name)(b"\x00", b"\x00", matrix, 1 << 32, *gaps)
    for name in MATRIX_SCORES:
        with pytest.raises(OverflowError, match=OVERFLOW):
            getattr(swar, name)(b"\x00", b"\x00", b"\x01", 1, -(1 << 62))
    for name in MATRIX_AFFINE:
        with pytest.raises(OverflowError, match=OVERFLOW):
            getattr(swar, name)(b"\x00", b"\x00", b"\x01", 1, -(1 << 62), -1)
    # An empty batch checks neither the query nor the matrix.
    assert swar.smith_waterman_affine_scores_matrix([0], [], None, 3, -3, -1) == []
    with pytest.raises(TypeError, match="^matrix-mode alignment expects byte-compatible"):
        swar.needleman_wunsch_scores_matrix(b"\x00", [b"\x00", b"\x00", bytearray(b"\x00")], b"\x01", 1, -1)


# ------------------------------------------------------------ prepared affine class


@pytest.mark.parametrize("scores", AFFINE + [(2, -1, -2, -2)], ids=str)
def test_prepared_affine_scores(scores):
    rng = seeded("prepared", scores)
    for n, (query, target) in enumerate(pairs(rng, "str1", 8)):
        width = (None, 16, 32, 64)[n % 4]
        if not fits(query, target, scores, width):
            continue
        objects = [getattr(swar, f"_prepare_{name}")(query, target, **kw(scores, width))
                   for name in ("smith_waterman_affine_score", "smith_waterman_affine_farrar_score",
                                "needleman_wunsch_affine_score")]
        nw = nw_score(query, target, *scores)
        local = swar.smith_waterman_farrar_score(query, target, **kw(scores, width))
        if scores[2] <= 0 and scores[3] <= 0:
            assert local == sw_score(query, target, *scores)
        for obj in objects:
            assert type(obj).__name__ == "_PreparedAffineScore"
            for _ in range(2):  # alternating modes reuse the work vectors
                assert swar._smith_waterman_affine_score_prepared(obj) == local
                assert swar._needleman_wunsch_affine_score_prepared(obj) == nw
                assert swar._smith_waterman_affine_farrar_score_prepared(obj) == local


def test_prepared_affine_defaults_and_errors():
    plain = swar._prepare_smith_waterman_affine_score("ACGTT", "AGT")
    same = swar._prepare_smith_waterman_affine_score("ACGTT", "AGT", gap_open_score=-1, gap_extend_score=-1)
    assert swar._smith_waterman_affine_score_prepared(plain) == swar._smith_waterman_affine_score_prepared(same) == 5
    # 64-bit scores: the scalar form.
    big = swar._prepare_needleman_wunsch_affine_score("AC", "A", match_score=1 << 40, gap_open_score=-(1 << 41),
                                                      gap_extend_score=-1)
    assert swar._needleman_wunsch_affine_score_prepared(big) == (1 << 40) - (1 << 41)
    assert swar._smith_waterman_affine_score_prepared(big) == 1 << 40
    with pytest.raises(ValueError, match="Farrar token channel supports at most 256 distinct symbols"):
        swar._prepare_smith_waterman_affine_score("".join(map(chr, range(300))), "a")
    with pytest.raises(ValueError, match="width must be None, 0, 8, 16, 32, or 64"):
        swar._prepare_needleman_wunsch_affine_score("a", "a", width=12)
    with pytest.raises(TypeError):
        swar._smith_waterman_affine_score_prepared(swar._prepare_smith_waterman_farrar_score("a", "a"))

