"""Plain lane-by-lane meaning of the SWAR word primitives."""


def lanes(word, width):
    """Signed lane values of a 64-bit word, lane 0 first."""
    out = []
    for k in range(64 // width):
        v = (word >> (k * width)) & ((1 << width) - 1)
        out.append(v - (1 << width) if v >> (width - 1) else v)
    return out


def word(values, width):
    w = 0
    for k, v in enumerate(values):
        w |= (v & ((1 << width) - 1)) << (k * width)
    return w


def apply(width, op, x, y):
    a, b = lanes(x, width), lanes(y, width)
    low, ones = -(1 << (width - 1)), -1
    if op == "add":
        return word([p + q for p, q in zip(a, b)], width)
    if op == "sub":
        return word([p - q for p, q in zip(a, b)], width)
    if op == "max":
        return word([max(p, q) for p, q in zip(a, b)], width)
    if op == "min":
        return word([min(p, q) for p, q in zip(a, b)], width)
    if op == "gt":
        return word([ones if p > q else 0 for p, q in zip(a, b)], width)
    if op == "eq":
        return word([ones if p == q else 0 for p, q in zip(a, b)], width)
    if op == "clamp":
        return word([max(p, 0) for p in a], width)
    if op == "keep_min":
        return word([p if p == low else p + q for p, q in zip(a, b)], width)
    if op == "shift":
        return word([0] + a[:-1], width)
    if op == "hmax":
        return max([0] + a) & ((1 << 64) - 1)
    if op == "broadcast":
        return word([x] * (64 // width), width)
    raise ValueError(op)
