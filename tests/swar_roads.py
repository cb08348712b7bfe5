"""Where `_swar`'s linear score roads part from `_avx2`'s. `smith_waterman_score`,
`needleman_wunsch_score` and their batch forms build a token pair for every
linear gap score in `_swar` (only for positive ones in `_avx2`): they refuse
buffer objects (numpy arrays, bytearray, memoryview, array.array) and accept
any number of distinct symbols."""

SCORE_ONLY = ("ndarray inputs are only supported on the score-only path (smith_waterman_score / "
              "needleman_wunsch_score); traceback / path / cigar variants do not yet support ndarray inputs")

TEXT_AND_SEQUENCE_KINDS = ("bytes", "str1", "str2", "str4", "tuple")


def is_swar(module):
    return module.__name__.rsplit(".", 1)[-1] == "_swar"


def is_buffer(value):
    """A buffer object other than bytes and str: refused by token pairs."""
    if isinstance(value, (bytes, str)):
        return False
    try:
        memoryview(value)
    except TypeError:
        return False
    return True


def takes_token_pair(module, gap_open, gap_extend=None):
    """True where the linear score road of `module` builds a token pair."""
    if gap_extend is not None and gap_extend != gap_open:
        return False
    return gap_open > 0 or is_swar(module)


def refuses_kind(module, kind, gap_open, gap_extend=None):
    """True where the score road refuses inputs of this random_pair kind."""
    return kind not in TEXT_AND_SEQUENCE_KINDS and takes_token_pair(module, gap_open, gap_extend)
