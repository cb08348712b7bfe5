"""Linear-gap paths, path statistics, CIGAR texts and digests of
smith_waterman_* and needleman_wunsch_* against the plain traceback reference."""
import numpy as np
import pytest

from reference.align import random_pair, sw_score, nw_score
from reference.traceback import cigar_digest, cigar_of, linear_path, rescore
from swar_roads import takes_token_pair

KINDS = ["bytes", "str1", "str2", "str4", "tuple", "int8", "uint16", "int64", "float32"]
# (match, mismatch, gap): every sign; positive gaps take the full-matrix engine.
LINEAR_SCORES = [(2, -1, -1), (5, -3, -2), (1, -1, 0), (3, 1, -2), (-1, -2, -1), (2, 2, -1), (2, -1, 1),
                 (3, -2, 2), (0, 0, 0)]
# Query and target lengths: empty sides, one segment, several segments with
# padding lanes at 8-bit lanes (bound below 128), and 16-bit lanes.
SHAPES = [(0, 5), (5, 0), (1, 1), (7, 9), (33, 20), (40, 17), (63, 1), (70, 90), (130, 40)]


def kw(match, mismatch, gap_open, gap_extend=None, width=None):
    return dict(match_score=match, mismatch_score=mismatch, gap_open_score=gap_open,
                gap_extend_score=gap_open if gap_extend is None else gap_extend, width=width)


def is_array(x):
    return isinstance(x, np.ndarray)


def check_record(path, expected):
    score, qs, qe, ts, te, ops = expected
    assert (path.score, path.query_start, path.query_end, path.target_start, path.target_end) == (score, qs, qe, ts, te)
    assert path.operations == ops
    assert path.cigar == cigar_of(ops)
    assert (path.matches, path.mismatches, path.insertions, path.deletions, path.aligned_length) == (
        ops.count("="), ops.count("X"), ops.count("I"), ops.count("D"), len(ops))


def check_sides(result, query, target):
    """Aligned sides: the caller's elements, gap marks at the other side's ops."""
    gap = None if isinstance(query, tuple) else "-"
    if isinstance(query, bytes):
        aq, at = [bytes([b]) for b in result.aligned_query], [bytes([b]) for b in result.aligned_target]
        q, t, gap = [bytes([b]) for b in query], [bytes([b]) for b in target], b"-"
    else:
        aq, at, q, t = list(result.aligned_query), list(result.aligned_target), list(query), list(target)
    assert len(aq) == len(at) == len(result.operations)
    i, j = result.query_start, result.target_start
    for op, a, b in zip(result.operations, aq, at):
        if op == "I":
            assert a == gap and b == t[j]
            j += 1
        elif op == "D":
            assert b == gap and a == q[i]
            i += 1
        else:
            assert a == q[i] and b == t[j]
            if isinstance(query, tuple):
                assert a is q[i] and b is t[j]
            i, j = i + 1, j + 1
    assert (i, j) == (result.query_end, result.target_end)


def run_case(avx2, query, target, scores, width, local):
    match, mismatch, gap = scores
    args = kw(match, mismatch, gap, width=width)
    name = "smith_waterman" if local else "needleman_wunsch"
    expected = linear_path(query, target, match, mismatch, gap, local=local)
    info = getattr(avx2, f"{name}_path_info")(query, target, **args)
    check_record(info, expected)
    if is_array(query) and takes_token_pair(avx2, gap):
        # The token-pair score road takes no arrays.
        assert info.score == (sw_score if local else nw_score)(query, target, match, mismatch, gap)
    else:
        assert info.score == getattr(avx2, f"{name}_score")(query, target, **args)
    cigar = getattr(avx2, f"{name}_cigar")(query, target, **args)
    assert getattr(avx2, f"{name}_trace_cigar")(query, target, **args) == cigar
    assert getattr(avx2, f"_{name}_cigar_digest")(query, target, **args) == cigar_digest(cigar)
    if local or gap > 0:
        assert cigar == info.cigar
    else:
        # Another engine may pick another optimal alignment: it must re-score.
        assert avx2.needleman_wunsch_trade_cigar(query, target, **args) == cigar
        ops = "".join(int(n) * op for n, op in __import__("re").findall(r"(\d+)(\D)", cigar))
        assert rescore(query, target, 0, 0, ops, match, mismatch, gap, gap, False) == (info.score, len(query), len(target))
    if not is_array(query):
        result = getattr(avx2, f"{name}_path")(query, target, **args)
        assert (result.score, result.query_start, result.query_end, result.target_start, result.target_end,
                result.operations) == expected
        check_sides(result, query, target)


