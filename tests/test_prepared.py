"""Prepared objects: built once, scored again and again with the result of
their one-shot twins; copies, moves, lifetimes and refusals."""
import gc

import numpy as np
import pytest
from conftest import avx2_only, module_name

from reference.align import nw_score, random_pair, sw_score
from reference.edit import levenshtein as lev_reference
from reference.linear_space import parse_cigar

probe = pytest.importorskip("quendril._prepared_probe", reason="the prepared probe is built by developer builds only")

LINEAR_GAPS = "prepared Farrar scoring currently requires linear gaps; gap_open_score and gap_extend_score must match"
BAD_CUTOFF = "^score_cutoff must be None, -1 or a non-negative integer$"

# (match, mismatch, gap_open, gap_extend): linear and affine, positive gaps
# and positive mismatch scores included.
SCORES = [
    (2, -1, -1, -1),
    (2, -1, -3, -1),
    (2, -1, -1, -3),  # extending costs more than opening
    (3, 1, -2, -2),  # positive mismatch
    (1, 3, -3, -1),  # mismatch above match
    (2, -1, 0, 0),
    (2, 2, -1, -1),
    (-1, -2, -1, -1),
    (2, -1, 1, 1),  # positive linear gap
    (2, -1, 2, -1),  # positive open
    (2, -1, -1, 1),  # positive extend
    (5, -3, 2, -1),
]
KINDS = ["bytes", "str1", "str2", "tuple", "uint8", "int32"]


def kw(scores, width=None):
    match, mismatch, gap_open, gap_extend = scores
    return dict(match_score=match, mismatch_score=mismatch, gap_open_score=gap_open, gap_extend_score=gap_extend,
                width=width)


def one_shot(fn, query, target, scores, width, reference):
    """The one-shot score, or the reference where the one-shot refuses the
    input kind (numeric arrays take no positive linear gap)."""
    try:
        return fn(query, target, **kw(scores, width))
    except TypeError:
        return reference(query, target, *scores)


def farrar_one_shot(avx2, query, target, scores, width):
    """smith_waterman_farrar_score: the best local score, as the reference has it."""
    result = avx2.smith_waterman_farrar_score(query, target, **kw(scores, width))
    assert result == sw_score(query, target, *scores)
    return result


def twice(fn, prepared):
    first = fn(prepared)
    assert fn(prepared) == first
    return first


def random_inputs(kind, seed, count, max_len=70):
    rng = np.random.default_rng(seed)
    for i in range(count):
        len_q, len_t = (int(x) for x in rng.integers(0, max_len, 2))
        if i == 0:
            len_q = 0
        elif i == 1:
            len_t = 0
        yield random_pair(kind, rng, len_q, len_t, int(rng.integers(1, 8)), similar=bool(i % 2))


# ------------------------------------------------------------ differential


@pytest.mark.parametrize("scores", SCORES, ids=str)
@pytest.mark.parametrize("kind", KINDS)
def test_affine_score_objects_equal_their_one_shot_twins(avx2, kind, scores):
    for n, (query, target) in enumerate(random_inputs(kind, hash((kind, scores)) % 2**32, 10)):
        width = (None, 16, 64)[n % 3]
        local = avx2._prepare_smith_waterman_affine_score(query, target, **kw(scores, width))
        local2 = avx2._prepare_smith_waterman_affine_farrar_score(query, target, **kw(scores, width))
        glob = avx2._prepare_needleman_wunsch_affine_score(query, target, **kw(scores, width))
        sw = one_shot(avx2.smith_waterman_score, query, target, scores, width, sw_score)
        nw = one_shot(avx2.needleman_wunsch_score, query, target, scores, width, nw_score)
        striped = farrar_one_shot(avx2, query, target, scores, width)
        # Either builder serves both modes.
        for obj in (local, local2, glob):
            assert twice(avx2._smith_waterman_affine_score_prepared, obj) == sw
            assert twice(avx2._smith_waterman_affine_farrar_score_prepared, obj) == striped == sw
            assert twice(avx2._needleman_wunsch_affine_score_prepared, obj) == nw


