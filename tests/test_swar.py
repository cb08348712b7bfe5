"""What is particular to `_swar`: no AVX2 code at all, side-by-side import with
`_avx2`, the GIL kept throughout, and results equal to `_avx2`'s twins."""
import shutil
import subprocess
import sys
import textwrap
import threading

import numpy as np
import pytest

from reference.align import random_pair
from swar_roads import SCORE_ONLY

swar = pytest.importorskip("quendril._swar")


def test_disassembly_has_no_ymm_register():
    objdump = shutil.which("objdump")
    if objdump is None:
        pytest.skip("objdump is not installed")
    out = subprocess.run([objdump, "-d", "--no-show-raw-insn", swar.__file__], check=True, capture_output=True,
                         text=True).stdout
    assert out.count("\n") > 10000  # the disassembly is really there
    wide = [line for line in out.splitlines() if "%ymm" in line or "%zmm" in line]
    assert wide == []


@pytest.mark.parametrize("order", [("_avx2", "_swar"), ("_swar", "_avx2")])
def test_both_modules_import_side_by_side(order):
    pytest.importorskip("quendril._avx2")
    script = textwrap.dedent(f"""
        import importlib, warnings
        warnings.simplefilter("error")
        first, second = (importlib.import_module("quendril." + n) for n in {order!r})
        for m in (first, second):
            assert repr(m.AlignmentResult(score=7, operations="=")) == (
                "AlignmentResult(score=7, query=[0, 0), target=[0, 0), operations='=')"), m
            assert m.smith_waterman_score("GATTACA", "GCATGCT") == 5
            p = m.smith_waterman_path("GATTACA", "GCATGCT")
            assert type(p) is m.AlignmentResult and repr(p).startswith("AlignmentResult(score=5")
            assert type(m._prepare_smith_waterman_farrar_score("AC", "AC")).__module__ == m.__name__
        assert first.AlignmentResult is not second.AlignmentResult
        # Objects of one module are not the other's.
        obj = first._prepare_smith_waterman_farrar_score("ACGT", "ACGT")
        try:
            second._smith_waterman_farrar_score_prepared(obj)
        except TypeError:
            pass
        else:
            raise AssertionError("an object of the other module was accepted")
        print("ok")
    """)
    proc = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert proc.returncode == 0 and proc.stdout.strip() == "ok", proc.stderr


def test_edit_batches_keep_the_gil():
    # With a long switch interval the waiting thread can only run when the
    # call releases the GIL; `_avx2` would here (the batch is far above its
    # threshold), `_swar` never does.
    woken = threading.Event()
    ran = []
    thread = threading.Thread(target=lambda: (woken.wait(), ran.append(1)))
    old = sys.getswitchinterval()
    sys.setswitchinterval(30.0)
    try:
        thread.start()
        woken.set()
        swar.levenshtein_scores(b"kitten sitting" * 18, [b"sitting kitten" * 18] * 20000)
        seen = list(ran)
    finally:
        sys.setswitchinterval(old)
        thread.join()
    assert seen == []


KINDS = ["bytes", "str1", "str2", "tuple", "uint8", "int32"]
def outcome(fn, *args, **kwargs):
    try:
        value = fn(*args, **kwargs)
    except Exception as exc:
        return type(exc), str(exc)
    return repr(value) if hasattr(value, "score") else value


SCORES = [(2, -1, -1, -1), (3, -2, -5, -2), (1, -1, 2, 2), (2, 1, -1, -1), (0, -4, 2, 2), (2, -1, -3, 1),
          (5, -3, -1, -1), (1000, -900, -700, -300)]


@pytest.mark.parametrize("scores", SCORES, ids=str)
@pytest.mark.parametrize("kind", KINDS)
def test_functions_equal_their_avx2_twins(kind, scores):
    avx2 = pytest.importorskip("quendril._avx2")
    match, mismatch, gap_open, gap_extend = scores
    kw = dict(match_score=match, mismatch_score=mismatch, gap_open_score=gap_open, gap_extend_score=gap_extend)
    rng = np.random.default_rng(hash((kind, scores)) & 0xFFFF)
    names = ["smith_waterman_score", "needleman_wunsch_score"]
    if kind not in ("uint8", "int32"):
        names += ["smith_waterman_path", "needleman_wunsch_path", "smith_waterman_cigar", "needleman_wunsch_cigar"]
    for _ in range(12):
        q, t = random_pair(kind, rng, int(rng.integers(0, 90)), int(rng.integers(0, 90)), int(rng.integers(1, 6)),
                           similar=bool(rng.integers(0, 2)))
        for width in (None, 32, 64):
            for name in names:
                if name.endswith("_path") and gap_open != gap_extend:
                    # Affine paths: a full matrix here, a banded traceback
                    # there; among equal optima the band may end at another
                    # cell when the first one lies outside it.
                    want, got = (getattr(m, name)(q, t, width=width, **kw).score for m in (avx2, swar))
                else:
                    want, got = (outcome(getattr(m, name), q, t, width=width, **kw) for m in (avx2, swar))
                if name.endswith("_score") and gap_open == gap_extend and kind in ("uint8", "int32"):
                    want = (TypeError, SCORE_ONLY)  # the linear road's token pair takes no arrays
                assert got == want, (name, q, t, width)


