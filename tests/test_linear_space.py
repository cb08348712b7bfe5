"""Linear-space CIGAR engines: the Hirschberg global linear CIGAR (through
the test probe), smith_waterman_trade_cigar and the checkpointed affine
CIGARs, against the plain full-matrix references."""
import numpy as np
import pytest

from reference.align import lane_width, nw_score, random_pair, score_bound, sw_score, symbols
from reference.linear_space import (affine_cigar, consumed, hirschberg_cigar, nw_linear_cigar, nw_linear_last_row,
                                    ops_to_cigar, rescore, sw_linear_best, trade_box)

WIDTHS = (8, 16, 32, 64)


@pytest.fixture(scope="module")
def probe():
    return pytest.importorskip("quendril._linear_space_probe",
                               reason="the linear-space probe is built by developer builds only")


def widths(len_q, len_t, *scores):
    """None and every lane width the pair accepts."""
    floor = lane_width(score_bound(len_q, len_t, *scores))
    return [None] + [w for w in WIDTHS if w >= floor]


def scoring(match, mismatch, gap_open, gap_extend=None):
    kw = dict(match_score=match, mismatch_score=mismatch)
    if gap_extend is None:
        kw["gap_score"] = gap_open
    else:
        kw.update(gap_open_score=gap_open, gap_extend_score=gap_extend)
    return kw


def text(rng, alphabet, length):
    return bytes(rng.choice(list(alphabet), length).astype(np.uint8))


def similar(rng, source, alphabet, rate=0.2):
    out = bytearray()
    for c in source:
        r = rng.random()
        if r < rate / 3:
            continue
        out.append(alphabet[rng.integers(len(alphabet))] if r < 2 * rate / 3 else c)
        if r > 1 - rate / 3:
            out.append(alphabet[rng.integers(len(alphabet))])
    return bytes(out)


def random_pairs(seed, count, max_q, max_t, alphabet=b"ACGT"):
    rng = np.random.default_rng(seed)
    for _ in range(count):
        q = text(rng, alphabet, int(rng.integers(0, max_q + 1)))
        if rng.random() < 0.5 and q:
            t = similar(rng, q, alphabet)[:max_t]
        else:
            t = text(rng, alphabet, int(rng.integers(0, max_t + 1)))
        yield q, t


def check_global(cigar, query, target, match, mismatch, gap_open, gap_extend=None):
    """A global CIGAR covers both sequences and scores the optimum."""
    assert consumed(cigar) == (len(query), len(target))
    score, _, _ = rescore(query, target, cigar, match, mismatch, gap_open, gap_extend, border=True)
    assert score == nw_score(query, target, match, mismatch, gap_open, gap_extend)


# ----------------------------------------------------------- Hirschberg

HIRSCHBERG_CASES = [
    (b"", b"", ""),
    (b"", b"ABC", "3I"),
    (b"AB", b"", "2D"),
    (b"A", b"AA", "1I1="),
    (b"AA", b"A", "1D1="),
    (b"AB", b"BA", "1I1=1D"),
    (b"ACGT", b"AGT", "1=1D2="),
]


@pytest.mark.parametrize("width", WIDTHS)
@pytest.mark.parametrize("query,target,expected", HIRSCHBERG_CASES)
def test_hirschberg_worked_cases(probe, query, target, expected, width):
    assert probe.nw_linear_cigar(width, query, target, 2, -1, -1) == expected
    # The recursion and the block computation agree with the full matrix here.
    assert ops_to_cigar(probe.ops("rec", width, query, target, 2, -1, -1)) == expected
    assert ops_to_cigar(probe.ops("block", width, query, target, 2, -1, -1)) == expected


def test_equal_scores_still_tell_match_from_mismatch(probe):
    assert probe.nw_linear_cigar(16, b"ABC", b"ABD", 1, 1, -1) == "2=1X"


@pytest.mark.parametrize("width,scores", [(8, (2, -1, -1)), (16, (2, -1, -1)), (32, (3, -2, -2)), (64, (1, -1, 0)),
                                          (16, (-1, -2, -1)), (32, (2, 3, -1))])
