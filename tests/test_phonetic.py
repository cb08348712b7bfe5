"""Phonetic encoders and their comparisons."""
import random

import pytest

from reference import phonetic as ref

ENCODERS = ["soundex", "metaphone", "double_metaphone", "nysiis", "match_rating_codex", "caverphone"]
COMPARISONS = ["soundex_equal", "metaphone_equal", "nysiis_equal", "match_rating_compare"]
TYPE_MESSAGE = "phonetic encoder requires a str or bytes-like input"


# --- worked examples, one table per encoder ---------------------------------

@pytest.mark.parametrize("text, code", [
    ("Robert", "R163"), ("Rupert", "R163"), ("Ashcraft", "A261"), ("Tymczak", "T522"),
    ("Pfister", "P236"), ("A", "A000"), ("x", "X000"), ("123", ""), ("9-robert", "R163"),
    ("Supercalifragilisticexpialidocious", "S162"),
])
def test_soundex(avx2, text, code):
    assert avx2.soundex(text) == code


@pytest.mark.parametrize("text, standard, family_one", [
    ("Thompson", "0MPSN", "0MPSN"), ("Knight", "NT", "NT"), ("Wright", "RT", "RT"),
    ("White", "WT", "WT"), ("Xavier", "SFR", "SFR"), ("Aegis", "EJS", "EJS"),
    ("Phoenix", "FNKS", "FNKS"), ("Dodge", "TJ", "TJ"), ("Schmidt", "SKMTT", "SXMTT"),
    ("Laugh", "L", "LKH"), ("Bough", "B", "BKH"), ("Ghost", "KHST", "KHST"),
    ("Sign", "S", "S"), ("Signed", "SNT", "SNT"), ("Nation", "NXN", "NXN"), ("Thumb", "0M", "0M"),
    ("Mccall", "MKKL", "MKKL"), ("Aaron", "ARN", "ARN"), ("X", "KS", "KS"), ("W", "", ""),
    ("E", "E", "E"), ("Wh", "W", "W"), ("1-2", "", ""),
])
def test_metaphone(avx2, text, standard, family_one):
    assert avx2.metaphone(text) == standard
    assert avx2.metaphone(text, variant=1) == family_one


@pytest.mark.parametrize("variant", [2, -1, 2**31 - 1, -(2**31)])
def test_metaphone_variants_other_than_one_are_standard(avx2, variant):
    for word in ["Schmidt", "Laugh", "Bough", "Thompson"]:
        assert avx2.metaphone(word, variant=variant) == avx2.metaphone(word, variant=0)


@pytest.mark.parametrize("text, codes", [
    ("Smith", ("SM0", "XMT")), ("Schmidt", ("XMT", "SMT")), ("Thompson", ("TMPSN", "")),
    ("Jose", ("JS", "HS")), ("Michael", ("MKL", "MXL")), ("Xavier", ("SF", "SFR")), ("Zhao", ("J", "")),
    ("Breaux", ("PR", "")), ("Wright", ("RT", "")), ("Gnome", ("NM", "")), ("Edgar", ("ATKR", "")),
    ("Edge", ("AJ", "")), ("Dumb", ("TM", "")), ("Thumb", ("0M", "TM")), ("Dumber", ("TMR", "")),
    ("Cabrillo", ("KPRL", "KPR")), ("Gallegos", ("KLKS", "KKS")), ("Rogier", ("RJ", "RJR")),
    ("Caesar", ("SSR", "")), ("Chianti", ("KNT", "")), ("Chorus", ("KRS", "")), ("Czerny", ("SRN", "XRN")),
    ("Focaccia", ("FKX", "")), ("Bacchus", ("PKS", "")), ("Accident", ("AKSTNT", "")), ("McHugh", ("MK", "")),
    ("Laugh", ("LF", "")), ("Tough", ("TF", "")), ("Ghislane", ("JLN", "")), ("Hugh", ("H", "")),
    ("Tagliaro", ("TKLR", "TLR")), ("Jean", ("JN", "AN")), ("Raj", ("RJ", "R ")),
    ("Jankelowicz", ("JNKLTS", "ANKLFX")), ("Sugar", ("XKR", "SKR")), ("Island", ("ALNT", "")),
    ("Schenker", ("XNKR", "SKNKR")), ("Arnow", ("ARN", "ARNF")), ("Filipowicz", ("FLPTS", "FLPFX")),
    ("Womo", ("AM", "FM")), ("", ("", "")), ("42!", ("", "")),
])
def test_double_metaphone(avx2, text, codes):
    assert avx2.double_metaphone(text) == codes