@pytest.mark.parametrize("query_length", [1, 7, 8, 9, 31, 32, 33, 64, 65, 200])
def test_lane_boundaries_equal_avx2(query_length):
    avx2 = pytest.importorskip("quendril._avx2")
    rng = np.random.default_rng(query_length)
    q, t = random_pair("bytes", rng, query_length, 50, 4, similar=True)
    for width in (None, 16, 32, 64):
        for gaps in ((-1, -1), (-3, -1)):
            kw = dict(match_score=2, mismatch_score=-1, gap_open_score=gaps[0], gap_extend_score=gaps[1],
                      width=width)
            for name in ("smith_waterman_score", "needleman_wunsch_score"):
                want, got = (outcome(getattr(m, name), q, t, **kw) for m in (avx2, swar))
                assert got == want, (name, width, gaps)


ALL_PAIRS = {
    "cdist": ({}, "cdist scorer must be a Scorer enum value or a known quendril scoring function "
                  "(e.g. quendril.levenshtein_scores)."),
    "cdist_top_k": ({"k": 5}, "cdist_top_k scorer must be a normalized Scorer enum value or a known quendril "
                              "scoring function."),
    "cdist_above_threshold": ({"threshold": 7.5}, "cdist_above_threshold scorer must be a normalized Scorer enum "
                                                  "value or a known quendril scoring function "
                                                  "(e.g. quendril.jaro_similarities)."),
}


REGISTERED = []


@pytest.mark.parametrize("name", list(ALL_PAIRS))
def test_all_pairs_functions_resolve_the_scorer_then_refuse(name):
    fn = getattr(swar, name)
    extra, unknown = ALL_PAIRS[name]
    refusal = f"{name} is not implemented for this backend; use a SIMD-capable backend (any non-generic)."
    progress = lambda total: pytest.fail("no progress object is made")  # noqa: E731
    # Any 32-bit id and any inputs: neither the scorer kind, the threshold, k
    # nor the inputs are looked at.
    for queries, targets, scorer in ((["a"], ["b"], 0), (5, None, 99), ([1.5], "x", -1), (["a"], ["b"], True),
                                     (["a"], ["b"], swar.levenshtein_scores), (None, None, swar.jaro_similarities)):
        with pytest.raises(NotImplementedError) as info:
            fn(queries, targets, scorer=scorer, tqdm=progress, cpu_count=4, **extra)
        assert str(info.value) == refusal

    def mine(a, b):
        raise AssertionError("a registered scorer is never called")

    # An object scorer must be in `_swar`'s own registry; validation comes first.
    for scorer in (mine, 1.0, "JARO", object()):
        with pytest.raises(ValueError) as info:
            fn(None, None, scorer=scorer, **extra)
        assert str(info.value) == unknown
    assert swar._register_scorer(mine, 42) is None
    REGISTERED.append(mine)  # kept alive: the registry keys on addresses, which a freed object would free for reuse
    with pytest.raises(NotImplementedError, match="^" + refusal.replace("(", r"\(").replace(")", r"\)") + "$"):
        fn(None, None, scorer=mine, **extra)
    with pytest.raises(RuntimeError, match="^std::bad_cast$"):
        fn(["a"], ["b"], scorer=2**40, **extra)
    avx2 = pytest.importorskip("quendril._avx2")
    with pytest.raises(ValueError) as info:
        fn(["a"], ["b"], scorer=avx2.levenshtein_scores, **extra)
    assert str(info.value) == unknown


def test_all_pairs_binding_conversions_come_first():
    with pytest.raises(TypeError):
        swar.cdist(["a"], ["b"], scorer=0, cpu_count=-1)
    with pytest.raises(TypeError):
        swar.cdist_top_k(["a"], ["b"], scorer=1, k=5, reject_duplicates=1)
    with pytest.raises(TypeError):
        swar.cdist_above_threshold(["a"], ["b"], scorer=1, threshold="0.5")
    with pytest.raises(TypeError):
        swar.cdist(["a"], ["b"], scorer=object(), prefix_cap=-1)


@pytest.mark.parametrize("gaps", [(-1, -1), (-3, -1)])
@pytest.mark.parametrize("query_length", [5, 40, 200])
def test_batch_roads_equal_avx2(query_length, gaps):
    # Enough targets for the kernels across targets, scores on both sides of
    # the saturating 8-bit first pass's 127, and scores needing 32-bit lanes.
    avx2 = pytest.importorskip("quendril._avx2")
    rng = np.random.default_rng(query_length - 7 * gaps[0])
    q = random_pair("bytes", rng, query_length, 0, 4)[0]
    targets = []
    for _ in range(40):
        length = int(rng.integers(0, 2 * query_length + 2))
        targets.append(random_pair("bytes", rng, query_length, length, 4, similar=True)[1] if rng.random() < 0.5
                       else random_pair("bytes", rng, length, 0, 4)[0])
    for match, mismatch in ((2, -1), (40, -30), (3000, -2000)):
        kw = dict(match_score=match, mismatch_score=mismatch, gap_open_score=gaps[0] * match,
                  gap_extend_score=gaps[1] * match)
        for name in ("smith_waterman_scores", "smith_waterman_farrar_scores", "needleman_wunsch_scores"):
            np.testing.assert_array_equal(getattr(swar, name)(q, targets, **kw), getattr(avx2, name)(q, targets, **kw),
                                          err_msg=f"{name} {match}")
        want = [avx2.smith_waterman_score(q, t, **kw) for t in targets]
        np.testing.assert_array_equal(swar.smith_waterman_scores(q, targets, **kw), want)