@pytest.mark.parametrize("scores", [s for s in SCORES if s[2] == s[3]], ids=str)
@pytest.mark.parametrize("kind", KINDS)
def test_linear_farrar_object_equals_its_one_shot_twin(avx2, kind, scores):
    for n, (query, target) in enumerate(random_inputs(kind, hash((kind, scores, 1)) % 2**32, 10)):
        width = (None, 32, 64)[n % 3]
        prepared = avx2._prepare_smith_waterman_farrar_score(query, target, **kw(scores, width))
        expected = farrar_one_shot(avx2, query, target, scores, width)
        assert twice(avx2._smith_waterman_farrar_score_prepared, prepared) == expected
        assert expected == one_shot(avx2.smith_waterman_score, query, target, scores, width, sw_score)


@pytest.mark.parametrize("len_q, len_t", [(1024, 300), (300, 1024), (255, 257), (33, 1), (16, 16), (17, 40)])
def test_long_and_lane_boundary_pairs(avx2, len_q, len_t):
    rng = np.random.default_rng(len_q * 7 + len_t)
    for scores in [(2, -1, -1, -1), (2, -1, -5, -1), (3, 1, -2, -1), (2, -1, 1, 1)]:
        for width in (None, 16):
            query, target = random_pair("bytes", rng, len_q, len_t, 20, similar=True)
            args = kw(scores, width)
            glob = avx2._prepare_needleman_wunsch_affine_score(query, target, **args)
            assert avx2._needleman_wunsch_affine_score_prepared(glob) == avx2.needleman_wunsch_score(
                query, target, **args)
            assert avx2._smith_waterman_affine_score_prepared(glob) == avx2.smith_waterman_score(
                query, target, **args)
            if scores[2] == scores[3]:
                linear = avx2._prepare_smith_waterman_farrar_score(query, target, **args)
                assert avx2._smith_waterman_farrar_score_prepared(linear) == farrar_one_shot(
                    avx2, query, target, scores, width)


@pytest.mark.parametrize("width", [16, 32])
@pytest.mark.parametrize("len_t", [60, 200])
def test_large_alphabets_take_the_per_position_profile(avx2, width, len_t):
    # More than 31 (16-bit) or 47 (32-bit) distinct target symbols: the
    # prepared context lays its profile out per target position.
    rng = np.random.default_rng(width + len_t)
    for scores in [(2, -1, -1, -1), (3, 1, -2, -2), (2, -1, 1, 1)]:
        query, target = random_pair("bytes", rng, 90, len_t, 120)
        prepared = avx2._prepare_smith_waterman_farrar_score(query, target, **kw(scores, width))
        assert avx2._smith_waterman_farrar_score_prepared(prepared) == farrar_one_shot(avx2, query, target, scores,
                                                                                        width)


def test_positive_gaps_score_as_the_one_shot_local_function(avx2):
    # Four query symbols against one unrelated target symbol: a gap that
    # starts at a border pays its opening score (-5 + 3 x 1 = -2, so 0) on
    # every road; counting it as already open would give 3.
    args = dict(match_score=2, mismatch_score=-1, gap_open_score=-5, gap_extend_score=1)
    prepared = avx2._prepare_smith_waterman_affine_score("ACGT", "x", **args)
    assert avx2.smith_waterman_score("ACGT", "x", **args) == 0
    assert avx2._smith_waterman_affine_score_prepared(prepared) == 0
    assert avx2._smith_waterman_affine_farrar_score_prepared(prepared) == 0


# ------------------------------------------------------------ edge cases


@pytest.mark.parametrize("query, target, scores, local, glob", [
    ("", "ACGT", (2, -1, -3, -1), 0, -6),
    ("ACG", "", (2, -1, -3, -1), 0, -5),
    ("", "", (2, -1, -3, -1), 0, 0),
    ("AB", "A", (2, -1, -10, -9), 2, -8),
])
def test_empty_sides_and_small_pairs(avx2, query, target, scores, local, glob):
    for build in (avx2._prepare_smith_waterman_affine_score, avx2._prepare_needleman_wunsch_affine_score):
        obj = build(query, target, **kw(scores))
        assert avx2._smith_waterman_affine_score_prepared(obj) == local
        assert avx2._needleman_wunsch_affine_score_prepared(obj) == glob
    if not query or not target:
        linear = avx2._prepare_smith_waterman_farrar_score(query, target)
        assert avx2._smith_waterman_farrar_score_prepared(linear) == 0