def test_full_matrix_and_block_follow_the_tie_rules(probe, width, scores):
    """Blocks of 8 rows and more fill a strip of rows at a time (in 16-bit
    lanes where the block's bound allows), thinner ones row by row."""
    for query, target in random_pairs(1, 40, 30, 30, b"AB"):
        expected = nw_linear_cigar(query, target, *scores)
        assert probe.nw_linear_cigar(width, query, target, *scores) == expected
        assert ops_to_cigar(probe.ops("block", width, query, target, *scores)) == expected


@pytest.mark.parametrize("width,scores", [(8, (2, -1, -1)), (16, (2, -1, -1)), (16, (1, -3, 0)),
                                          (32, (3, -2, -2)), (32, (400, -300, -200)), (64, (2, -1, -1)),
                                          (64, (1 << 40, -(1 << 39), -(1 << 40)))])
@pytest.mark.parametrize("reverse", [(False, False), (True, False), (False, True), (True, True)])
def test_last_row_scores(probe, width, scores, reverse):
    """Short spans run the scalar rows, long ones (16 rows by 64 columns and
    more) the vector kernel, in 16-bit lanes where the span's own bound
    allows; each span is read forwards or backwards."""
    sizes = [(0, 5), (3, 0), (7, 9), (20, 40)] if width == 8 else [(0, 5), (7, 9), (20, 70), (90, 300), (300, 90)]
    rng = np.random.default_rng(width + len(scores))
    for m, n in sizes:
        query, target = text(rng, b"ACGT", m), text(rng, b"ACGT", n)
        q = query[::-1] if reverse[0] else query
        t = target[::-1] if reverse[1] else target
        expected = nw_linear_last_row(q, t, *scores)
        assert probe.last_row_scores(width, query, target, *scores, *reverse) == expected


@pytest.mark.parametrize("width", [16, 32, 64])
def test_last_row_scores_past_the_profiled_symbols(probe, width):
    """The vector rows keep scores for the first four query symbols they
    meet and compare symbols for the others."""
    rng = np.random.default_rng(width)
    query, target = text(rng, b"ACDEFGHIKLMN", 90), text(rng, b"ACDEFGHIKLMN", 300)
    for scores in [(2, -1, -1), (1, 2, -1)]:
        assert probe.last_row_scores(width, query, target, *scores) == nw_linear_last_row(query, target, *scores)


@pytest.mark.parametrize("gap", [0, -1, -3])
@pytest.mark.parametrize("width", [16, 32, 64])
def test_hirschberg_recursion_scores_the_optimum(probe, width, gap):
    """Boxes above 4,096 cells split; the result covers both sequences and
    re-scores to the global optimum (under ties it may differ from the full
    matrix's alignment)."""
    for query, target in random_pairs(3 - gap, 12, 220, 220):
        check_global(ops_to_cigar(probe.ops("rec", width, query, target, 2, -1, gap)), query, target, 2, -1, gap)


def test_hirschberg_path_of_the_global_cigar(probe):
    """4096 x 4096 cells is past the full-matrix limit: the Hirschberg path,
    on a similar and a random pair."""
    rng = np.random.default_rng(5)
    query = text(rng, b"ACGT", 4096)
    for target in (similar(rng, query, b"ACGT")[:4096].ljust(4096, b"A"), text(rng, b"ACGT", 4096)):
        cigar = probe.nw_linear_cigar(32, query, target, 2, -1, -1)
        check_global(cigar, query, target, 2, -1, -1)


def test_single_query_symbol_against_a_long_target(probe):
    """A box of one query symbol and more than 4,096 target symbols cannot be
    split at its middle; it is solved directly."""
    target = b"x" * 25000 + b"A" + b"x" * 24999
    ops = probe.ops("rec", 32, b"A", target, 2, -1, -1)
    assert ops == "I" * 25000 + "=" + "I" * 24999
    # Inside the recursion of the global CIGAR: 2 x 8.4 million cells, with the
    # second query symbol left alone against most of the target.
    target = b"A" + b"x" * 8_400_000 + b"B"
    assert probe.nw_linear_cigar(64, b"AB", target, 2, -1, 0) == "1=8400000I1="


# ------------------------------------------------------------ trade CIGAR

def trade(avx2, query, target, *scores, width=None):
    return avx2.smith_waterman_trade_cigar(query, target, **scoring(*scores), width=width)


