"""A short tour of what the native modules compute."""
import quendril._avx2 as q

print(q.__doc__)
r = q.AlignmentResult(7, 0, 3, 1, 4, "abc", "abc", "===")
print("result record:", r)