@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
@pytest.mark.parametrize("kind", KINDS)
def test_random_pairs_match_the_reference(avx2, kind, local):
    rng = np.random.default_rng(sum(map(ord, kind)) + local)
    for len_q, len_t in SHAPES:
        for scores in LINEAR_SCORES:
            for similar in (False, True):
                query, target = random_pair(kind, rng, len_q, len_t, int(rng.integers(1, 6)), similar)
                run_case(avx2, query, target, scores, None, local)


@pytest.mark.parametrize("width", [8, 16, 32, 64])
def test_every_lane_width_gives_the_automatic_result(avx2, width):
    rng = np.random.default_rng(width)
    for len_q, len_t in [(3, 4), (20, 25), (45, 15), (70, 60)]:
        for scores in [(2, -1, -1), (1, -1, 0), (2, -1, 1)]:
            query, target = random_pair("bytes", rng, len_q, len_t, 4, similar=True)
            args = kw(*scores, width=width)
            try:
                info = avx2.smith_waterman_path_info(query, target, **args)
            except ValueError as e:
                assert "narrower" in str(e)
                continue
            check_record(info, linear_path(query, target, *scores, local=True))
            run_case(avx2, query, target, scores, width, True)
            run_case(avx2, query, target, scores, width, False)


def test_scores_near_the_lane_limits(avx2):
    # Bounds just under 128 and 32768 keep 8- and 16-bit lanes full.
    rng = np.random.default_rng(7)
    for len_q, len_t, match in [(40, 23, 2), (60, 3, 2), (120, 7, 1), (300, 27, 100)]:
        query, target = random_pair("bytes", rng, len_q, len_t, 2, similar=True)
        for scores in [(match, -match, -match), (match, -1, -1)]:
            run_case(avx2, query, target, scores, None, True)
            run_case(avx2, query, target, scores, None, False)


def test_long_similar_sequences_rescore(avx2):
    rng = np.random.default_rng(11)
    query, target = random_pair("bytes", rng, 1500, 1500, 4, similar=True)
    for name, ref in [("smith_waterman", sw_score), ("needleman_wunsch", nw_score)]:
        info = getattr(avx2, f"{name}_path_info")(query, target)
        assert info.score == ref(query, target, 2, -1, -1)
        assert rescore(query, target, info.query_start, info.target_start, info.operations, 2, -1, -1, -1) == (
            info.score, info.query_end, info.target_end)


@pytest.mark.parametrize("fn, query, target, scores, expected", [
    ("smith_waterman", "AXA", "AYA", (2, -2, -5), (2, 0, 1, 0, 1, "=")),
    ("smith_waterman", "AB", "AXB", (2, -3, -1), (3, 0, 2, 0, 3, "=I=")),
    ("smith_waterman", "A", "AB", (2, 1, -1), (2, 0, 1, 0, 1, "=")),
    ("smith_waterman", "A", "B", (2, -1, 1), (1, 0, 1, 1, 1, "D")),
    ("smith_waterman", "TTACGTT", "ACG", (2, -1, -1), (6, 2, 5, 0, 3, "===")),
    ("smith_waterman", "AB", "CD", (2, -1, -1), (0, 0, 0, 0, 0, "")),
    ("smith_waterman", "", "ABC", (2, -1, -1), (0, 0, 0, 0, 0, "")),
    ("needleman_wunsch", "A", "B", (2, -2, -1), (-2, 0, 1, 0, 1, "X")),
    ("needleman_wunsch", "A", "B", (2, -3, -1), (-2, 0, 1, 0, 1, "ID")),
    ("needleman_wunsch", "ACGT", "AGT", (2, -1, -1), (5, 0, 4, 0, 3, "=D==")),
    ("needleman_wunsch", "", "ABC", (2, -1, -2), (-6, 0, 0, 0, 3, "III")),
    ("needleman_wunsch", "AB", "", (2, -1, -2), (-4, 0, 2, 0, 0, "DD")),
    ("needleman_wunsch", "", "", (2, -1, -2), (0, 0, 0, 0, 0, "")),
])
def test_tie_rules_and_edges(avx2, fn, query, target, scores, expected):
    info = getattr(avx2, f"{fn}_path_info")(query, target, **kw(*scores))
    check_record(info, expected)
    assert linear_path(query, target, *scores, local=fn == "smith_waterman") == expected
    assert getattr(avx2, f"{fn}_cigar")(query, target, **kw(*scores)) == cigar_of(expected[5])