@pytest.mark.parametrize("text, kwargs, codes", [
    ("Thompson", {"max_length": 4}, ("TMPS", "")),
    # Both codes cut to ANKL, so the alternate comes back empty.
    ("Yankelovich", {"max_length": 4}, ("ANKL", "")),
    # The loop runs on while only one code is short.
    ("Jankelowicz", {"max_length": 4}, ("JNKL", "ANKL")),
    ("Xavier", {"max_length": 0}, ("", "")),
    ("Smith", {"max_length": 1}, ("S", "X")),
    ("Smith", {"max_length": 2**64 - 1}, ("SM0", "XMT")),
    ("Hugh", {"variant": 1}, ("HH", "")),
    ("Hugh", {"variant": 2}, ("H", "")),
    # A GH after a vowel at position 1 or 2 repeats each code's last character.
    ("Bagh", {"variant": 1}, ("PP", "")),
    ("Bagh", {"variant": 0}, ("P", "")),
    ("Laugh", {"variant": 1}, ("LF", "")),
])
def test_double_metaphone_options(avx2, text, kwargs, codes):
    assert avx2.double_metaphone(text, **kwargs) == codes


@pytest.mark.parametrize("text, code", [
    ("Johnson", "JANSAN"), ("Knight", "NAGT"), ("Mackenzie", "MCANSY"), ("Schmidt", "SNAD"),
    ("Phelps", "FALP"), ("Pfeiffer", "FAFAR"), ("Kneller", "NALAR"), ("Evans", "EVAN"), ("Kelly", "CALY"),
    ("Christensen", "CRASTANSAN"), ("Macdonald", "MCDANALD"), ("Schoenberger", "SANBARGAR"),
    ("Brown", "BRAON"), ("Lowe", "LAO"), ("Heath", "HAT"), ("Oshea", "OS"), ("Hayes", "HAY"),
    ("Gray", "GRY"), ("Louis", "L"), ("K", "C"), ("Mac", "MC"), ("--", ""),
])
def test_nysiis(avx2, text, code):
    assert avx2.nysiis(text) == code


@pytest.mark.parametrize("text, codex", [
    ("Byrne", "BYRN"), ("Smith", "SMTH"), ("Catherine", "CTHRN"), ("Kathryn", "KTHRYN"),
    ("Christopher", "CHRPHR"), ("Aaron", "ARN"), ("Bobby", "BY"), ("Jones", "JNS"),
    ("Abcdefghijklmnop", "ABCMNP"), ("", ""),
])
def test_match_rating_codex(avx2, text, codex):
    assert avx2.match_rating_codex(text) == codex


@pytest.mark.parametrize("a, b, similar", [
    ("Byrne", "Boern", True), ("Catherine", "Kathryn", True), ("Jones", "Johnson", False),
    ("Smith", "Smith", True), ("Abcdefghijklmnop", "Abcdefghijklmnop", True),
    ("123", "123", False), ("", "Smith", False), ("Smith", "", False),
    # BCDF against B: threshold 4, three letters remain
    ("B", "Bcdfgh", False), ("Bcdf", "B", False), ("Bc", "B", True), ("Bcd", "B", False), ("Bcdfg", "B", False),
])
def test_match_rating_compare(avx2, a, b, similar):
    assert avx2.match_rating_compare(a, b) is similar
    assert avx2.match_rating_compare(b, a) is similar


@pytest.mark.parametrize("text, code", [
    ("Thompson", "TMPSN11111"), ("Stevenson", "STFNSN1111"), ("Peter", "PTA1111111"), ("Tough", "TF11111111"),
    ("Gnome", "NMA1111111"), ("Henrichsen", "ANRKSN1111"), ("Wilson", "WSN1111111"), ("Lee", "A111111111"),
    ("Hilary", "ALA1111111"), ("Carlile", "KLA1111111"), ("Lorraine", "RNA1111111"), ("Dyer", "TA11111111"),
    ("Yoshida", "YSTA111111"), ("Jensen", "YNSN111111"), ("Lammb", "M111111111"), ("", "1111111111"),
    ("!?", "1111111111"), ("Maximilianstrassenberg", "MKMLNSTRSN"),
])
def test_caverphone(avx2, text, code):
    assert avx2.caverphone(text) == code


# --- comparisons -------------------------------------------------------------