@pytest.mark.parametrize("query, target, width, index", [
    ("A" * 16, "C" * 16, None, 0),  # score bound 64: 8-bit lanes
    ("A" * 16, "C" * 16, 16, 1),
    ("AC", "CA", 32, 2),
    ("AC", "CA", 64, 3),
    ("A" * 60, "C" * 60, None, 1),
])
def test_lane_width_picks_the_alternative(avx2, query, target, width, index):
    avx2_only(avx2, "the prepared probe reads the classes of the module it shares types with")
    obj = avx2._prepare_needleman_wunsch_affine_score(query, target, gap_open_score=-3, gap_extend_score=-1,
                                                      width=width)
    assert probe.affine_templates(obj)[0] == index
    # The explicit width changes nothing but the lanes.
    auto = avx2._prepare_needleman_wunsch_affine_score(query, target, gap_open_score=-3, gap_extend_score=-1)
    assert avx2._needleman_wunsch_affine_score_prepared(obj) == avx2._needleman_wunsch_affine_score_prepared(auto)


def template_of(query_length, segments, lanes, value, minimum):
    out = []
    for s in range(segments):
        for lane in range(lanes):
            k = s + lane * segments
            out.append(value(k) if k < query_length else minimum)
    return out


@pytest.mark.parametrize("query_length, width, segments, lanes, minimum", [
    (40, None, 2, 32, -128),  # 8-bit lanes
    (40, 16, 3, 16, -32768),
    (1, None, 1, 32, -128),
    (64, None, 4, 16, -32768),  # score bound 195: 16-bit lanes, no padding entry
    (33, None, 2, 32, -128),
])
def test_global_builder_caches_first_column_templates(avx2, query_length, width, segments, lanes, minimum):
    avx2_only(avx2, "the prepared probe reads the classes of the module it shares types with")
    obj = avx2._prepare_needleman_wunsch_affine_score("A" * query_length, "C", gap_open_score=-3, gap_extend_score=-1,
                                                      width=width)
    _, h, e = probe.affine_templates(obj)
    assert h == template_of(query_length, segments, lanes, lambda k: -3 - k, minimum)
    assert e == template_of(query_length, segments, lanes, lambda k: -6 - k, minimum)
    # The local builder and an empty side cache nothing.
    local = avx2._prepare_smith_waterman_affine_score("A" * query_length, "C", gap_open_score=-3,
                                                      gap_extend_score=-1, width=width)
    assert probe.affine_templates(local)[1:] == ([], [])
    empty = avx2._prepare_needleman_wunsch_affine_score("A" * query_length, "", gap_open_score=-3,
                                                        gap_extend_score=-1)
    assert probe.affine_templates(empty)[1:] == ([], [])


def test_template_values_with_mixed_gap_signs(avx2):
    avx2_only(avx2, "the prepared probe reads the classes of the module it shares types with")
    obj = avx2._prepare_needleman_wunsch_affine_score("AAAA", "C", gap_open_score=2, gap_extend_score=-1)
    _, h, e = probe.affine_templates(obj)
    # 4 query symbols at 8-bit lanes: one segment, positions in lanes 0..3.
    assert h[:4] == [2, 1, 0, -1] and e[:4] == [4, 3, 2, 1] and set(h[4:]) == {-128}


# ------------------------------------------------------------ arguments


