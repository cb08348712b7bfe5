"""Plain Python phonetic encoders, written rule by rule from the rule tables,
for differential tests. Each Double Metaphone rule row that fires is recorded
in ``fired`` so tests can check that their word lists reach every row."""

VOWELS_AEIOU = set("AEIOU")
VOWELS_AEIOUY = set("AEIOUY")


def letters(text):
    """The ASCII letters of a str or bytes, upper-cased, in order."""
    if isinstance(text, bytes):
        text = text.decode("latin-1")
    return "".join(c for c in text if ("a" <= c <= "z") or ("A" <= c <= "Z")).upper()


# --- Soundex ---------------------------------------------------------------

SOUNDEX_DIGITS = dict(zip("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "01230120022455012623010202"))


def soundex(text):
    w = letters(text)
    if not w:
        return ""
    code = w[0]
    current = SOUNDEX_DIGITS[w[0]]
    for c in w[1:]:
        if len(code) == 4:
            break
        if c in "HW":
            continue
        d = SOUNDEX_DIGITS[c]
        if d == "0":
            current = "0"
        elif d != current:
            code += d
            current = d
    return code.ljust(4, "0")


# --- Metaphone -------------------------------------------------------------

METAPHONE_SINGLE = {
    "A": "A", "E": "E", "I": "I", "O": "O", "U": "U", "B": "B", "C": "K", "G": "K", "K": "K", "Q": "K",
    "D": "T", "T": "T", "F": "F", "V": "F", "H": "H", "J": "J", "L": "L", "M": "M", "N": "N", "P": "P",
    "R": "R", "S": "S", "Z": "S", "X": "KS", "W": "", "Y": "",
}


def metaphone(text, variant=0):
    w = ""
    for c in letters(text):
        if w and c == w[-1] and c != "C":
            continue
        w += c
    n = len(w)
    if n == 0:
        return ""
    if n == 1:
        return METAPHONE_SINGLE[w]
    one = variant == 1
    code = ""
    head = w[:2]
    if head == "AE" or head in ("GN", "KN", "PN") or head == "WR":
        i = 1
    elif head == "WH":
        code, i = "W", 2
    elif w[0] == "X":
        code, i = "S", 1
    else:
        i = 0

    def ch(k):
        return w[k] if 0 <= k < n else ""

    while i < n:
        c, prev, nxt, after = w[i], ch(i - 1) if i > 0 else "", ch(i + 1), ch(i + 2)
        last = i == n - 1
        step = 1
        if c in VOWELS_AEIOU:
            if code == "":
                code += c
        elif c == "B":
            if not (prev == "M" and last):
                code += "B"
        elif c == "C":
            if nxt == "I" and after == "A":
                code += "X"
            elif nxt == "H" and not one:
                code += "K" if prev == "S" else "X"
                step = 2
            elif nxt == "H":
                code += "X"
                step = 2
            elif nxt in ("E", "I", "Y"):
                code += "" if prev == "S" else "S"
            else:
                code += "K"
        elif c == "D":
            if nxt == "G" and after in ("E", "I", "Y"):
                code += "J"
                step = 2
            else:
                code += "T"
        elif c in "FV":
            code += "F"
        elif c == "G":
            if nxt in ("E", "I", "Y"):
                code += "" if prev == "G" else "J"
            elif nxt == "H" and not one and i + 1 == n - 1:
                step = 2
            elif nxt == "H" and one and i + 1 == n - 1:
                code += "K"
            elif nxt == "H" and after in VOWELS_AEIOU:
                code += "K"
            elif nxt == "H":
                step = 2
            elif nxt == "N" and i + 1 == n - 1:
                step = 2
            elif nxt == "N" and ch(i + 2) == "E" and ch(i + 3) == "D" and i + 3 == n - 1:
                pass
            else:
                code += "K"
        elif c == "H":
            if i == 0 or prev not in VOWELS_AEIOU:
                code += "H"
            elif nxt in VOWELS_AEIOU:
                code += "H"
        elif c == "J":
            code += "J"
        elif c == "K":
            if prev != "C":
                code += "K"
        elif c in "LMNR":
            code += c
        elif c == "P":
            if nxt == "H":
                code += "F"
                step = 2
            else:
                code += "P"
        elif c == "Q":
            code += "K"
        elif c == "S":
            if nxt == "H":
                code += "X"
                step = 2
            elif nxt == "I" and after in ("O", "A"):
                code += "X"
            else:
                code += "S"
        elif c == "T":
            if nxt == "H":
                code += "0"
                step = 2
            elif nxt == "I" and after in ("O", "A"):
                code += "X"
            elif nxt == "C" and after == "H":
                pass
            else:
                code += "T"
        elif c in "WY":
            if nxt in VOWELS_AEIOU:
                code += c
        elif c == "X":
            code += "KS"
        elif c == "Z":
            code += "S"
        i += step
    return code


# --- Double Metaphone ------------------------------------------------------

class DoubleMetaphone:
    """One encoding; ``fired`` collects the (letter, row) of every rule used."""

    def __init__(self, text, max_length=64, variant=0, fired=None):
        self.w = letters(text)
        self.n = len(self.w)
        self.max_length = max_length
        self.variant = variant
        self.p = ""
        self.a = ""
        self.fired = fired if fired is not None else set()

    # notation
    def at(self, pos, *cands):
        size = len(cands[0])
        if pos < 0 or pos + size > self.n:
            return False
        return self.w[pos:pos + size] in cands

    def ch(self, pos):
        return self.w[pos] if 0 <= pos < self.n else ""

    def vowel(self, pos):
        return self.ch(pos) in VOWELS_AEIOUY and self.ch(pos) != ""

    def add(self, primary, alternate=None):
        self.p += primary
        self.a += primary if alternate is None else alternate

    def rule(self, letter, row):
        self.fired.add((letter, row))

    def encode(self):
        w, n = self.w, self.n
        if n == 0:
            return "", ""
        self.wkcz = "W" in w or "K" in w or "CZ" in w
        pos = 1 if self.at(0, "GN", "KN", "PN", "WR", "PS") else 0
        if w[0] == "X":
            self.add("S")
            pos = 1
        while pos < n and (len(self.p) < self.max_length or len(self.a) < self.max_length):
            pos = getattr(self, "letter_" + w[pos], self.vowel_letter)(pos)
        p, a = self.p[: self.max_length], self.a[: self.max_length]
        if a == p:
            a = ""
        return p, a

    def twin(self, pos, *letters_):
        return pos + 2 if self.ch(pos + 1) in letters_ and self.ch(pos + 1) != "" else pos + 1

    def vowel_letter(self, pos):
        if pos == 0:
            self.rule("vowel", 1)
            self.add("A")
        else:
            self.rule("vowel", 2)
        return pos + 1

    def letter_B(self, pos):
        self.rule("B", 1)
        self.add("P")
        return self.twin(pos, "B")

    def letter_D(self, pos):
        if self.at(pos, "DG") and self.at(pos + 2, "I", "E", "Y"):
            self.rule("D", 1); self.add("J"); return pos + 3
        if self.at(pos, "DG"):
            self.rule("D", 2); self.add("TK"); return pos + 2
        if self.at(pos, "DT", "DD"):
            self.rule("D", 3); self.add("T"); return pos + 2
        self.rule("D", 4); self.add("T"); return pos + 1

    def letter_F(self, pos):
        self.rule("F", 1); self.add("F"); return self.twin(pos, "F")

    def letter_H(self, pos):
        if pos > 0 and not self.vowel(pos - 1):
            self.rule("H", 1); return pos + 1
        if pos == self.n - 1:
            self.rule("H", 2); return self.n
        if self.vowel(pos + 1):
            self.rule("H", 3); self.add("H"); return pos + 2
        self.rule("H", 4); return pos + 1

    def letter_K(self, pos):
        self.rule("K", 1); self.add("K"); return self.twin(pos, "K")

    def letter_L(self, pos):
        n = self.n
        if self.ch(pos + 1) == "L":
            if pos == n - 3 and self.at(pos - 1, "ILLO", "ILLA", "ALLE"):
                self.rule("L", 1); self.add("L", ""); return pos + 2
            if (self.at(n - 2, "AS", "OS") or self.w[n - 1] in "AO") and self.at(pos - 1, "ALLE"):
                self.rule("L", 2); self.add("L", ""); return pos + 2
            self.rule("L", 3); self.add("L"); return pos + 2
        self.rule("L", 4); self.add("L"); return pos + 1

    def letter_M(self, pos):
        if self.ch(pos + 1) == "M":
            self.rule("M", 1); self.add("M"); return pos + 2
        if pos > 0 and self.at(pos - 1, "UMB") and (pos + 1 == self.n - 1 or self.at(pos + 2, "ER")):
            self.rule("M", 2); self.add("M"); return pos + 2
        self.rule("M", 3); self.add("M"); return pos + 1

    def letter_N(self, pos):
        self.rule("N", 1); self.add("N"); return self.twin(pos, "N")

    def letter_P(self, pos):
        if self.ch(pos + 1) == "H":
            self.rule("P", 1); self.add("F"); return pos + 2
        self.rule("P", 2); self.add("P"); return self.twin(pos, "P", "B")

    def letter_Q(self, pos):
        self.rule("Q", 1); self.add("K"); return self.twin(pos, "Q")

    def letter_R(self, pos):
        if (pos == self.n - 1 and not self.wkcz and self.at(pos - 2, "IE")
                and not self.at(pos - 4, "ME", "MA")):
            self.rule("R", 1); self.add("", "R"); return pos + 1
        self.rule("R", 2); self.add("R"); return self.twin(pos, "R")

    def letter_V(self, pos):
        self.rule("V", 1); self.add("F"); return self.twin(pos, "V")

    def letter_X(self, pos):
        if pos == self.n - 1 and (self.at(pos - 3, "IAU", "EAU") or self.at(pos - 2, "AU", "OU")):
            self.rule("X", 1); return self.n
        self.rule("X", 2); self.add("KS"); return self.twin(pos, "X", "C")

    def letter_Z(self, pos):
        if self.ch(pos + 1) == "H":
            self.rule("Z", 1); self.add("J"); return pos + 2
        if self.at(pos + 1, "ZO", "ZI", "ZA") or (self.wkcz and pos > 0 and self.ch(pos - 1) != "T"):
            self.rule("Z", 2); self.add("S", "TS"); return self.twin(pos, "Z")
        self.rule("Z", 3); self.add("S"); return self.twin(pos, "Z")

    def letter_C(self, pos):
        w, n, at = self.w, self.n, self.at
        if (pos > 1 and not self.vowel(pos - 2) and at(pos - 1, "ACH")
                and (pos + 2 >= n or w[pos + 2] not in "IE"
                     or (w[pos + 2] == "E" and at(pos - 2, "BACHER", "MACHER")))):
            self.rule("C", 1); self.add("K"); return pos + 2
        if pos == 0 and at(0, "CAESAR"):
            self.rule("C", 2); self.add("S"); return 2
        if at(pos, "CHIA"):
            self.rule("C", 3); self.add("K"); return pos + 2
        ch = at(pos, "CH")
        if ch and pos > 0 and at(pos, "CHAE"):
            self.rule("C", 4); self.add("K", "X"); return pos + 2
        if (ch and pos == 0 and (at(1, "HARAC", "HARIS") or at(1, "HOR", "HYM", "HIA", "HEM"))
                and not at(0, "CHORE")):
            self.rule("C", 5); self.add("K"); return 2
        if ch and (at(0, "SCH") or at(pos - 2, "ORCHES", "ARCHIT", "ORCHID") or at(pos + 2, "T", "S")):
            self.rule("C", 6); self.add("K"); return pos + 2
        if ch and (pos == 0 or at(pos - 1, "A", "O", "U", "E")) and at(pos + 2, *"LRNMBHFVW"):
            self.rule("C", 7); self.add("K"); return pos + 2
        if ch and pos == 0:
            self.rule("C", 8); self.add("X"); return pos + 2
        if ch and at(0, "MC"):
            self.rule("C", 9); self.add("K"); return pos + 2
        if ch:
            self.rule("C", 10); self.add("X", "K"); return pos + 2
        if at(pos, "CZ") and not at(pos - 2, "WICZ"):
            self.rule("C", 11); self.add("S", "X"); return pos + 2
        if at(pos + 1, "CIA"):
            self.rule("C", 12); self.add("X"); return pos + 3
        not_mc = not (pos == 1 and w[0] == "M")
        soft = at(pos + 2, "I", "E", "H") and not at(pos + 2, "HU")
        if at(pos, "CC") and not_mc and soft and ((pos == 1 and w[0] == "A") or at(pos - 1, "UCCEE", "UCCES")):
            self.rule("C", 13); self.add("KS"); return pos + 3
        if at(pos, "CC") and not_mc and soft:
            self.rule("C", 14); self.add("X"); return pos + 3
        if at(pos, "CC") and not_mc:
            self.rule("C", 15); self.add("K"); return pos + 2
        if at(pos, "CK", "CG", "CQ"):
            self.rule("C", 16); self.add("K"); return pos + 2
        if at(pos, "CI", "CE", "CY") and at(pos, "CIO", "CIE", "CIA"):
            self.rule("C", 17); self.add("S", "X"); return pos + 2
        if at(pos, "CI", "CE", "CY"):
            self.rule("C", 18); self.add("S"); return pos + 2
        self.rule("C", 19); self.add("K")
        if at(pos + 1, "C", "K", "Q") and not at(pos + 1, "CI", "CE"):
            return pos + 2
        return pos + 1

    def letter_G(self, pos):
        w, n, at = self.w, self.n, self.at
        nxt = self.ch(pos + 1)
        if nxt == "H" and pos > 0 and not self.vowel(pos - 1):
            self.rule("G", 1); self.add("K"); return pos + 2
        if nxt == "H" and pos == 0 and n > 2 and w[2] == "I":
            self.rule("G", 2); self.add("J"); return 2
        if nxt == "H" and pos == 0:
            self.rule("G", 3); self.add("K"); return 2
        if nxt == "H" and self.variant == 1 and pos <= 2:
            self.rule("G", 4)
            if self.p:
                self.p += self.p[-1]
            if self.a:
                self.a += self.a[-1]
            return pos + 2
        if nxt == "H" and (at(pos - 2, "B", "H", "D") or at(pos - 3, "B", "H", "D") or at(pos - 4, "B", "H")):
            self.rule("G", 5); return pos + 2
        if nxt == "H" and self.ch(pos - 1) == "U" and at(pos - 3, "C", "G", "L", "R", "T"):
            self.rule("G", 6); self.add("F"); return pos + 2
        if nxt == "H" and self.ch(pos - 1) == "I":
            self.rule("G", 7); return pos + 2
        if nxt == "H":
            self.rule("G", 8); self.add("K"); return pos + 2
        if nxt == "N" and pos == 1 and self.vowel(0) and not self.wkcz:
            self.rule("G", 9); self.add("KN", "N"); return pos + 2
        if nxt == "N" and not at(pos + 2, "EY") and not self.wkcz:
            self.rule("G", 10); self.add("N", "KN"); return pos + 2
        if nxt == "N":
            self.rule("G", 11); self.add("KN"); return pos + 2
        if at(pos + 1, "LI") and not self.wkcz:
            self.rule("G", 12); self.add("KL", "L"); return pos + 2
        if pos == 0 and (self.ch(1) == "Y" or at(1, "ES", "EP", "EB", "EL", "EY", "IB", "IL", "IN", "IE", "EI", "ER")):
            self.rule("G", 13); self.add("K", "J"); return 2
        if ((at(pos + 1, "ER") or nxt == "Y") and not at(0, "DANGER", "RANGER", "MANGER")
                and not at(pos - 1, "E", "I") and not at(pos - 1, "RGY", "OGY")):
            self.rule("G", 14); self.add("K", "J"); return pos + 2
        soft = at(pos + 1, "E", "I", "Y") or at(pos - 1, "AGGI", "OGGI")
        if soft and (at(0, "SCH") or at(pos + 1, "ET")):
            self.rule("G", 15); self.add("K"); return pos + 2
        if soft and at(pos + 1, "IER"):
            self.rule("G", 16); self.add("J"); return pos + 2
        if soft:
            self.rule("G", 17); self.add("J", "K"); return pos + 2
        self.rule("G", 18); self.add("K"); return self.twin(pos, "G")

    def letter_J(self, pos):
        n, at = self.n, self.at
        nxt = self.ch(pos + 1)
        if at(pos, "JOSE"):
            self.rule("J", 1); self.add("J", "H"); return pos + 1
        if pos == 0:
            self.rule("J", 2); self.add("J", "A"); return self.twin(pos, "J")
        if self.vowel(pos - 1) and not self.wkcz and pos != n - 1 and nxt in ("A", "O"):
            self.rule("J", 3); self.add("J", "H"); return pos + 1
        if pos == n - 1:
            self.rule("J", 4); self.add("J", " "); return n
        if at(pos + 1, *"LTKSNMBZ"):
            self.rule("J", 5); return self.twin(pos, "J")
        if at(pos - 1, "S", "K", "L"):
            self.rule("J", 6); return self.twin(pos, "J")
        self.rule("J", 7); self.add("J"); return self.twin(pos, "J")

    def letter_S(self, pos):
        w, n, at = self.w, self.n, self.at
        if at(pos - 1, "ISL", "YSL"):
            self.rule("S", 1); return pos + 1
        if pos == 0 and at(0, "SUGAR"):
            self.rule("S", 2); self.add("X", "S"); return 1
        if at(pos, "SH") and at(pos + 1, "HEIM", "HOEK", "HOLM", "HOLZ"):
            self.rule("S", 3); self.add("S"); return pos + 2
        if at(pos, "SH"):
            self.rule("S", 4); self.add("X"); return pos + 2
        if at(pos, "SIO", "SIA") and self.wkcz:
            self.rule("S", 5); self.add("S"); return pos + 3
        if at(pos, "SIO", "SIA"):
            self.rule("S", 6); self.add("S", "X"); return pos + 3
        if (pos == 0 and at(1, "M", "N", "L", "W")) or at(pos + 1, "Z"):
            self.rule("S", 7); self.add("S", "X"); return self.twin(pos, "Z")
        sch = at(pos, "SC") and self.ch(pos + 2) == "H"
        if sch and at(pos + 3, "ER", "EN"):
            self.rule("S", 8); self.add("X", "SK"); return pos + 3
        if sch and at(pos + 3, "OO", "UY", "ED", "EM"):
            self.rule("S", 9); self.add("SK"); return pos + 3
        if sch and pos == 0 and n > 3 and not self.vowel(3) and w[3] != "W":
            self.rule("S", 10); self.add("X", "S"); return 3
        if sch:
            self.rule("S", 11); self.add("X"); return pos + 3
        if at(pos, "SC") and at(pos + 2, "I", "E", "Y"):
            self.rule("S", 12); self.add("S"); return pos + 3
        if at(pos, "SC"):
            self.rule("S", 13); self.add("SK"); return pos + 3
        if pos == n - 1 and at(pos - 2, "AI", "OI"):
            self.rule("S", 14); self.add("", "S"); return pos + 1
        self.rule("S", 15); self.add("S"); return self.twin(pos, "S", "Z")

    def letter_T(self, pos):
        at = self.at
        if at(pos, "TION"):
            self.rule("T", 1); self.add("X"); return pos + 3
        if at(pos, "TIA", "TCH"):
            self.rule("T", 2); self.add("X"); return pos + 3
        th = at(pos, "TH") or at(pos, "TTH")
        if th and (at(pos + 2, "OM", "AM") or at(0, "SCH")):
            self.rule("T", 3); self.add("T"); return pos + 2
        if th:
            self.rule("T", 4); self.add("0", "T"); return pos + 2
        self.rule("T", 5); self.add("T"); return self.twin(pos, "T", "D")

    def letter_W(self, pos):
        n, at = self.n, self.at
        if at(pos, "WR"):
            self.rule("W", 1); self.add("R"); return pos + 2
        if pos == 0 and n > 1 and self.vowel(1):
            self.rule("W", 2); self.add("A", "F"); return 1
        if pos == 0 and at(0, "WH"):
            self.rule("W", 3); self.add("A"); return 1
        if pos > 0 and pos == n - 1 and self.vowel(pos - 1):
            self.rule("W", 4); self.add("", "F"); return pos + 1
        if at(pos - 1, "EWSKI", "EWSKY", "OWSKI", "OWSKY") or at(0, "SCH"):
            self.rule("W", 5); self.add("", "F"); return pos + 1
        if at(pos, "WICZ", "WITZ"):
            self.rule("W", 6); self.add("TS", "FX"); return pos + 4
        self.rule("W", 7); return pos + 1


# Number of rows per letter in the rule tables.
DOUBLE_METAPHONE_ROWS = {
    "vowel": 2, "B": 1, "C": 19, "D": 4, "F": 1, "G": 18, "H": 4, "J": 7, "K": 1, "L": 4, "M": 3, "N": 1,
    "P": 2, "Q": 1, "R": 2, "S": 15, "T": 5, "V": 1, "W": 7, "X": 2, "Z": 3,
}


def double_metaphone(text, max_length=64, variant=0, fired=None):
    return DoubleMetaphone(text, max_length, variant, fired).encode()


# --- NYSIIS ----------------------------------------------------------------

def nysiis(text):
    w = letters(text)
    if not w:
        return ""
    if len(w) > 2 and w.startswith("MAC"):
        w = "MCC" + w[3:]
    elif len(w) == 1:
        w = "C" if w == "K" else w
    else:
        for old, new in (("KN", "NN"), ("K", "C"), ("PH", "FF"), ("PF", "FF"), ("SCH", "SSS")):
            if w.startswith(old):
                w = new + w[len(old):]
                break
    if len(w) >= 2 and w[-2:] in ("EE", "IE"):
        w = w[:-2] + "Y"
    elif w[-2:] in ("DT", "RT", "RD", "NT", "ND"):
        w = w[:-2] + "D"
    key = w[0]

    def put(out):
        nonlocal key
        for c in out:
            if key[-1] != c:
                key += c

    n = len(w)
    i = 1
    while i < n:
        prev, cur = w[i - 1], w[i]
        nxt = w[i + 1] if i + 1 < n else ""
        step = 1
        if cur == "E" and nxt == "V":
            put("AF"); step = 2
        elif cur in VOWELS_AEIOU:
            put("A")
        elif cur == "Q":
            put("G")
        elif cur == "M":
            put("N")
        elif cur == "K" and nxt == "N":
            put("N"); step = 2
        elif cur == "K":
            put("C")
        elif cur == "S" and nxt == "C" and w[i + 2: i + 3] == "H":
            put("SSS"); step = 3
        elif cur == "Z":
            put("S")
        elif cur == "P" and nxt == "H":
            put("FF"); step = 2
        elif cur == "H":
            pv, nv = prev in VOWELS_AEIOU, nxt in VOWELS_AEIOU and nxt != ""
            if pv and nv:
                put("H")
            elif pv != nv:
                pass
            else:
                put(prev)
        elif cur == "W":
            put(prev if prev in VOWELS_AEIOU else "W")
        else:
            put(cur)
        i += step
    if key.endswith("S"):
        key = key[:-1]
    if len(key) >= 2 and key.endswith("AY"):
        key = key[:-2] + "Y"
    if key.endswith("A"):
        key = key[:-1]
    return key


# --- Match Rating ----------------------------------------------------------

def match_rating_codex(text):
    w = letters(text)
    if not w:
        return ""
    kept = w[0] + "".join(c for c in w[1:] if c not in VOWELS_AEIOU)
    out = ""
    for c in kept:
        if not out or out[-1] != c:
            out += c
    return out[:3] + out[-3:] if len(out) >= 7 else out


def _strip(a, b):
    m = min(len(a), len(b))
    keep = [j for j in range(m) if a[j] != b[j]]
    return "".join(a[j] for j in keep) + a[m:], "".join(b[j] for j in keep) + b[m:]


def match_rating_compare(text1, text2):
    a, b = match_rating_codex(text1), match_rating_codex(text2)
    if not a or not b or abs(len(a) - len(b)) > 3:
        return False
    total = len(a) + len(b)
    threshold = 5 if total <= 4 else 4 if total <= 7 else 3 if total <= 11 else 2
    a, b = _strip(a, b)
    a, b = _strip(a[::-1], b[::-1])
    return 6 - max(len(a), len(b)) >= threshold


# --- Caverphone 2 ----------------------------------------------------------

def replace_all(text, pattern, replacement):
    if not pattern or not text:
        return text
    p = 0
    while True:
        q = text.find(pattern, p)
        if q < 0:
            return text
        text = text[:q] + replacement + text[q + len(pattern):]
        p = q + len(replacement)


def caverphone(text):
    s = letters(text).lower()
    if not s:
        return "1" * 10
    for start, new, need_long in (("cough", "cou2f", True), ("rough", "rou2f", True), ("tough", "tou2f", False),
                                  ("enough", "enou2f", False), ("trough", "trou2f", False)):
        if (not need_long or len(s) > 4) and s.startswith(start):
            s = new + s[len(start):]
            break
    if len(s) > 1:
        if s.startswith("gn"):
            s = "2n" + s[2:]
        if len(s) > 1 and s.endswith("mb"):
            s = s[:-2] + "m2"
    for pat, rep in (("cq", "2q"), ("ci", "si"), ("ce", "se"), ("cy", "sy"), ("tch", "2ch"), ("c", "k"),
                     ("q", "k"), ("x", "k"), ("v", "f"), ("dg", "2g"), ("tio", "sio"), ("tia", "sia"),
                     ("d", "t"), ("ph", "fh"), ("b", "p"), ("sh", "s2"), ("z", "s")):
        s = replace_all(s, pat, rep)
    if s[0] in "aeiou":
        s = "A" + s[1:]
    s = "".join("3" if c in "aeiou" else c for c in s)
    s = replace_all(s, "3gh3", "3kh3")
    s = replace_all(s, "gh", "22")
    s = replace_all(s, "g", "k")
    for c in "stpkfmn":
        while c + c in s:
            s = s.replace(c + c, c)
    s = replace_all(s, "w3", "W3")
    s = replace_all(s, "wh3", "Wh3")
    if s.endswith("w"):
        s = s[:-1] + "3"
    s = replace_all(s, "w", "2")
    if s.startswith("h"):
        s = "A" + s[1:]
    s = replace_all(s, "h", "2")
    s = replace_all(s, "r3", "R3")
    if s.endswith("r"):
        s = s[:-1] + "3"
    s = replace_all(s, "r", "2")
    s = replace_all(s, "3l3", "3L3")
    if s.endswith("l"):
        s = s[:-1] + "3"
    s = replace_all(s, "l", "2")
    s = replace_all(s, "j", "y")
    if len(s) > 1 and s.startswith("y3"):
        s = "Y3" + s[2:]
    if s.startswith("y"):
        s = "A" + s[1:]
    s = replace_all(s, "y", "3")
    s = s.replace("2", "")
    if s.endswith("3"):
        s = s[:-1] + "A"
    s = s.replace("3", "")
    return (s + "1" * 10)[:10].upper()