@pytest.mark.parametrize("fn, a, b, kwargs, equal", [
    ("soundex_equal", "Robert", "Rupert", {}, True),
    ("soundex_equal", "Robert", "Rubin", {}, False),
    ("soundex_equal", "123", "123", {}, False),
    ("soundex_equal", "", "", {}, False),
    ("metaphone_equal", "Schmidt", "Skmidt", {}, True),
    ("metaphone_equal", "Schmidt", "Skmidt", {"variant": 1}, False),
    ("metaphone_equal", "Knight", "Night", {"variant": 1}, True),
    ("metaphone_equal", "W", "Y", {}, False),
    ("nysiis_equal", "Knight", "Nite", {}, False),
    ("nysiis_equal", "Macdonald", "Mcdonald", {}, True),
    ("nysiis_equal", "...", "...", {}, False),
])
def test_equal(avx2, fn, a, b, kwargs, equal):
    assert getattr(avx2, fn)(a, b, **kwargs) is equal


@pytest.mark.parametrize("fn", ["soundex_equal", "metaphone_equal", "nysiis_equal"])
def test_equal_compares_whole_codes(avx2, fn):
    # Codes that share a prefix but differ in length are not equal.
    encode = getattr(avx2, fn.removesuffix("_equal"))
    words = ["Christensen", "Christ", "Chris", "Robert", "Rob", "Ann", "Anne", "Anna"]
    for a in words:
        for b in words:
            expected = encode(a) != "" and encode(a) == encode(b)
            assert getattr(avx2, fn)(a, b) is expected


# --- differential against the plain reference --------------------------------

# Words that, between them, reach every row of every Double Metaphone rule table.
DOUBLE_METAPHONE_WORDS = """
Smith Schmidt Thompson Jose Michael Xavier Zhao Breaux Wright Gnome Edgar Edge Dumb Thumb Dumber Cabrillo
Gallegos Rogier Caesar Chianti Chorus Czerny Focaccia Bacchus Accident McHugh Laugh Tough Ghislane Hugh
Tagliaro Jean Raj Jankelowicz Sugar Island Schenker Arnow Filipowicz Womo Yankelovich Bacher Character
Orchestra Charles Archie Mackey Cicero Ciotti Mccain Succeed Accent Wicz Schneider Ghost Agnes Signey Kagney
Gerald Danger Tiger Getty Biaggi Rogers Bight Egg Cajon Hajj Svejk Benjamin Holmsheim Asia Kasia Zsa
Schooner Schiff Scene Scott Bois Schwarz Nation Tiara Butcher Thomas Matthew Whitney Kowalski Horowitz
Bubba Effie Jack Mummy Phil Hippo Quaqqa Barr Vivva Dixxon Zola Buzz Kaza Psalm Dgang Edd Mcchee Orchid
Zwicz Kochie Sciuto Schermerhorn Schuyler Chae Achtung Mcclellan Hargh Bragh Aggie Tagliani Villa Hall
Dewskin Schwab Kalowski Enwright Bacci Signor Ahmed Basjo Shoe Hughes Haha Aghast Gyro Penny Rosier Meier
Beaux Knox Ydit Ah Schlesinger Tichner Caesarean Hochmeier Schoenberg Cha Scheel Laughter Ugh Lough Wagner
Danielle Tortilla Llama Ewski Cafe Mac Aloisadd Tiara Bethany Hippo Shoe Mcchee Zsa
""".split()


def test_double_metaphone_words_reach_every_rule_row():
    fired = set()
    for word in DOUBLE_METAPHONE_WORDS:
        for variant in (0, 1):
            ref.double_metaphone(word, 64, variant, fired)
    rows = {(letter, row) for letter, count in ref.DOUBLE_METAPHONE_ROWS.items() for row in range(1, count + 1)}
    assert rows - fired == set()


@pytest.mark.parametrize("variant", [0, 1])
@pytest.mark.parametrize("max_length", [64, 4, 3, 1])
def test_double_metaphone_every_rule_row_matches_reference(avx2, variant, max_length):
    for word in DOUBLE_METAPHONE_WORDS:
        got = avx2.double_metaphone(word, max_length=max_length, variant=variant)
        assert got == ref.double_metaphone(word, max_length, variant), word


def random_words(seed, count, max_len=10):
    # Vowels and the letters with the most context rules are drawn more often.
    rng = random.Random(seed)
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ" + "AEIOUY" * 3 + "CGHJSTW" * 2
    return ["".join(rng.choice(alphabet) for _ in range(rng.randint(0, max_len))) for _ in range(count)]


@pytest.mark.parametrize("name", ["soundex", "nysiis", "match_rating_codex", "caverphone"])
def test_single_code_encoders_match_reference(avx2, name):
    encode, expected = getattr(avx2, name), getattr(ref, name)
    for word in random_words(name, 20000):
        assert encode(word) == expected(word), word