@pytest.mark.parametrize("args, gap", [
    (dict(gap_open_score=-3, gap_extend_score=-3, gap_score=-7), -3),
    (dict(gap_open_score=-3), -3),
    (dict(gap_score=-2), -2),
])
def test_linear_builder_resolves_gaps(avx2, args, gap):
    prepared = avx2._prepare_smith_waterman_farrar_score("GATTACA", "GCATGCU", **args)
    assert avx2._smith_waterman_farrar_score_prepared(prepared) == avx2.smith_waterman_score(
        "GATTACA", "GCATGCU", gap_score=gap)


@pytest.mark.parametrize("args", [dict(gap_extend_score=-1, gap_score=-2), dict(gap_open_score=-3,
                                                                               gap_extend_score=-1)])
def test_linear_builder_refuses_affine_gaps(avx2, args):
    with pytest.raises(ValueError, match=f"^{LINEAR_GAPS}$"):
        avx2._prepare_smith_waterman_farrar_score("ab", "ab", **args)


@pytest.mark.parametrize("build", ["_prepare_smith_waterman_farrar_score", "_prepare_smith_waterman_affine_score",
                                   "_prepare_needleman_wunsch_affine_score", "_prepare_smith_waterman_affine_cigar",
                                   "_prepare_needleman_wunsch_affine_cigar"])
def test_builders_pass_input_errors_through(avx2, build):
    fn = getattr(avx2, build)
    with pytest.raises(ValueError, match="at most 256 distinct symbols"):
        fn("".join(map(chr, range(0x400, 0x400 + 300))), "a")
    with pytest.raises(TypeError, match="bytes and str"):
        fn(b"ab", "ab")
    with pytest.raises(RuntimeError, match="^std::bad_cast$"):
        fn("ab", "ab", gap_open_score="x")


@pytest.mark.parametrize("function, wrong", [
    ("_smith_waterman_farrar_score_prepared", "affine"),
    ("_smith_waterman_affine_score_prepared", "linear"),
    ("_smith_waterman_affine_farrar_score_prepared", "cigar"),
    ("_needleman_wunsch_affine_score_prepared", "levenshtein"),
    ("_levenshtein_score_prepared", "linear"),
])
def test_scoring_functions_refuse_other_classes(avx2, function, wrong):
    objects = dict(
        linear=avx2._prepare_smith_waterman_farrar_score("ab", "ab"),
        affine=avx2._prepare_smith_waterman_affine_score("ab", "ab"),
        cigar=avx2._prepare_smith_waterman_affine_cigar("ab", "ab"),
        levenshtein=avx2._prepare_levenshtein_score("ab"),
    )
    extra = ("ab",) if function == "_levenshtein_score_prepared" else ()
    for bad in (objects[wrong], None):
        with pytest.raises(TypeError, match="incompatible function arguments"):
            getattr(avx2, function)(bad, *extra)


# ------------------------------------------------------------ lifetimes


def test_objects_do_not_depend_on_their_inputs(avx2):
    query = np.array([1, 2, 3, 4, 2, 3, 1], dtype=np.int32)
    target = np.array([2, 3, 4, 1, 1], dtype=np.int32)
    args = dict(gap_open_score=-3, gap_extend_score=-1)
    expected = (one_shot(avx2.smith_waterman_score, query, target, (2, -1, -1, -1), None, sw_score),
                avx2.smith_waterman_score(query, target, **args),
                avx2.needleman_wunsch_score(query, target, **args))
    objects = (avx2._prepare_smith_waterman_farrar_score(query, target),
               avx2._prepare_smith_waterman_affine_score(query, target, **args),
               avx2._prepare_needleman_wunsch_affine_score(query, target, **args))
    query[:] = 9
    target[:] = 7
    del query, target
    gc.collect()
    got = (avx2._smith_waterman_farrar_score_prepared(objects[0]),
           avx2._smith_waterman_affine_score_prepared(objects[1]),
           avx2._needleman_wunsch_affine_score_prepared(objects[2]))
    assert got == expected