def test_gap_arguments_resolve(avx2):
    # Only gap_open_score: extend follows it, gap_score is ignored.
    a = avx2.smith_waterman_path_info("ACGTTACG", "ACGACG", gap_score=-7, gap_open_score=-3)
    assert a.score == linear_path("ACGTTACG", "ACGACG", 2, -1, -3)[0]
    assert avx2.smith_waterman_cigar("ACGTTACG", "ACGACG", gap_score=-7, gap_open_score=-3) == a.cigar


@pytest.mark.parametrize("query, target, sides", [
    ("ACGT", "AGT", ("ACGT", "A-GT")),
    (b"ACGT", b"AGT", (b"ACGT", b"A-GT")),
    ("\U0001F600\u0416C", "\U0001F600C", ("\U0001F600\u0416C", "\U0001F600-C")),
])
def test_aligned_sides_render_in_the_input_kind(avx2, query, target, sides):
    r = avx2.needleman_wunsch_path(query, target)
    assert (r.aligned_query, r.aligned_target) == sides
    assert type(r.aligned_query) is type(query)


def test_tuple_sides_hold_the_callers_objects(avx2):
    a, c, g, t = object(), object(), object(), object()
    r = avx2.needleman_wunsch_path((a, c, g, t), (a, g, t))
    assert r.operations == "=D=="
    assert r.aligned_query == (a, c, g, t) and r.aligned_target == (a, None, g, t)
    assert r.aligned_target[0] is a


def test_local_sides_start_at_the_alignment(avx2):
    r = avx2.smith_waterman_path("XXACGT", "ACGT")
    assert (r.query_start, r.aligned_query, r.aligned_target) == (2, "ACGT", "ACGT")
    r = avx2.smith_waterman_path("ACCT", "AGCT", mismatch_score=-1, gap_score=-3)
    assert (r.aligned_query, r.aligned_target, r.operations) == ("ACCT", "AGCT", "=X==")
    empty = avx2.smith_waterman_path(b"", b"AB")
    assert (empty.score, empty.operations, empty.aligned_query, empty.aligned_target) == (0, "", b"", b"")


def test_lone_surrogate_in_an_aligned_side_fails_to_decode(avx2):
    with pytest.raises(UnicodeDecodeError):
        avx2.needleman_wunsch_path("A\ud800", "A\ud800")


def test_digest_of_the_empty_and_known_cigar(avx2):
    assert avx2._smith_waterman_cigar_digest("", "ABC") == 4953163356653287321
    assert avx2._needleman_wunsch_cigar_digest("", "") == 4953163356653287321
    assert avx2._smith_waterman_cigar_digest("ACGT", "ACGT") == 7717011764544545390
    assert cigar_digest("4=") == 7717011764544545390


@pytest.mark.parametrize("fn", ["smith_waterman_path", "needleman_wunsch_path"])
def test_path_refuses_arrays(avx2, fn):
    with pytest.raises(TypeError, match="ndarray inputs are only supported on the score-only path"):
        getattr(avx2, fn)(np.array([1, 2], dtype=np.int8), np.array([1, 2], dtype=np.int8))


@pytest.mark.parametrize("fn", ["smith_waterman_path", "smith_waterman_path_info", "smith_waterman_cigar",
                                "needleman_wunsch_path_info", "needleman_wunsch_cigar", "_needleman_wunsch_cigar_digest"])
def test_input_errors_pass_through(avx2, fn):
    f = getattr(avx2, fn)
    with pytest.raises(TypeError, match="bytes and str inputs cannot be aligned directly against each other"):
        f(b"AB", "AB")
    with pytest.raises(ValueError, match="width must be None, 0, 8, 16, 32, or 64"):
        f("AB", "AB", width=12)
    with pytest.raises(ValueError, match="width cannot be narrower"):
        f("AB" * 40, "AB" * 40, width=8)


@pytest.mark.parametrize("engine, sizes", [
    ("full_linear_matrix", (1 << 40, 1 << 40)),
    ("full_linear_matrix", ((1 << 64) - 1, 3)),
    ("full_affine_matrix", (1 << 33, 1 << 33)),
    ("banded_affine_matrix", (1 << 40, 1 << 40)),
])
def test_matrix_sizes_that_overflow_are_memory_errors(engine, sizes):
    probe = pytest.importorskip("quendril._traceback_probe")
    with pytest.raises(MemoryError):
        getattr(probe, engine)(*sizes)


@pytest.mark.parametrize("segments, len_t", [(1 << 30, 1 << 30), (1 << 40, 1 << 40)])
def test_direction_planes_beyond_the_word_limit(segments, len_t):
    probe = pytest.importorskip("quendril._traceback_probe")
    with pytest.raises(ValueError):
        probe.direction_planes(segments, len_t)