@pytest.mark.parametrize("variant", [0, 1])
def test_metaphone_and_double_metaphone_match_reference(avx2, variant):
    for word in random_words(variant, 20000):
        assert avx2.metaphone(word, variant=variant) == ref.metaphone(word, variant), word
        assert avx2.double_metaphone(word, variant=variant) == ref.double_metaphone(word, 64, variant), word
        assert avx2.double_metaphone(word, max_length=4, variant=variant) == ref.double_metaphone(
            word, 4, variant), word


def test_match_rating_compare_matches_reference(avx2):
    # Short words over few letters, so that similar pairs are common.
    rng = random.Random(7)
    for _ in range(20000):
        a, b = ("".join(rng.choice("ABRNSTEO") for _ in range(rng.randint(0, 12))) for _ in range(2))
        assert avx2.match_rating_compare(a, b) is ref.match_rating_compare(a, b), (a, b)


def test_long_input(avx2):
    word = "Christensen" * 5000
    assert avx2.soundex(word) == "C623"
    assert len(avx2.metaphone(word)) > 20000
    primary, alternate = avx2.double_metaphone(word, max_length=2**64 - 1)
    assert (primary, alternate) == ref.double_metaphone(word, 2**64 - 1)
    assert avx2.nysiis(word) == ref.nysiis(word)
    assert len(avx2.match_rating_codex(word)) == 6
    assert avx2.caverphone(word) == ref.caverphone(word)


# --- input kinds ---------------------------------------------------------------

def all_codes(avx2, text):
    return [getattr(avx2, name)(text) for name in ENCODERS]


class StrSub(str):
    pass


class BytesSub(bytes):
    pass


@pytest.mark.parametrize("text", [
    "Robert", b"Robert", "R-o-b-e-r-t", b"  ROBERT!!", "robert", "Rob\U0001F600ert", "R\u00e9obert",
    "Ro\u0100bert", b"Ro\xe9\xffbert", StrSub("Robert"), BytesSub(b"Robert"), StrSub("Rob\u20acert"),
])
def test_only_ascii_letters_count(avx2, text):
    assert all_codes(avx2, text) == all_codes(avx2, "ROBERT")


@pytest.mark.parametrize("text", ["Stra\u00dfe", "Stra\u00dfe\u20ac", "Stra\u00dfe\U0001F600", b"Stra\xdfe"])
def test_non_ascii_letters_contribute_nothing(avx2, text):
    assert all_codes(avx2, text) == all_codes(avx2, "Strae")


@pytest.mark.parametrize("text", ["", b"", "1234 -_", "\u00e9\u00e8", "\u4e2d\u6587", "\U0001F600", b"\x80\xff\x00"])
def test_inputs_without_ascii_letters(avx2, text):
    assert all_codes(avx2, text) == ["", "", ("", ""), "", "", "1111111111"]
    for name in COMPARISONS:
        assert getattr(avx2, name)(text, text) is False


@pytest.mark.parametrize("name", ENCODERS + COMPARISONS)
@pytest.mark.parametrize("bad", [bytearray(b"Robert"), memoryview(b"Robert"), None, 7, 1.5, ["Robert"]],
                         ids=["bytearray", "memoryview", "None", "int", "float", "list"])
def test_wrong_text_type(avx2, name, bad):
    fn = getattr(avx2, name)
    args = [(bad,)] if name in ENCODERS else [(bad, "Robert"), ("Robert", bad), ("", bad)]
    for call in args:
        with pytest.raises(TypeError) as info:
            fn(*call)
        assert str(info.value) == TYPE_MESSAGE


@pytest.mark.parametrize("call", [
    lambda m: m.metaphone("Robert", variant=1.0),
    lambda m: m.metaphone("Robert", variant=[1]),
    lambda m: m.metaphone("Robert", variant=2**31),
    lambda m: m.metaphone("Robert", 1),
    lambda m: m.metaphone_equal("Robert", "Rupert", variant=None),
    lambda m: m.double_metaphone("Robert", max_length=-1),
    lambda m: m.double_metaphone("Robert", max_length=4.0),
    lambda m: m.double_metaphone("Robert", max_length=2**64),
    lambda m: m.double_metaphone("Robert", variant=-(2**31) - 1),
    lambda m: m.soundex("Robert", "Rupert"),
    lambda m: m.soundex_equal("Robert"),
])
def test_option_types_are_checked_by_the_binding(avx2, call):
    with pytest.raises(TypeError, match="incompatible function arguments"):
        call(avx2)


def test_options_accept_int_like_numbers(avx2):
    np = pytest.importorskip("numpy")
    assert avx2.double_metaphone("Thompson", max_length=np.uint8(4)) == ("TMPS", "")
    assert avx2.double_metaphone("Hugh", max_length=True, variant=np.int32(1)) == ("H", "")
    assert avx2.metaphone("Laugh", variant=np.int64(1)) == "LKH"