COPY_CASES = [
    ("_prepare_smith_waterman_farrar_score", ["_smith_waterman_farrar_score_prepared"], {}),
    ("_prepare_smith_waterman_farrar_score", ["_smith_waterman_farrar_score_prepared"], dict(width=64)),
    ("_prepare_smith_waterman_affine_score",
     ["_smith_waterman_affine_score_prepared", "_needleman_wunsch_affine_score_prepared"],
     dict(gap_open_score=-3, gap_extend_score=-1, width=16)),
    ("_prepare_needleman_wunsch_affine_score",
     ["_smith_waterman_affine_score_prepared", "_needleman_wunsch_affine_score_prepared"],
     dict(gap_open_score=2, gap_extend_score=-1, width=32)),
]


@pytest.mark.parametrize("build, scorers, args", COPY_CASES)
def test_copies_through_the_hooks_are_independent(avx2, build, scorers, args):
    avx2_only(avx2, "the prepared probe reads the classes of the module it shares types with")
    query, target = "GATTACAGATTACA" * 5, "GCATGCUGCATGCU" * 4
    original = getattr(avx2, build)(query, target, **args)
    expected = [getattr(avx2, fn)(original) for fn in scorers]
    copy = probe.copy_through_hook(original)
    assert type(copy) is type(original) and copy is not original
    # Interleaved scoring: each object's work vectors are its own.
    for fn, value in zip(scorers, expected):
        assert getattr(avx2, fn)(copy) == value
        assert getattr(avx2, fn)(original) == value
    del original
    gc.collect()
    assert [getattr(avx2, fn)(copy) for fn in scorers] == expected
    moved = probe.move_through_hook(copy)
    del copy
    assert [getattr(avx2, fn)(moved) for fn in scorers] == expected


def test_levenshtein_copy_through_the_hook(avx2):
    avx2_only(avx2, "the prepared probe reads the classes of the module it shares types with")
    original = avx2._prepare_levenshtein_score(b"kitten" * 20)
    copy = probe.copy_through_hook(original)
    del original
    gc.collect()
    assert (copy.query_size, copy.single_word) == (120, False)
    assert avx2._levenshtein_score_prepared(copy, b"sitting" * 20) == avx2.levenshtein_score(b"kitten" * 20,
                                                                                             b"sitting" * 20)


# ------------------------------------------------------------ affine CIGAR record


@pytest.mark.parametrize("args, gap_open, gap_extend", [
    (dict(gap_open_score=-5, gap_extend_score=-1), -5, -1),
    (dict(gap_score=-2), -2, -2),
    (dict(gap_extend_score=-2), -1, -2),
    (dict(gap_open_score=2, gap_extend_score=1), 2, 1),
])
@pytest.mark.parametrize("mode", ["local", "global"])
def test_affine_cigar_record(avx2, args, gap_open, gap_extend, mode):
    avx2_only(avx2, "the prepared probe reads the classes of the module it shares types with")
    query, target = "GATTACAGGT", "GCATGCUGT"
    build = avx2._prepare_smith_waterman_affine_cigar if mode == "local" else avx2._prepare_needleman_wunsch_affine_cigar
    one_shot = avx2.smith_waterman_score if mode == "local" else avx2.needleman_wunsch_score
    record = probe.cigar_record(build(query, target, match_score=3, mismatch_score=-2, **args))
    assert record["mode"] == mode
    assert (record["match"], record["mismatch"], record["gap_open"], record["gap_extend"]) == (3, -2, gap_open,
                                                                                               gap_extend)
    scores = dict(match_score=3, mismatch_score=-2, gap_open_score=gap_open, gap_extend_score=gap_extend)
    assert record["score"] == one_shot(query, target, **scores)
    assert len(record["query_tokens"]) == len(query) and len(record["target_tokens"]) == len(target)
    assert record["lane_width"] == 8


def test_affine_cigar_record_of_an_empty_side(avx2):
    avx2_only(avx2, "the prepared probe reads the classes of the module it shares types with")
    record = probe.cigar_record(avx2._prepare_needleman_wunsch_affine_cigar("", "ACGT", gap_open_score=-3,
                                                                            gap_extend_score=-1))
    assert record["query_tokens"] == [] and record["score"] == -6


