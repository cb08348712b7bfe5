"""A short tour of what the native modules compute."""
import numpy as np

import quendril._avx2 as q

print(q.__doc__)

print("\nPhonetic codes")
for name in ["Robert", "Rupert", "Smith", "Schmidt"]:
    print(f"  {name:8} soundex={q.soundex(name)} metaphone={q.metaphone(name)} "
          f"double_metaphone={q.double_metaphone(name)} nysiis={q.nysiis(name)} "
          f"caverphone={q.caverphone(name)}")
print("  soundex_equal('Robert', 'Rupert') =", q.soundex_equal("Robert", "Rupert"))
print("  match_rating_compare('Byrne', 'Boern') =", q.match_rating_compare("Byrne", "Boern"))

print("\nDynamic time warping")
t = np.linspace(0, 2 * np.pi, 50)
a, b = np.sin(t), np.sin(t + 0.3)
print(f"  dtw(sin, shifted sin) = {q.dtw(a, b):.4f}  (window=5: {q.dtw(a, b, window=5):.4f})")
print("  dtw_distances =", q.dtw_distances(a, [a, b, -a], distance="l1").round(3))

r = q.AlignmentResult(7, 0, 3, 1, 4, "abc", "abc", "===")
print("\nResult record:", r)
