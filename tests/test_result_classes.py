"""AlignmentResult and AlignmentPath: construction, properties, reprs."""
import gc
import sys

import pytest


def test_default_result(avx2):
    r = avx2.AlignmentResult()
    assert repr(r) == "AlignmentResult(score=0, query=[0, 0), target=[0, 0), operations='')"
    assert r.aligned_query is None and r.aligned_target is None and r.operations == ""


def test_result_fields_and_repr(avx2):
    q = "ab-"
    r = avx2.AlignmentResult(-3, 1, 4, 0, 3, q, "abc", "==D")
    assert r.score == -3
    assert (r.query_start, r.query_end, r.target_start, r.target_end) == (1, 4, 0, 3)
    assert r.aligned_query is q
    assert r.aligned_target == "abc"
    assert repr(r) == "AlignmentResult(score=-3, query=[1, 4), target=[0, 3), operations='==D')"


def test_result_keywords(avx2):
    r = avx2.AlignmentResult(score=5, operations="=X", aligned_target=b"x")
    assert r.score == 5 and r.operations == "=X" and r.aligned_target == b"x"


@pytest.mark.parametrize("args, kwargs", [
    ((0, -1), {}),
    ((2**63,), {}),
    ((1.0,), {}),
    ((), {"operations": b"=="}),
    ((0, 0, 0, 0, 2**64), {}),
    ((), {"operations": "\ud800"}),
])
def test_result_rejects_unconvertible(avx2, args, kwargs):
    with pytest.raises(TypeError):
        avx2.AlignmentResult(*args, **kwargs)


def test_result_converting_pass(avx2):
    assert avx2.AlignmentResult(True).score == 1
    assert avx2.AlignmentResult(0, 2**64 - 1).query_start == 18446744073709551615
    assert avx2.AlignmentResult(-(2**63)).score == -(2**63)


@pytest.mark.parametrize("ops", ["a'b", "é=X", ""])
def test_repr_inserts_operations_verbatim(avx2, ops):
    r = avx2.AlignmentResult(operations=ops)
    assert r.operations == ops
    assert repr(r).endswith(f"operations='{ops}')")


def test_result_is_read_only(avx2):
    r = avx2.AlignmentResult()
    with pytest.raises(AttributeError):
        r.score = 1
    with pytest.raises(AttributeError):
        r.extra = 1


def test_result_releases_aligned_sides(avx2):
    q, t = object(), object()
    before = sys.getrefcount(q), sys.getrefcount(t)
    r = avx2.AlignmentResult(0, 0, 0, 0, 0, q, t, "")
    assert sys.getrefcount(q) == before[0] + 1
    del r
    gc.collect()
    assert (sys.getrefcount(q), sys.getrefcount(t)) == before


def test_alignment_path_has_no_constructor(avx2):
    with pytest.raises(TypeError):
        avx2.AlignmentPath()
    with pytest.raises(TypeError):
        avx2.AlignmentPath(1)