@pytest.mark.parametrize("query,target,scores,expected", [
    ("", "ACGT", (2, -1, -1), ""),
    ("ACGT", "", (2, -1, -1), ""),
    ("abc", "xyz", (2, -1, -1), ""),
    ("ACGT", "ACGT", (-1, -2, -1), ""),
    ("ACGT", "TTACGTTT", (2, -1, -1), "4="),
    ("XAB", "AB", (2, -1, -1), "2="),
    ("AB", "BA", (2, -1, -1), "1="),
    ("GATTACA", "GCATGCU", (2, -1, -1), "1=1I2="),
    ("AB", "AXB", (2, -1, 0), "1=1I1="),
    ("AXB", "AB", (2, -1, 0), "1=1D1="),
])
def test_trade_worked_cases(avx2, query, target, scores, expected):
    for width in widths(len(query), len(target), *scores):
        assert trade(avx2, query, target, *scores, width=width) == expected


def check_local(cigar, query, target, best, end, match, mismatch, gap_open, gap_extend=None):
    """A local CIGAR that ends at `end` re-scores to `best`."""
    if best <= 0:
        assert cigar == ""
        return
    dq, dt = consumed(cigar)
    score, q_end, t_end = rescore(query, target, cigar, match, mismatch, gap_open, gap_extend,
                                  end[0] - dq, end[1] - dt)
    assert (score, q_end, t_end) == (best, *end)


@pytest.mark.parametrize("scores", [(2, -1, -1), (1, -1, 0), (5, -4, -3), (3, -3, -1)])
def test_trade_scores_the_local_optimum_at_the_end_cell(avx2, scores):
    for query, target in random_pairs(7 + scores[0], 40, 60, 60):
        best, q_end, t_end = sw_linear_best(query, target, *scores)
        box = trade_box(query, target, *scores)
        for width in widths(len(query), len(target), *scores)[:3]:
            cigar = trade(avx2, query, target, *scores, width=width)
            check_local(cigar, query, target, best, (q_end, t_end), *scores)
            if box is not None:
                assert consumed(cigar) == box


@pytest.mark.parametrize("scores", [(2, -1, -1), (1, -1, 0), (4, -3, -2), (1, 2, -1),
                                    (1 << 20, -(1 << 19), -(1 << 20))])
def test_trade_box_on_long_pairs(avx2, scores):
    """Pairs long enough for the vector passes (16 rows by 64 columns and
    more): the CIGAR ends at the first best cell, spans exactly the box of the
    reverse pass and re-scores to the local optimum, at every lane width."""
    pairs = list(random_pairs(31 + scores[0] % 7, 6, 400, 400)) + list(random_pairs(37, 4, 200, 200, b"AB"))
    for query, target in pairs:
        best, q_end, t_end = sw_linear_best(query, target, *scores)
        box = trade_box(query, target, *scores)
        for width in widths(len(query), len(target), *scores)[1:]:
            cigar = trade(avx2, query, target, *scores, width=width)
            check_local(cigar, query, target, best, (q_end, t_end), *scores)
            if box is not None:
                assert consumed(cigar) == box


@pytest.mark.parametrize("scores", [(2, -1, -1), (1, -1, 0), (2, -3, -4), (1, 2, -1)])
def test_trade_text_is_the_recursion_of_its_box(avx2, scores):
    """Boxes past 4,096 cells go through the recursion, whose halves reuse
    rows of their parent's passes and whose blocks fill a strip of rows at a
    time: the text is the plain recursion's on the box, with ties from two
    symbols and repeats."""
    rng = np.random.default_rng(41 + scores[0] + scores[2])
    pairs = list(random_pairs(43 + scores[2], 3, 260, 260, b"AB"))
    unit = text(rng, b"ACG", 3)
    pairs.append(((unit * 90)[:250], (unit * 80)[:230]))
    for query, target in pairs:
        box = trade_box(query, target, *scores)
        if box is None:
            continue
        _, q_end, t_end = sw_linear_best(query, target, *scores)
        expected = hirschberg_cigar(query[q_end - box[0]:q_end], target[t_end - box[1]:t_end], *scores)
        for width in widths(len(query), len(target), *scores)[1:]:
            assert trade(avx2, query, target, *scores, width=width) == expected