def test_affine_cigar_record_refuses_the_other_mode(avx2):
    avx2_only(avx2, "the prepared probe reads the classes of the module it shares types with")
    local = avx2._prepare_smith_waterman_affine_cigar("ACGT", "ACGA")
    glob = avx2._prepare_needleman_wunsch_affine_cigar("ACGT", "ACGA")
    probe.require_cigar_mode(local, "local")
    probe.require_cigar_mode(glob, "global")
    with pytest.raises(TypeError, match="^_PreparedAffineCigar was prepared for local alignment; "
                                        "use _smith_waterman_affine_cigar_prepared$"):
        probe.require_cigar_mode(local, "global")
    with pytest.raises(TypeError, match="^_PreparedAffineCigar was prepared for global alignment; "
                                        "use _needleman_wunsch_affine_cigar_prepared$"):
        probe.require_cigar_mode(glob, "local")
    # Copies and moves keep the record, mode included.
    copy = probe.copy_through_hook(glob)
    moved = probe.move_through_hook(probe.copy_through_hook(glob))
    assert probe.cigar_record(copy) == probe.cigar_record(moved) == probe.cigar_record(glob)


def test_affine_cigar_builder_reports_score_errors_first(avx2):
    # The score pass converts the inputs before the record does: its errors come first.
    with pytest.raises(TypeError, match="bytes and str"):
        avx2._prepare_smith_waterman_affine_cigar("ab", b"ab", gap_open_score=2)


# ------------------------------------------------------------ Levenshtein


LEV_QUERIES = [b"", b"a", b"flaw", bytes(range(63)), bytes(range(64)), bytes(range(65)), bytes(range(128)),
               bytes(range(256)) + b"xyz" * 30, "caf\u00e9" * 20,
               b"acgt" * 1100]  # past the words a call keeps on its stack
LEV_CUTOFFS = [None, -1, 0, 1, 2, 5, 40]


@pytest.mark.parametrize("query", LEV_QUERIES, ids=lambda q: f"len{len(q)}")
def test_levenshtein_object_equals_levenshtein_score(avx2, query):
    rng = np.random.default_rng(len(query))
    prepared = avx2._prepare_levenshtein_score(query)
    assert prepared.query_size == len(query)
    assert prepared.single_word == (1 <= len(query) <= 64)
    raw = query.encode("latin-1") if isinstance(query, str) else query
    targets = [b"", raw, raw[:-1] + b"!" if raw else b"!", bytes(rng.integers(0, 256, 200, dtype=np.uint8)),
               bytes(rng.choice(list(raw or b"a"), len(raw) + 3)) if raw else b"abc"]
    for target in targets:
        for cutoff in LEV_CUTOFFS:
            got = avx2._levenshtein_score_prepared(prepared, target, cutoff)
            assert got == avx2._levenshtein_score_prepared(prepared, target, score_cutoff=cutoff)
            assert got == avx2.levenshtein_score(raw, target, cutoff)
        if len(raw) * len(target) <= 200_000:
            assert avx2._levenshtein_score_prepared(prepared, target) == lev_reference(raw, target)


@pytest.mark.parametrize("cutoff, expected", [(None, 2), (2, 2), (1, 2), (0, 1)])
def test_levenshtein_cutoff_rule(avx2, cutoff, expected):
    assert avx2._levenshtein_score_prepared(avx2._prepare_levenshtein_score("flaw"), "lawn", cutoff) == expected


def test_levenshtein_empty_sides_ignore_the_cutoff(avx2):
    assert avx2._levenshtein_score_prepared(avx2._prepare_levenshtein_score(b"abcdef"), b"", 0) == 6
    assert avx2._levenshtein_score_prepared(avx2._prepare_levenshtein_score(b""), "abcdef", 2) == 6


def test_levenshtein_str_and_bytes_mix_by_byte_value(avx2):
    prepared = avx2._prepare_levenshtein_score("\u00e9t\u00e9")
    assert avx2._levenshtein_score_prepared(prepared, bytes([233, 116, 233])) == 0


