"""Docstring texts of the 24 documented functions, line for line."""

DOCSTRINGS = {
    'levenshtein_score': (
        'Levenshtein edit distance between two sequences (lower is more similar).\n'
        '\n'
        'If ``score_cutoff`` is set, the kernel returns as soon as it can\n'
        'prove the final distance must exceed it; in that case the\n'
        'returned score is clamped to ``score_cutoff + 1``.'
    ),
    'levenshtein_normalized_score': (
        'Length-normalized Levenshtein similarity in [0, 1] (1 = identical).'
    ),
    'damerau_levenshtein_score': (
        'Optimal String Alignment (OSA) distance between two sequences.\n'
        '\n'
        'Like Levenshtein but adjacent transpositions cost 1 instead of 2\n'
        'substitutions. Restricted in the OSA sense: each character can\n'
        'participate in at most one edit.'
    ),
    'damerau_levenshtein_normalized_score': (
        'Length-normalized OSA similarity in [0, 1] (1 = identical).'
    ),
    'dtw': (
        'Dynamic Time Warping distance between two numeric ndarrays.\n'
        '\n'
        '``query``, ``target`` are ``np.ndarray`` with dtype ``float32``,\n'
        '``float64``, or ``int16``; both sides must share dtype.\n'
        '\n'
        '``window`` is the Sakoe-Chiba band radius. ``None`` (default) is\n'
        'unconstrained. An ``int`` is the absolute radius; a ``float`` in\n'
        '``(0, 1]`` is the fraction of ``max(len(query), len(target))``.\n'
        '\n'
        '``distance`` is ``"l1"`` for ``|x - y|`` (default for int16) or\n'
        '``"l2_squared"`` for ``(x - y)^2`` (default for float32/float64).\n'
        '``None`` picks the per-dtype default. Empty inputs raise\n'
        '``ValueError``.'
    ),
    'hamming_score': (
        'Hamming distance between two equal-length sequences.\n'
        '\n'
        'Raises ``ValueError`` when ``len(query) != len(target)``. Pad\n'
        'inputs yourself if you want length-tolerant behavior.'
    ),
    'soundex': (
        'American Soundex encoding (1918).\n'
        '\n'
        'Returns a 4-character ASCII string when ``s`` contains at least\n'
        'one ASCII letter, else the empty string. Non-letter and\n'
        'non-ASCII characters are skipped before encoding.'
    ),
    'soundex_equal': (
        'True iff ``s1`` and ``s2`` produce the same Soundex code.\n'
        'Inputs that encode to the empty string never match.'
    ),
    'metaphone': (
        'Metaphone phonetic encoding (1990).\n'
        '\n'
        'Returns a variable-length ASCII code using only the letters\n'
        '``A B F H J K L M N P R S T W X Y`` plus ``0`` for the theta\n'
        'sound (``TH``). Non-letter and non-ASCII characters are skipped\n'
        'before encoding.\n'
        '\n'
        '``variant`` picks the rule family — see ``MetaphoneVariant``.'
    ),
    'metaphone_equal': (
        'True iff ``s1`` and ``s2`` produce the same Metaphone code.\n'
        '``variant`` is forwarded to both encodings.'
    ),
    'nysiis': (
        'NYSIIS phonetic encoding (1970).\n'
        '\n'
        'Produces a code up to 6 ASCII letters; non-letter and non-ASCII\n'
        'characters are skipped before encoding. NYSIIS tends to be more\n'
        'discriminative than Soundex for English names.'
    ),
    'nysiis_equal': (
        'True iff ``s1`` and ``s2`` produce the same NYSIIS code.\n'
        'Inputs that encode to the empty string never match.'
    ),
    'match_rating_codex': (
        'Match Rating Approach codex (Western Airlines, 1977).\n'
        '\n'
        'Compresses a name by dropping vowels (except the first letter),\n'
        'collapsing consecutive duplicate letters, and keeping at most\n'
        'three letters from each end if the result exceeds six.'
    ),
    'match_rating_compare': (
        'Match Rating Approach pairwise comparison (1977).\n'
        '\n'
        "Returns True if the pair of names is similar enough per MRA's\n"
        'rating rules: length-difference gate + a position-stripping\n'
        'rating threshold that depends on combined codex length.'
    ),
    'caverphone': (
        'Caverphone 2.0 phonetic encoding (2004).\n'
        '\n'
        'Produces a fixed-length 10-character code, right-padded with\n'
        '``1``. Originally designed to match names from late-19th-century\n'
        'New Zealand electoral rolls.'
    ),
    'double_metaphone': (
        'Double Metaphone phonetic encoding (2000).\n'
        '\n'
        'Returns a ``(primary, alternate)`` tuple of phonetic codes. The\n'
        'alternate is the empty string when the name has only one\n'
        'reasonable encoding.\n'
        '\n'
        '``max_length`` defaults to 64 (effectively unbounded); pass 4\n'
        'for the classical fixed-length form. ``variant`` —\n'
        'see ``DoubleMetaphoneVariant``.'
    ),
    'indel_score': (
        'Indel distance (insertions + deletions only, no substitutions).\n'
        '\n'
        'Equals ``|query| + |target| - 2 * LCS(query, target)``. Lower is\n'
        'more similar; 0 means identical.'
    ),
    'indel_normalized_score': (
        'Indel similarity in [0, 1] (1 = identical).\n'
        '\n'
        '``1 - indel_score / (|query| + |target|)``. Bounded above by\n'
        '``2 * min(|q|, |t|) / (|q| + |t|)`` for any pair.'
    ),
    'true_damerau_levenshtein_score': (
        'True Damerau-Levenshtein edit distance (unrestricted).\n'
        '\n'
        'Allows insertion, deletion, substitution, and transposition of\n'
        'adjacent characters; characters may participate in multiple edits.'
    ),
    'true_damerau_levenshtein_normalized_score': (
        'True Damerau-Levenshtein similarity in [0, 1] (1 = identical).\n'
        '\n'
        'Normalized as ``1 - distance / max(|query|, |target|)``, same\n'
        'shape as Levenshtein.'
    ),
    'jaro_similarity': (
        'Jaro similarity in [0, 1] (1 = identical, 0 = no matches in window).'
    ),
    'jaro_winkler_similarity': (
        'Jaro-Winkler similarity in [0, 1].\n'
        '\n'
        'Adds ``L * prefix_weight * (1 - jaro)`` to the base Jaro score\n'
        'when the base score is at least ``prefix_threshold``; ``L`` is the\n'
        'common-prefix length, capped at ``prefix_cap`` characters.'
    ),
    'levenshtein_top_k': (
        'Top-k targets by lowest Levenshtein distance (ascending).\n'
        '\n'
        'Returns ``list[(target, score, index)]`` of at most ``k`` entries.\n'
        'Distances are int64.'
    ),
    'cdist_top_k_one_query': (
        'Top-k targets for one query.\n'
        '\n'
        'Returns ``list[(score, target)]`` sorted descending by score.\n'
        'Set ``pruning=True`` to enable adaptive length-difference\n'
        'pruning: as targets are processed, the worst-in-heap score is\n'
        'tracked and targets whose closed-form length-based upper bound\n'
        "on similarity can't beat it are skipped before the scoring\n"
        'kernel runs. Off by default (every pair is scored).\n'
        '\n'
        'Scorer must be a normalised-similarity scorer.'
    ),
}