@pytest.mark.parametrize("kind", ["bytes", "str1", "str2", "str4", "tuple", "int32", "float64"])
def test_input_kinds(avx2, kind):
    rng = np.random.default_rng(11)
    for _ in range(8):
        query, target = random_pair(kind, rng, int(rng.integers(1, 40)), int(rng.integers(1, 40)), 5,
                                    similar=True)
        q, t = symbols(query), symbols(target)
        best, q_end, t_end = sw_linear_best(q, t, 2, -1, -1)
        check_local(trade(avx2, query, target, 2, -1, -1), q, t, best, (q_end, t_end), 2, -1, -1)
        assert sw_checkpointed(avx2, query, target, 2, -1, -3, -1) == affine_cigar(q, t, 2, -1, -3, -1)
        assert nw_checkpointed(avx2, query, target, 2, -1, -3, -1) == affine_cigar(q, t, 2, -1, -3, -1,
                                                                                    local=False)


def test_trade_long_box_with_free_gaps(avx2):
    """With a gap score of 0 the local box holds a long free gap: the
    recursion leaves one query symbol against 5,001 target symbols."""
    assert trade(avx2, "AB", "A" + "x" * 5000 + "B", 2, -1, 0) == "1=5000I1="


def test_trade_long_pair(avx2):
    """A local alignment of some 3,000 symbols inside longer sequences: the box
    goes through the Hirschberg recursion."""
    rng = np.random.default_rng(12)
    core = text(rng, b"ACGT", 3000)
    query = text(rng, b"ACGT", 500) + core + text(rng, b"ACGT", 500)
    target = text(rng, b"ACGT", 800) + similar(rng, core, b"ACGT") + text(rng, b"ACGT", 300)
    cigar = trade(avx2, query, target, 2, -1, -1)
    best, q_end, t_end = sw_linear_best(query, target, 2, -1, -1)
    assert min(consumed(cigar)) > 2000
    check_local(cigar, query, target, best, (q_end, t_end), 2, -1, -1)


@pytest.mark.parametrize("scores", [(2, -1, -3, -1), (2, -1, 1, 1), (2, -3, 1)])
def test_trade_falls_back_for_affine_and_positive_gaps(avx2, scores):
    """Affine or positive gaps take the general local CIGAR: the text of
    smith_waterman_cigar, which re-scores to the local optimum."""
    gap_open, gap_extend = scores[2], scores[3] if len(scores) > 3 else scores[2]
    for query, target in random_pairs(13, 20, 30, 30):
        cigar = trade(avx2, query, target, *scores)
        if hasattr(avx2, "smith_waterman_cigar"):
            assert cigar == avx2.smith_waterman_cigar(query, target, **scoring(*scores))
        best = sw_score(query, target, scores[0], scores[1], gap_open, gap_extend)
        if best <= 0:
            assert cigar == ""
            continue
        dq, dt = consumed(cigar)
        ends = [(qs, ts) for qs in range(len(query) - dq + 1) for ts in range(len(target) - dt + 1)]
        assert any(rescore(query, target, cigar, scores[0], scores[1], gap_open, gap_extend, qs, ts)[0] == best
                   for qs, ts in ends if _fits(query, target, cigar, qs, ts))


def _fits(query, target, cigar, qs, ts):
    try:
        rescore(query, target, cigar, 0, 0, 0, 0, qs, ts)
        return True
    except AssertionError:
        return False


def test_trade_gap_open_alone_sets_both_gap_scores(avx2):
    # -3 per gap symbol whatever gap_score says: the 2-symbol gap no longer
    # pays, and the first 10-scoring cell ends the alignment.
    query, target = "ACGTAAACGT", "ACGTACGT"
    assert avx2.smith_waterman_trade_cigar(query, target, gap_score=-1, gap_open_score=-3) == "5="
    assert avx2.smith_waterman_trade_cigar(query, target, gap_score=-3, gap_open_score=-1) == "4=2D4="


# ------------------------------------------------- checkpointed affine CIGAR

def sw_checkpointed(avx2, query, target, *scores, width=None):
    return avx2._smith_waterman_affine_checkpointed_cigar(query, target, **scoring(*scores), width=width)


def nw_checkpointed(avx2, query, target, *scores, width=None):
    return avx2._needleman_wunsch_affine_checkpointed_cigar(query, target, **scoring(*scores), width=width)


AFFINE = dict(gap_open_score=-3, gap_extend_score=-1)