@pytest.mark.parametrize("query", ["\u0101", bytearray(b"ab"), ["a"], np.array([1, 2], dtype=np.uint8), 5, None])
def test_levenshtein_refused_queries_give_none(avx2, query):
    assert avx2._prepare_levenshtein_score(query) is None


def test_levenshtein_refused_targets_give_none_before_the_cutoff(avx2):
    prepared = avx2._prepare_levenshtein_score("abc")
    for target in ["\u0101bc", "\U0001f600", bytearray(b"abc"), ["a"], None]:
        assert avx2._levenshtein_score_prepared(prepared, target, "not a cutoff") is None


def test_levenshtein_cutoff_is_read_as_levenshtein_score_reads_it(avx2):
    prepared = avx2._prepare_levenshtein_score("abc")
    with pytest.raises(ValueError, match=BAD_CUTOFF):
        avx2._levenshtein_score_prepared(prepared, "xyz", -2)
    with pytest.raises(RuntimeError, match="^std::bad_cast$"):
        avx2._levenshtein_score_prepared(prepared, "xyz", 0.8)
    assert avx2._levenshtein_score_prepared(prepared, "xyz", np.int64(1)) == 2


def test_levenshtein_properties_are_read_only(avx2):
    prepared = avx2._prepare_levenshtein_score(b"x" * 65)
    assert (prepared.query_size, prepared.single_word) == (65, False)
    with pytest.raises(AttributeError):
        prepared.query_size = 3
    with pytest.raises(AttributeError):
        prepared.single_word = True


def cigar_score(cigar, match, mismatch, gap_open, gap_extend):
    score = 0
    for op, count in parse_cigar(cigar):
        if op in "=X":
            score += count * (match if op == "=" else mismatch)
        else:
            score += gap_open + (count - 1) * gap_extend
    return score


@pytest.mark.parametrize("scores", [(2, -1, -3, -1), (2, -1, -1, -1), (3, -2, -5, -2), (2, -1, 1, 0)])
@pytest.mark.parametrize("kind", ["bytes", "str1", "tuple"])
def test_prepared_affine_cigar_equals_the_one_shot_cigar(avx2, scores, kind):
    rng = np.random.default_rng(len(kind) * 100 + scores[2] * 10 + scores[0])
    for i in range(20):
        query, target = random_pair(kind, rng, int(rng.integers(0, 40)), int(rng.integers(0, 40)), 4, similar=i % 2 == 0)
        args = kw(scores)
        local = avx2._prepare_smith_waterman_affine_cigar(query, target, **args)
        glob = avx2._prepare_needleman_wunsch_affine_cigar(query, target, **args)
        for _ in range(2):
            sw = avx2._smith_waterman_affine_cigar_prepared(local)
            nw = avx2._needleman_wunsch_affine_cigar_prepared(glob)
            if scores[2] != scores[3]:
                assert sw == avx2.smith_waterman_cigar(query, target, **args)
                assert nw == avx2.needleman_wunsch_cigar(query, target, **args)
            else:
                # The one-shot linear CIGARs come from other engines, which may
                # break ties otherwise: the prepared ones score the optimum.
                assert cigar_score(sw, *scores) == max(avx2.smith_waterman_score(query, target, **args), 0)
                assert cigar_score(nw, *scores) == avx2.needleman_wunsch_score(query, target, **args)


def test_prepared_affine_cigar_readers_refuse_the_other_mode_and_class(avx2):
    local = avx2._prepare_smith_waterman_affine_cigar("ACGT", "ACGA", gap_open_score=-3)
    glob = avx2._prepare_needleman_wunsch_affine_cigar("ACGT", "ACGA", gap_open_score=-3)
    with pytest.raises(TypeError, match="^_PreparedAffineCigar was prepared for local alignment"):
        avx2._needleman_wunsch_affine_cigar_prepared(local)
    with pytest.raises(TypeError, match="^_PreparedAffineCigar was prepared for global alignment"):
        avx2._smith_waterman_affine_cigar_prepared(glob)
    with pytest.raises(TypeError):
        avx2._smith_waterman_affine_cigar_prepared(avx2._prepare_levenshtein_score("ACGT"))
