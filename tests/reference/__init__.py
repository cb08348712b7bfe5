"""Plain, obviously correct Python references (full dynamic-programming
matrices) that the native kernels are checked against."""