@pytest.mark.parametrize("query,target,kw,expected", [
    ("", "ACGT", {}, ""),
    ("A", "C", {}, ""),
    ("AC", "AC", dict(match_score=0), ""),
    ("ACGT", "ACGT", {}, "4="),
    ("ACGT", "AGT", AFFINE, "2="),
    ("GATTACA", "GCATGCU", {}, "1=1I2="),
    ("ACGTACGT", "ACGTTTACGT", AFFINE, "3=2I5="),
    ("AB", "BA", {}, "1="),
    ("AAAA", "C", dict(gap_open_score=1, gap_extend_score=1), "4D"),
    ("CAAAA", "C", dict(gap_open_score=1, gap_extend_score=1), "1=4D"),
    ("A" * 200, "C", dict(gap_open_score=1, gap_extend_score=1), "200D"),
])
def test_sw_checkpointed_worked_cases(avx2, query, target, kw, expected):
    assert avx2._smith_waterman_affine_checkpointed_cigar(query, target, **kw) == expected


@pytest.mark.parametrize("query,target,kw,expected", [
    ("", "", {}, ""),
    ("", "AAA", {}, "3I"),
    ("AAAA", "", {}, "4D"),
    ("ACGT", "ACGT", {}, "4="),
    ("ACGT", "AGT", AFFINE, "1=1D2="),
    ("GATTACA", "GCATGCU", {}, "1=1I1=1D1=1X1=1X"),
    ("AC", "CA", {}, "1I1=1D"),
    ("ACGT", "TGCA", {}, "1I1X1=1D1X"),
    ("AAA", "AA", dict(match_score=1, mismatch_score=-1, gap_open_score=-5, gap_extend_score=-5), "1D2="),
    ("AAAA", "AA", dict(gap_open_score=-3, gap_extend_score=0), "2D2="),
    ("ACGTACGT", "ACGTTTACGT", AFFINE, "3=2I5="),
    ("AC" * 70, "AC" * 5, AFFINE, "130D10="),
    ("AAAA", "C", dict(gap_open_score=1, gap_extend_score=1), "1I4D"),
])
def test_nw_checkpointed_worked_cases(avx2, query, target, kw, expected):
    assert avx2._needleman_wunsch_affine_checkpointed_cigar(query, target, **kw) == expected


GAP_MODELS = [(2, -1, -3, -1), (2, -1, -1, -1), (1, -1, -5, 0), (3, -2, -1, -3), (2, -1, 1, 1), (2, -2, -2, 1),
              (-1, -2, -1, -1)]


@pytest.mark.parametrize("scores", GAP_MODELS)
def test_checkpointed_equal_the_full_matrix(avx2, scores):
    """Queries past 128 rows cross checkpoint rows; every lane width the pair
    allows gives the full matrix's CIGAR."""
    pairs = list(random_pairs(17 + scores[2], 12, 300, 45)) + list(random_pairs(19, 10, 12, 12, b"AB"))
    for query, target in pairs:
        local = affine_cigar(query, target, *scores, local=True)
        glob = affine_cigar(query, target, *scores, local=False)
        for width in widths(len(query), len(target), *scores):
            assert sw_checkpointed(avx2, query, target, *scores, width=width) == local
            assert nw_checkpointed(avx2, query, target, *scores, width=width) == glob
        check_global(glob, query, target, *scores)
        best = sw_score(query, target, *scores)
        if best > 0:
            dq, dt = consumed(local)
            assert best in {rescore(query, target, local, *scores, qs, ts)[0]
                            for qs in range(len(query) - dq + 1) for ts in range(len(target) - dt + 1)
                            if _fits(query, target, local, qs, ts)}


def test_checkpointed_with_sixteen_row_blocks(avx2):
    """Targets of 3,855 symbols and more make blocks of 16 rows."""
    rng = np.random.default_rng(23)
    query = text(rng, b"ACGT", 40)
    target = text(rng, b"ACGT", 1900) + similar(rng, query, b"ACGT") + text(rng, b"ACGT", 2000)
    scores = (2, -1, -3, -1)
    assert sw_checkpointed(avx2, query, target, *scores) == affine_cigar(query, target, *scores, local=True)
    assert nw_checkpointed(avx2, query, target, *scores) == affine_cigar(query, target, *scores, local=False)


