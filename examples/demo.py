"""A short tour of what the native modules compute."""
import numpy as np

import quendril._avx2

# The AVX2 module imports anywhere but computes only where the processor has
# AVX2; the portable module serves everywhere else.
try:
    quendril._avx2.smith_waterman_score("a", "a")
    import quendril._avx2 as q
except RuntimeError:
    import quendril._swar as q

print(q.__doc__)

print("\nEdit distances and similarities")
a, b = "saturday", "sunday"
print(f"  levenshtein_score({a!r}, {b!r}) = {q.levenshtein_score(a, b)}"
      f"  normalized = {q.levenshtein_normalized_score(a, b):.4f}")
print("  OSA('ca', 'abc') =", q.damerau_levenshtein_score("ca", "abc"),
      " true Damerau-Levenshtein =", q.true_damerau_levenshtein_score("ca", "abc"))
print("  indel_score('kitten', 'sitting') =", q.indel_score("kitten", "sitting"),
      " hamming_score('karolin', 'kathrin') =", q.hamming_score("karolin", "kathrin"))
print(f"  jaro('MARTHA', 'MARHTA') = {q.jaro_similarity('MARTHA', 'MARHTA'):.4f}"
      f"  jaro_winkler = {q.jaro_winkler_similarity('MARTHA', 'MARHTA'):.4f}")
names = ["apple", "applet", "maple", "ample", "apply"]
print("  indel_top_k('appel', names, k=3) =", q.indel_top_k("appel", names, k=3))

print("\nOne query against many targets")
targets = ["apple", "applet", "maple", "ample", "apply", "pineapple"]
print("  levenshtein_scores =", q.levenshtein_scores("appel", targets))
print("  jaro_winkler_similarities =", q.jaro_winkler_similarities("appel", targets).round(3))
print("  levenshtein_top_k(k=2) =", q.levenshtein_top_k("appel", targets, k=2))
print("  extract(scorer=LEVENSHTEIN_NORMALIZED, k=3) =", q.extract("appel", targets, scorer=1, k=3))

print("\nAlignment scores")
a, b = "GATTACAGATTACA", "GACTTACAGTTTACA"
print(f"  smith_waterman_score({a!r}, {b!r}) = {q.smith_waterman_score(a, b)}")
print(f"  needleman_wunsch_score = {q.needleman_wunsch_score(a, b)}")
print("  affine (open -4, extend -1):",
      q.smith_waterman_score(a, b, gap_open_score=-4, gap_extend_score=-1),
      q.needleman_wunsch_score(a, b, gap_open_score=-4, gap_extend_score=-1))

print("\nPhonetic codes")
for name in ["Robert", "Rupert", "Smith", "Schmidt"]:
    print(f"  {name:8} soundex={q.soundex(name)} metaphone={q.metaphone(name)} "
          f"double_metaphone={q.double_metaphone(name)} nysiis={q.nysiis(name)} "
          f"caverphone={q.caverphone(name)}")
print("  soundex_equal('Robert', 'Rupert') =", q.soundex_equal("Robert", "Rupert"))
print("  match_rating_compare('Byrne', 'Boern') =", q.match_rating_compare("Byrne", "Boern"))

print("\nDynamic time warping")
t = np.linspace(0, 2 * np.pi, 50)
x, y = np.sin(t), np.sin(t + 0.3)
print(f"  dtw(sin, shifted sin) = {q.dtw(x, y):.4f}  (window=5: {q.dtw(x, y, window=5):.4f})")
print("  dtw_distances =", q.dtw_distances(x, [x, y, -x], distance="l1").round(3))

r = q.AlignmentResult(7, 0, 3, 1, 4, "abc", "abc", "===")
print("\nResult record:", r)
