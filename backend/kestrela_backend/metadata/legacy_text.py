"""Which single-byte set a legacy text was written in, weighed as a detector weighs it: the text is
read in each set it may be in (CP1251 for Russian, Ukrainian and Belarusian; CP1252 for the Western
European languages) and each reading is charged for how unlikely its words and signs are.

A word costs what its letter pairs cost in the language of its set that reads it best
(letter_pairs.json, counted over Debian's hunspell dictionaries by scripts/letter-pairs), its start
and end counting as letters of their own, so that a one-letter word is judged too. A word that
mixes scripts is implausible in the set that makes it so: a Latin letter inside a Cyrillic word costs
a keyboard slip where it looks like a Cyrillic one ("Москвe") and a foreign letter where it does not.
A sign costs by how often captions use it ("№" and "€" freely, "¹" or a spacing accent hardly ever),
a byte the set leaves undefined most of all. Words of ASCII letters read alike in every set and cost
nothing.

A text in another set (KOI8-R, CP1250) reads implausibly in both, and is taken as neither.
`Evidence` holds what each reading costs; iptc_text decides from a text's own and, where that tells
too little, from the other texts of its IPTC block."""

import functools
import json
import os

# The sets a text may be in: exiftool reads them, and this backend writes their texts again.
SETS = ("cp1251", "cp1252")
# How much likelier a set's reading must be than any other's to be taken: e⁶, about 400 to 1.
DECISIVE = 60
# A letter pair with a letter the language does not have: beyond any pair of its own letters.
FOREIGN = 250
# A Latin letter typed for the Cyrillic one it looks like (a keyboard slip, or a look-alike pasted in).
SLIP = 60
LOOK_ALIKES = dict(zip("aceopxyABCEHKMOPTX", "асеорхуАВСЕНКМОРТХ"))
# A lower-case letter followed by a capital inside a word: typed words are capitalised at their start
# or all through, while a set that swaps cases (KOI8-R read as CP1251) gives words of both.
CASE_SWITCH = 120
# What a sign outside ASCII costs: those captions use, those they hardly ever use, and the spacing
# accents and undefined bytes, which no writer puts in a text on purpose.
COMMON_SIGNS = set("€№£¿¡§°©®™«»–—…“”‘’„•·±‰¢¥\u00a0")
RARE_SIGN, STRAY_SIGN = 60, 120
WORD_SIGNS = set("’‘·")
# What a letter pair or sign of a text costs on average at most: the words of the tables' languages
# cost 20 to 45 a pair, and no more than 60 with slips or capitals; a reading in the wrong set costs
# 60 to 150.
PLAUSIBLE = 60


def single_byte_table(codec):
    """How exiftool reads the set: its bytes by the code page, an undefined one as the same code point."""
    table = {}
    for code in range(0x80, 0x100):
        try:
            table[code] = bytes([code]).decode(codec)
        except UnicodeDecodeError:
            table[code] = chr(code)
    return table


TABLES = {codec: single_byte_table(codec) for codec in SETS}


def read_in(raw, codec):
    """The bytes read in a single-byte set as exiftool reads them."""
    return raw.decode("latin-1").translate(TABLES[codec])


class Language:
    """One language's letter pairs (see letter_pairs.json)."""

    def __init__(self, table):
        self.codec = table["set"]
        self.pairs = table["pairs"]
        self.unseen = table["unseen"]
        self.words = table["words"]

    def pair(self, first, second):
        following = self.pairs.get(first)
        if following is None or second not in self.pairs:
            return FOREIGN
        return following.get(second, self.unseen[first])

    def word(self, word):
        """What the word costs in this language; look-alike Latin letters in a Cyrillic one as slips."""
        cost = CASE_SWITCH * sum(1 for first, second in zip(word, word[1:]) if first.islower() and second.isupper())
        letters = []
        for letter in word:
            if letter not in self.pairs and self.codec == "cp1251" and letter in LOOK_ALIKES:
                letter = LOOK_ALIKES[letter]
                cost += SLIP
            letters.append(letter.lower())
        chain = [" ", *letters, " "]
        cost += sum(self.pair(first, second) for first, second in zip(chain, chain[1:]))
        return min(cost, self.words.get("".join(letters), cost))


@functools.lru_cache(maxsize=1)
def languages():
    """{set: [Language, …]}, read once, when the first legacy text is weighed."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "letter_pairs.json"), encoding="utf-8") as handle:
        tables = json.load(handle)["languages"]
    found = {}
    for table in tables.values():
        language = Language(table)
        found.setdefault(language.codec, []).append(language)
    return found


@functools.lru_cache(maxsize=1 << 16)
def _word_cost(word, codec):
    """What the word costs in the language of the set that reads it best; a block of many texts
    repeats its words."""
    return min(language.word(word) for language in languages()[codec])


def _sign(character, within_word):
    """What a sign beyond ASCII costs; between two letters, any but an apostrophe is one no writer
    puts there."""
    if within_word and character not in WORD_SIGNS:
        return STRAY_SIGN
    if character in COMMON_SIGNS:
        return 0
    stray = "\x80" <= character <= "\x9f" or character in "¨¯´¸ˆ˜" or "\u2500" <= character <= "\u259f"
    return STRAY_SIGN if stray else RARE_SIGN


def _cost(text, codec):
    """(cost, pairs and signs charged) of a text read in a set."""
    total = charged = 0
    word = []
    text += " "
    for index, character in enumerate(text):
        if character.isalpha():
            word.append(character)
            continue
        if word and not all(letter.isascii() for letter in word):
            total += _word_cost("".join(word), codec)
            charged += len(word) + 1
        if not character.isascii():
            total += _sign(character, bool(word) and text[index + 1].isalpha())
            charged += 1
        word = []
    return total, charged


def plausible(raw, codec):
    """Whether the bytes read in the set read as a text does: its letter pairs and signs cost, on
    average, what words cost (a text in a set neither table knows reads plausibly in none)."""
    total, charged = _cost(read_in(raw, codec), codec)
    return total <= PLAUSIBLE * charged


class Evidence:
    """What reading one or more texts costs in each set; the sum of two is the evidence of both."""

    def __init__(self, costs):
        self.costs = costs

    @classmethod
    def of(cls, raw):
        return cls({codec: _cost(read_in(raw, codec), codec)[0] for codec in SETS})

    def __add__(self, other):
        return Evidence({codec: cost + other.costs[codec] for codec, cost in self.costs.items()})

    def likeliest(self):
        """The set whose reading costs least."""
        return min(SETS, key=self.costs.get)

    def decided(self):
        """The set whose reading is likelier than any other's by `DECISIVE`, or None."""
        best = self.likeliest()
        return None if any(cost - self.costs[best] < DECISIVE for codec, cost in self.costs.items() if codec != best) else best