@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
@pytest.mark.parametrize("width", WIDTHS)
def test_single_fill_equals_the_checkpoints(probe, local, width):
    """Budget 0 always recomputes blocks from checkpoints, a large one fills
    the whole matrix once: the same text on ties (two or three symbols,
    repeats with several equal local maxima), positive gaps and rows around
    lane counts and block borders."""
    rng = np.random.default_rng(31 + width + local)
    scores_list = GAP_MODELS + [(1, -1, -2, -1), (1, 0, -1, 0)]
    checked = 0
    while checked < 120:
        match, mismatch, gap_open, gap_extend = scores_list[int(rng.integers(len(scores_list)))]
        len_q = int(rng.choice([1, 2, 15, 16, 17, 31, 32, 33, 64, 127, 128, 129, 200, 257]))
        len_t = int(rng.integers(1, 70))
        if score_bound(len_q, len_t, match, mismatch, gap_open, gap_extend) > (1 << (width - 1)) - 1:
            continue
        alphabet = b"ACGT"[:int(rng.integers(1, 4))]
        if rng.random() < 0.3:
            unit = text(rng, alphabet, int(rng.integers(1, 5)))
            query, target = (unit * len_q)[:len_q], (unit * len_t)[:len_t]
        else:
            query, target = text(rng, alphabet, len_q), text(rng, alphabet, len_t)
        scores = (match, mismatch, gap_open, gap_extend)
        texts = [probe.checkpointed_cigar(local, width, query, target, *scores, budget=budget)
                 for budget in (0, 1 << 40)]
        assert texts[0] == texts[1], (query, target, scores)
        checked += 1


@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
def test_entries_at_the_single_fill_budget(avx2, probe, local):
    """16-bit cells keep 16 rows of (len_t + 16) bytes a strip: 4,096 rows
    of 1,008 columns fill the budget exactly, one row more takes the
    checkpoints; both give the checkpointed text."""
    assert probe.single_block_trace_bytes() == 4096 * (1008 + 16)
    rng = np.random.default_rng(5)
    target = text(rng, b"AC", 1008)
    query = similar(rng, target * 5, b"AC", 0.3)
    scores = (2, -2, -3, -1)
    entry = avx2._smith_waterman_affine_checkpointed_cigar if local else avx2._needleman_wunsch_affine_checkpointed_cigar
    for len_q in (4096, 4097):
        expected = probe.checkpointed_cigar(local, 16, query[:len_q], target, *scores, budget=0)
        assert entry(query[:len_q], target, **scoring(*scores), width=16) == expected


@pytest.mark.parametrize("len_q,len_t,plan", [
    (127, 0, (128, 1, 1)), (128, 0, (128, 2, 1)), (10, 511, (128, 1, 512)), (10, 512, (127, 1, 513)),
    (10, 3854, (17, 1, 3855)), (10, 3855, (16, 1, 3856)), (10, 4095, (16, 1, 4096)), (10, 4096, (16, 1, 4097)),
    (10000, 10000, (16, 626, 10001)),
])
def test_checkpoint_plan(probe, len_q, len_t, plan):
    assert probe.checkpoint_plan(len_q, len_t) == (*plan, plan[1] * plan[2])


# ------------------------------------------------------------------ errors

FUNCTIONS = ["smith_waterman_trade_cigar", "_smith_waterman_affine_checkpointed_cigar",
             "_needleman_wunsch_affine_checkpointed_cigar"]


@pytest.mark.parametrize("name", FUNCTIONS)
@pytest.mark.parametrize("call,error,message", [
    (lambda f: f("ab", "ab", match_score="x"), TypeError, None),
    (lambda f: f("ab", "ab", 2), TypeError, None),
    (lambda f: f("ab", "ab", gap_open_score="x"), RuntimeError, "std::bad_cast"),
    (lambda f: f(b"ab", "ab"), TypeError, "bytes and str inputs cannot be aligned directly against each other"),
    (lambda f: f("a" * 100, "a" * 100, width=8), ValueError,
     "width cannot be narrower than the automatically selected kernel width"),
    (lambda f: f("ab", "ab", width=12), ValueError, "width must be None, 0, 8, 16, 32, or 64"),
    (lambda f: f(bytes(range(256)), "é"), TypeError, None),
])
def test_errors(avx2, name, call, error, message):
    with pytest.raises(error) as info:
        call(getattr(avx2, name))
    if message is not None:
        assert str(info.value) == message
