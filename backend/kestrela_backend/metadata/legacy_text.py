"""Which single-byte set a legacy text was written in, weighed as a detector weighs it: the text is
read in each set old programs wrote (`SETS`: the Cyrillic sets of Windows, Unix, DOS, ISO and the Mac,
the Central European ones of Windows and ISO, and Windows' Western one) and each reading is charged for
how unlikely its words and signs are.

A word costs what its letter pairs cost in the language of its set that reads it best
(letter_pairs.json, counted over Debian's hunspell dictionaries and message catalogs by
scripts/letter-pairs), its start
and end counting as letters of their own, so that a one-letter word is judged too; a word of a few
capitals, which may be an abbreviation, at most what its letters cost as initials. A word that mixes
scripts is implausible in every set that makes it so ("Зa" for "Ça"): no writer types one, and no table
of short words excuses it. A sign costs by how often captions use it ("№" and "€" freely, "¹" or a
spacing accent hardly ever), a byte the set leaves undefined most of all, and a sign stuck to a word
where none stands ("£ukowowi", "wylewn±", an opening quote never closed) or a word of signs alone
("’€‘‘") as much. Words of ASCII
letters read alike in every set: they cost the same in every reading (what they cost in the language
that reads them best), so that a reading that turns a letter into a sign saves nothing by it.

A cost says how likely a reading is, not whether it is a text at all: a language the tables do not
count reads as some counted language's nonsense, likelier than its own reading. So each reading also
has a strength, how positively its words are words of a language written in its set (the set's
lexicon, a language's runs of three letters, letter_tables.bin), and is taken only where it is the
strongest and likelier than its rivals by a margin that depends on theirs (`Evidence.decided`).

Sets that read a text alike do not compete (KOI8-R and KOI8-U over Russian, CP1250 and CP1252 over
"Zürich"): a set is told only against the readings that differ from its own. `Evidence` holds what
each reading costs and how strongly it is held; iptc_text decides from a text's own and, where that
tells too little, from the other texts of its IPTC block."""

import functools
import json
import mmap
import os
import re
import unicodedata
import zlib

# The sets a text may be in, first those most texts are in (which a tie goes to), each with the set
# whose letters its languages' tables were counted in (CP1251 holds every letter of the Cyrillic
# languages, CP1250 every one of the Central European ones).
SETS = {
    "cp1251": "cp1251", "cp1252": "cp1252", "cp1250": "cp1250", "koi8_r": "cp1251", "koi8_u": "cp1251",
    "cp866": "cp1251", "iso8859_5": "cp1251", "mac_cyrillic": "cp1251", "iso8859_2": "cp1250",
}
# Bytes that are valid UTF-8 are a text in UTF-8, which programs write today without naming it, or a
# single-byte set's text that happens to be UTF-8 ("ЧП" in ISO-8859-5 reads "ǿ", "сад" in CP866 "ᠤ"):
# their UTF-8 reading is one more candidate, weighed as the others.
UTF8 = "utf-8"
CANDIDATES = (*SETS, UTF8)
# How much rarer a set is among the texts photo programs wrote than Windows' own (tenths of a natural
# logarithm): Unix, DOS, ISO and Mac sets are seldom met in photos' IPTC.
RARITY = {"cp1251": 0, "cp1252": 0, "cp1250": 10, "koi8_r": 20, "koi8_u": 25, "cp866": 30, "iso8859_5": 30,
          "mac_cyrillic": 25, "iso8859_2": 20, UTF8: 0}
# What a word of a UTF-8 reading costs a byte (and one more for its end) where it has a letter no table
# holds (Greek, Chinese, Turkish "ğ"): what a plausible text's letter pairs cost at most, so that such a
# reading beats the nonsense single-byte readings make of its bytes but not a reading whose words read
# as words (those of a single-byte text that happens to be UTF-8 are, byte for byte, as many pairs).
UNWEIGHED = 50
# What a letter of a UTF-8 reading costs beyond its base letter where no table holds it but one holds
# its base ("İ" in "İstanbul"): three of its bytes' price, more than its two bytes would cost as letters
# no table holds, since Central European capitals may be valid UTF-8 with such a letter ("HEJĆŻE" in
# CP1250 reads "HEJƯE").
FOLDED = 3 * UNWEIGHED
# What a reading costs that is none: bytes that are no UTF-8 read so.
NO_READING = 10 ** 9
# The sets whose languages are written in Latin letters, ASCII's among them.
LATIN = ("cp1252", "cp1250")
# How much likelier a set's reading must be than any other reading to be taken: e⁸, about 3 000 to 1.
# Measured over texts the tables were not counted from (bench/legacy_text_corpus.py, and a sample three
# times its size): no misreading is taken below e⁷, and about one right reading in 25 is left.
DECISIVE = 80
# How positively a reading is text of a set's languages: every word beyond ASCII in the set's lexicon;
# or three to five capitals of a language's letters the lexicon does not hold, which may be an
# abbreviation; or only each one's runs of three in a language's words (names, rare forms, and many
# misreadings).
WORD, ABBREVIATED, LETTERS = 3, 2, 1
LEVELS = {WORD: 3, ABBREVIATED: 2, LETTERS: 1, 0: 0}
# How much likelier the taken reading must be than a reading no language holds; how much likelier a
# reading less strongly held may be than one whose words are in the lexicon; how much likelier one held
# by its runs of three alone must be than a weaker one (a misreading's letters often have such runs).
UNHELD_MARGIN = 30
LEXICON_LEAD = 30
LETTERS_MARGIN = 70
# A reading a language holds that costs no more than this beyond the likeliest is still in doubt: a
# search finds the text by it too.
DOUBT = 2 * DECISIVE
# Words beyond ASCII of two letters or fewer say little whatever they read as ("ЧП" in CP1251 is "во"
# in KOI8-R): each letter fewer than three asks this much more.
SHORT_TEXT = 40
# A letter pair with a letter the language does not have: beyond any pair of its own letters.
FOREIGN = 250
# A word mixing scripts: beyond what any plausible text costs, whatever its length. Such a reading is
# never taken; where no reading is, the one shown is the likeliest with each Latin letter that looks
# like a Cyrillic one taken for it (a keyboard slip, "Москвe"), at this cost.
MIXED = 100_000
SLIP = 60
LOOK_ALIKES = dict(zip("aceopxyABCEHKMOPTX", "асеорхуАВСЕНКМОРТХ"))
# Words of one script after those of another: captions name a brand or a place in Latin letters among
# Cyrillic words, but seldom a lone letter of another script among Latin words ("Il Colosseo и chiuso").
SCRIPT_SWITCH = 30
# A word of one or two letters in the script fewer of the text's words are in (`_lone_words`).
LONE_LETTERS = 60
# A word of four letters or more in capitals (shorter ones are often abbreviations: "ЧП", "США"):
# keywords and captions are typed in small letters far more often, and a set that
# swaps cases (CP1251 read as KOI8-R) turns them into capitals.
CAPITALS = 40
# A word of two to five capitals may be an abbreviation ("КГБ", "РСФСР"): its letters are initials, which
# letter pairs do not judge, so it costs at most what its letters cost at a word's start and this (and
# CAPITALS from four letters). Else the nonsense a set that swaps cases reads in small letters ("лзв",
# "тужут") looks likelier than the abbreviation read right. Of 54 abbreviations written in the six
# Cyrillic sets eleven were taken misread without it, none from 20 to 60, "РСФСР" from 70.
ABBREVIATION, ABBREVIATION_LETTERS = 50, 5
# A lower-case letter followed by a capital inside a word: typed words are capitalised at their start
# or all through, while a set that swaps cases (KOI8-R read as CP1251) gives words of both.
CASE_SWITCH = 120
# What a sign outside ASCII costs: those captions use (about what a letter pair costs), those they
# hardly ever use, and the spacing accents, box drawings, undefined bytes and signs stuck to a word
# where none stands, which no writer puts in a text on purpose.
COMMON_SIGNS = set("€№£¿¡§°©®™«»–—…“”‘’„•·±‰¢¥\u00a0")
COMMON_SIGN, RARE_SIGN, STRAY_SIGN = 30, 60, 200
# Signs that stand inside a word (apostrophes), after one and before one; a quote only with its pair.
WORD_SIGNS = set("’‘·–—")
AFTER_WORD = {"…": "", "’": "", "»": "«", "”": "“„", "“": "„"}
BEFORE_WORD = {"¿": "", "¡": "", "«": "»", "„": "“”", "“": "”", "‘": "’"}
# Signs that may stand beside another sign: quotes and an ellipsis ("«Ну…»").
QUOTING = set(AFTER_WORD) | set(BEFORE_WORD)
# What a letter pair or sign costs on average at most, in the whole text and in each of its words: the
# words of the tables' languages cost 16 to 33 a pair (nineteen in twenty of them), names of other
# languages up to 49, "ça" 52; a reading in the wrong set, or in a set not weighed here (Greek read
# as Cyrillic), costs 55 to 150 in some word.
PLAUSIBLE = 55


def single_byte_table(codec):
    """The set's bytes beyond ASCII by the code page, an undefined one as the same code point (as
    exiftool reads it)."""
    table = {}
    for code in range(0x80, 0x100):
        try:
            table[code] = bytes([code]).decode(codec)
        except UnicodeDecodeError:
            table[code] = chr(code)
    return table


TABLES = {codec: single_byte_table(codec) for codec in SETS}


def read_in(raw, codec):
    """The bytes read in a single-byte set."""
    return raw.decode("latin-1").translate(TABLES[codec])


def utf8_reading(raw, limit=None):
    """The bytes read as UTF-8, or None where they are no UTF-8. A text a program cut at its field's byte
    limit (limit; None for a field that has none) in the middle of a character after whole characters
    beyond ASCII reads without that character ("Café" in CP1252 ends as a cut character would, but
    after ASCII alone; KOI8-R "пёс" too, but is no cut text). Bytes that read as a character for
    private use or a noncharacter are no UTF-8 text either."""
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as error:
        if limit is not None and len(raw) == limit and error.reason == "unexpected end of data" \
                and error.end == len(raw) and not raw[:error.start].isascii():
            text = raw[:error.start].decode("utf-8")
        else:
            return None
    # A character for private use or none at all is no text's (CP866's "юли" is U+EAE8).
    return None if _NO_CHARACTER.search(text) else text


_NO_CHARACTER = re.compile("[\ue000-\uf8ff\U000f0000-\U0010ffff\ufdd0-\ufdef\ufffe\uffff]")


def reading(raw, codec, limit=None):
    """The bytes read in a candidate set (`CANDIDATES`), or None where they are no UTF-8 (limit: as
    `utf8_reading`)."""
    return utf8_reading(raw, limit) if codec == UTF8 else read_in(raw, codec)


def written_in(text, codec):
    """The bytes of a text in a single-byte set, or None where the set does not hold it (or would
    read it back otherwise)."""
    try:
        raw = text.encode(codec)
    except UnicodeEncodeError:
        return None
    return raw if read_in(raw, codec) == text else None


def script(letter):
    """The script of a letter, by the blocks the sets' letters come from."""
    code = ord(letter)
    if code < 0x250 or 0x1E00 <= code < 0x1F00:
        return "latin"
    if 0x400 <= code < 0x530:
        return "cyrillic"
    return "other"


class Language:
    """One language's letter pairs, runs of three and short words (see letter_pairs.json)."""

    def __init__(self, table, tables):
        # tables: the mapped bytes of letter_tables.bin, where the table says its parts stand
        self.letters = table["set"]
        self.words = table["words"]
        alphabet = table["letters"]
        self.alphabet = frozenset(alphabet) - {" "}
        self.size = len(alphabet)
        # Each letter's place in the square of pair costs and the cube of runs of three; a letter the
        # language lacks has none.
        self.place = {letter: index for index, letter in enumerate(alphabet)}
        self.pairs = _part(tables, table["pairs"])
        self.triples = _part(tables, table["triples"])

    def pair(self, first, second):
        place = self.place
        if first not in place or second not in place:
            return FOREIGN
        return self.pairs[place[first] * self.size + place[second]]

    def word(self, word, running=True):
        """What the word costs in this language; in running text (of more than one word) a short word
        costs what its share of running text says, since a preposition alone is no caption."""
        lower = word.lower()
        cost, place, pairs, size = 0, self.place, self.pairs, self.size
        row = 0
        for letter in lower + " ":
            column = place.get(letter)
            if column is None or row is None:
                cost += FOREIGN
            else:
                cost += pairs[row + column]
            row = None if column is None else column * size
        if running:
            cost = min(cost, self.words.get(lower, cost))
        if 2 <= len(word) <= ABBREVIATION_LETTERS and word.isupper():
            cost = min(cost, ABBREVIATION + sum(self.pair(" ", letter) for letter in lower))
        if len(word) > 3 and word.isupper():
            cost += CAPITALS
        if not word.islower() and not word.isupper():
            cost += CASE_SWITCH * sum(1 for first, second in zip(word, word[1:]) if first.islower() and second.isupper())
        return cost

    def holds(self, word):
        """Whether the word is positively one of this language: each of its letters beyond ASCII stands
        among letters it stands among in the language's words (every run of three with one is a run its
        words have); a word of one or two letters is one its running text uses, or a single letter its
        dictionary holds as a word; a word of two to five capitals, which may be an abbreviation, is of
        its letters."""
        lower = word.lower()
        if lower.isascii():
            return True
        place = self.place
        if not self.alphabet.issuperset(lower):
            return False
        if len(lower) == 2:
            return lower in self.words
        if 2 < len(word) <= ABBREVIATION_LETTERS and word.isupper():
            return True
        size, triples = self.size, self.triples
        spaced = f" {lower} "
        for index in range(len(spaced) - 2):
            triple = spaced[index:index + 3]
            if triple.isascii():
                continue
            bit = (place[triple[0]] * size + place[triple[1]]) * size + place[triple[2]]
            if not triples[bit >> 3] & (1 << (bit & 7)):
                return False
        return True


_HERE = os.path.dirname(os.path.abspath(__file__))


@functools.lru_cache(maxsize=1)
def _table_file():
    """letter_pairs.json, read once."""
    with open(os.path.join(_HERE, "letter_pairs.json"), encoding="utf-8") as handle:
        return json.load(handle)


@functools.lru_cache(maxsize=1)
def _table_bytes():
    """letter_tables.bin, mapped: a command looks at a few of its pages at most."""
    with open(os.path.join(_HERE, _table_file()["tables"]), "rb") as handle:
        return memoryview(mmap.mmap(handle.fileno(), 0, access=mmap.ACCESS_READ))


def _part(tables, place):
    offset, length = place
    return tables[offset:offset + length]


def _tables():
    return _table_file()["languages"]


@functools.lru_cache(maxsize=1)
def languages():
    """{letters' set: [Language, …]}, made once, when the first legacy text is weighed."""
    found = {}
    for table in _tables().values():
        language = Language(table, _table_bytes())
        found.setdefault(language.letters, []).append(language)
    return found


class Lexicon:
    """The words beyond ASCII of a set's languages (in letter_tables.bin, made with the tables): a Bloom
    filter, mapped from the file rather than read, since a command looks up a few words at most."""

    def __init__(self, entry, tables):
        self.hashes, self.seed = entry["hashes"], entry["seed"]
        self.filters = {codec: _part(tables, found["filter"]) for codec, found in entry["sets"].items()}

    def holds(self, word, letters):
        bits = self.filters[letters]
        size = 8 * len(bits)
        data = word.lower().encode("utf-8")
        first, step = zlib.crc32(data), zlib.crc32(data, self.seed) | 1
        for index in range(self.hashes):
            bit = (first + index * step) % size
            if not bits[bit >> 3] & (1 << (bit & 7)):
                return False
        return True


@functools.lru_cache(maxsize=1)
def lexicon():
    return Lexicon(_table_file()["lexicon"], _table_bytes())


@functools.lru_cache(maxsize=None)
def _alphabet(letters):
    """The letters some language of a set (None: of any set) holds, told from the tables without making
    their rows: most UTF-8 texts are told by them alone (`surely_utf8`)."""
    return frozenset(letter for table in _tables().values() if letters in (None, table["set"]) for letter in table["letters"]) - {" "}


def _held_letters():
    """The letters some table holds."""
    return _alphabet(None)


@functools.lru_cache(maxsize=1 << 12)
def _folded(word):
    """A word of a UTF-8 reading with each letter no table holds taken for its base letter where a table
    holds that ("İstanbul" as "Istanbul"), and how many were taken so; None where a letter is left that
    no table holds (Greek, Chinese, "ı")."""
    held = _held_letters()
    if held.issuperset(word.lower()):
        return word, 0
    letters, count = [], 0
    for letter in word:
        if letter.lower() not in held:
            letter = unicodedata.normalize("NFD", letter)[0]
            if letter.lower() not in held:
                return None
            count += 1
        letters.append(letter)
    return "".join(letters), count


def _folds(text):
    """Whether a word of the text has a letter no table holds whose base one does: weighed whole."""
    return any(folded is not None and folded[1] for folded in (_folded(word) for word, _index in _walked(text) if word))


def _unweighed(word, letters):
    """Whether a word of a UTF-8 reading has a letter no table holds, even as its base letter, and is
    charged by its bytes."""
    return letters == UTF8 and _folded(word) is None


def _unweighed_cost(word):
    """What a word of letters no table holds costs in a UTF-8 reading: `UNWEIGHED` a byte, and a lone
    letter of an alphabet (not an ideograph or a syllable) `FOREIGN` more, since a single-byte set's two
    letters often read as one ("дБ" in ISO-8859-5 is Armenian "Ա")."""
    lone = len(word) == 1 and ord(word) < 0x2E80
    return UNWEIGHED * (len(word.encode("utf-8")) + 1) + FOREIGN * lone


def _pairs(word, letters):
    """How many pairs (or bytes, `_unweighed`) a word's cost is charged for, its start and end included."""
    return (len(word.encode("utf-8")) if _unweighed(word, letters) else len(word)) + 1


@functools.lru_cache(maxsize=1 << 16)
def _word_costs(word, letters, running):
    """What the word costs in each language of the set (a word of ASCII letters: in the language of
    any set that reads it best, alike in all); a block of many texts repeats its words. A UTF-8 reading
    (letters UTF8) holds any script: each word costs what it costs in the language that reads it best,
    or a price a byte where no table holds its letters."""
    if letters == UTF8:
        folded = _folded(word)
        if folded is None:
            return (_unweighed_cost(word),)
        word, count = folded
        scripts = {script(letter) for letter in word}
        tables = ("cp1251",) if scripts == {"cyrillic"} else LATIN if scripts == {"latin"} else tuple(languages())
        return (min(min(_word_costs(word, table, running)) for table in tables) + FOLDED * count,)
    found = languages()[letters]
    if word.isascii() and letters in LATIN:
        return tuple(language.word(word, running) for language in found)
    if word.isascii():  # a foreign word, as in the language that reads it best
        return (min(language.word(word, running) for latin in LATIN for language in languages()[latin]),) * len(found)
    if _mixed(word):
        # Slips are a few Latin letters in a Cyrillic word, and no short word excuses them ("Зa").
        latin = [letter for letter in word if script(letter) == "latin"]
        slips = len(latin) if letters not in LATIN and 2 * len(latin) < len(word) and all(letter in LOOK_ALIKES for letter in latin) else 0
        if slips:
            word = "".join(LOOK_ALIKES.get(letter, letter) for letter in word)
        return tuple(language.word(word, running=False) + SLIP * slips for language in found)
    # A language without one of the word's letters reads it no better than as foreign letters: only
    # those that hold them all are weighed, where any does.
    lower = word.lower()
    holding = [language.alphabet.issuperset(lower) for language in found]
    if not any(holding):
        return tuple(language.word(word, running) for language in found)
    return tuple(language.word(word, running) if holds else FOREIGN * (len(word) + 1) for language, holds in zip(found, holding))


@functools.lru_cache(maxsize=1 << 16)
def _word_strength(word, letters):
    """How positively the word is one of a language of the set: `WORD` where the set's lexicon holds it
    (most abbreviations among them: "КНР" in KOI8-R as surely as "лот" in CP1251); `ABBREVIATED` for
    three to five capitals of a language's letters it does not hold; `LETTERS` where a language's runs
    of three hold it
    (`Language.holds`); else 0; None for two capitals or fewer, which may be an abbreviation of any
    language and tell nothing either way. A UTF-8 reading's word (letters UTF8) is weighed in the sets of
    its script, and is at least `LETTERS` (valid UTF-8 beyond ASCII is seldom so by chance); where a
    letter no table holds is taken for its base ("HEJĆŻE" in CP1250 reads "HEJƯE") no more; where no
    table holds its letters at all, `LETTERS` if it is more than a lone letter (a single-byte set's two
    bytes often read as one: "дБ" in ISO-8859-5 is Armenian "Ա")."""
    if word.isupper() and len(word) <= 2:
        return None
    if letters == UTF8:
        folded = _folded(word)
        if folded is None:
            return LETTERS if len(word) > 1 or ord(word) >= 0x2E80 else 0
        word, count = folded
        if count:
            return LETTERS
        scripts = {script(letter) for letter in word}
        tables = ("cp1251",) if scripts == {"cyrillic"} else LATIN if scripts == {"latin"} else ()
        return max([LETTERS, *(_word_strength(word, table) or 0 for table in tables)])
    if _mixed(word):
        return 0
    if word.isupper() and len(word) <= ABBREVIATION_LETTERS:
        lower = word.lower()
        if not any(language.alphabet.issuperset(lower) for language in languages()[letters]):
            return 0
        return WORD if lexicon().holds(word, letters) else ABBREVIATED
    lower = word.lower()
    if any(lower in language.words for language in languages()[letters]):
        return WORD
    if len(word) == 1:
        return 0  # a letter alone is a word only where running text uses it: a lexicon holds stray ones
    if word.isascii() or lexicon().holds(word, letters):
        return WORD
    return LETTERS if any(language.holds(word) for language in languages()[letters]) else 0


def _mixed(word):
    return len({script(letter) for letter in word}) > 1


def mixes_scripts(text):
    """Whether a word of the text mixes scripts (bytes of a single-byte set that happen to be UTF-8
    read so: "ciężąc" in CP1250 is "ci꿹c")."""
    word = []
    for character in text + " ":
        if character.isalpha():
            word.append(character)
            continue
        if _mixed(word):
            return True
        word = []
    return False


def _bare_sign(character):
    """A sign beyond ASCII other than a quote or an ellipsis: two such stuck together ("———–", CP1251's
    "СССР" read as Mac Cyrillic) are no writer's text, whatever each costs alone."""
    return not character.isascii() and not character.isalpha() and not character.isspace() and character not in QUOTING


def _signs_alone(text, index):
    """Whether the sign at index stands with other signs beyond ASCII in a word of no letter or digit
    ("’€‘‘", CP866's "ТАСС" read as CP1252): quotes around nothing are no writer's text either."""
    start, end = index, index
    while start and not text[start - 1].isspace():
        start -= 1
    while end < len(text) and not text[end].isspace():
        end += 1
    word = text[start:end]
    return not any(character.isalnum() for character in word) and sum(not character.isascii() for character in word) > 1


def _inside_word(text, index):
    """Whether a sign stands between two letters where writers put none: any but an apostrophe, and
    Catalan's middle dot between two l's."""
    before, after = text[index - 1] if index else " ", text[index + 1]
    if not (before.isalpha() and after.isalpha()) or text[index] in "’'":
        return False
    return not (text[index] == "·" and before.lower() == after.lower() == "l")


def _sign(text, index):
    """What the sign beyond ASCII at index costs, by where it stands: between two letters any but an
    apostrophe is one no writer puts there, and stuck to a word only those that open or close one."""
    character, before, after = text[index], text[index - 1] if index else " ", text[index + 1]
    if before.isalpha() and after.isalpha():
        return COMMON_SIGN if character in WORD_SIGNS and (character != "·" or not _inside_word(text, index)) else STRAY_SIGN
    if character == "\u00a0":
        return STRAY_SIGN if index == 0 or after == " " else COMMON_SIGN
    if character not in QUOTING and any(_bare_sign(neighbour) for neighbour in (before, after)):
        return STRAY_SIGN
    if _signs_alone(text, index):
        return STRAY_SIGN
    for stuck, signs, rest in ((before, AFTER_WORD, text[:index]), (after, BEFORE_WORD, text[index + 1:])):
        if stuck.isalpha():
            pairs = signs.get(character)
            return COMMON_SIGN if pairs is not None and (not pairs or any(pair in rest for pair in pairs)) else STRAY_SIGN
    if character in COMMON_SIGNS:
        return COMMON_SIGN
    return STRAY_SIGN if _stray(character) else RARE_SIGN


def _stray(character):
    """A sign no writer puts anywhere: an undefined byte, a spacing accent, a box drawing."""
    return ("\x80" <= character <= "\x9f" or character in "¨¯´¸ˆ˜˘˙˛˝" or "\u2500" <= character <= "\u25ff"
            or "\u2219" <= character <= "\u221a")


def _walked(text):
    """(the word that ends here, or "", index) at each character of the text that is no letter, a blank
    after its end included (text + " "): how a reading is weighed, word by word and sign by sign."""
    word = []
    for index, character in enumerate(text + " "):
        if character.isalpha():
            word.append(character)
            continue
        yield "".join(word), index
        word = []


@functools.lru_cache(maxsize=1 << 12)
def _cost(text, letters):
    """(cost, cost beyond ASCII, pairs and signs charged beyond ASCII, words that mix scripts, the
    highest cost a pair of a word beyond ASCII) of a text read in a set whose languages have these
    letters (UTF8: each word in its best, as UTF-8 holds any script), all its words in the one language
    that reads them best. Kept: several sets often read a text alike, and the reading decided is weighed
    again for its plausibility."""
    count = 1 if letters == UTF8 else len(languages()[letters])
    words, legacy_words = [0] * count, [0] * count
    signs = charged = mixed = odd = inside = 0
    # A reading whose bytes beyond ASCII are signs alone holds no word that tells its language.
    strength, telling = WORD, False
    legacy = []
    scripts, lone = [], []
    running = len(text.split()) > 1
    spaced = text + " "
    for word, index in _walked(text):
        if word:
            scripts.append(script(word[0]))
            lone.append(len(word) <= 2)
            costs = _word_costs(word, letters, running)
            words = [total + cost for total, cost in zip(words, costs)]
            if not word.isascii():
                legacy_words = [total + cost for total, cost in zip(legacy_words, costs)]
                pairs = _pairs(word, letters)
                told = _word_strength(word, letters)
                if told is not None:
                    strength, telling = min(strength, told), True
                charged += pairs
                mixed += _mixed(word)
                legacy.append((costs, pairs))
        if not spaced[index].isascii():
            price = _sign(spaced, index)
            signs += price
            odd += price > COMMON_SIGN
            inside += _inside_word(spaced, index)
            charged += 1
    signs += SCRIPT_SWITCH * sum(1 for first, second in zip(scripts, scripts[1:]) if first != second)
    best = min(range(count), key=words.__getitem__)
    worst = max((costs[best] / pairs for costs, pairs in legacy), default=0)
    # A single-byte reading whose bytes beyond ASCII are signs alone, or abbreviations of two letters,
    # holds no word that tells its language, and one with a sign inside a word is no text: neither is
    # positively a language's (a UTF-8 reading's characters of several bytes are evidence enough to be
    # weighed); one with a sign where writers put none is no text wholly words.
    if inside or not (telling or letters == UTF8):
        strength = 0
    elif odd or not telling:
        strength = min(strength, LETTERS)
    return words[best] + signs + LONE_LETTERS * _lone_words(scripts, lone), legacy_words[best] + signs, charged, mixed, worst, strength


def _lone_words(scripts, lone):
    """How many words of one or two letters stand in a script that fewer of the text's words are in:
    a Latin caption holds a foreign name more often than a lone letter of another script ("Il
    Colosseo и chiuso", "non и consentito" are CP1252's "è" read in CP1251)."""
    counts = {kind: scripts.count(kind) for kind in set(scripts)}
    return sum(1 for kind, short in zip(scripts, lone) if short and counts[kind] < len(scripts) - counts[kind])


def _letters(codec):
    return UTF8 if codec == UTF8 else SETS[codec]


def _byte_classes(codec):
    """What each byte is in a set's reading, as `_floor` counts it: an ASCII letter (a, A), a letter
    beyond ASCII that a language of the set holds (l, U by its case), one none holds (F); of the signs
    beyond ASCII an apostrophe (P), a dash or a dot that may join words (W), a quote or an ellipsis (Q),
    a no-break space (N), a sign no writer puts anywhere (X), a sign captions use (S), another (R); a
    blank, and any other ASCII sign or digit (.)."""
    alphabet = _alphabet(SETS[codec])
    classes = bytearray(b"." * 256)
    classes[ord(" ")] = ord(" ")
    for code in range(0x41, 0x7B):
        if chr(code).isalpha():
            classes[code] = ord("a" if chr(code).islower() else "A")
    for code, character in TABLES[codec].items():
        if character.isalpha():
            kind = ("l" if character.islower() else "U") if character.lower() in alphabet else "F"
        elif character == "\u00a0":
            kind = "N"
        elif character in WORD_SIGNS:
            kind = "P" if character in QUOTING else "W"
        elif character in QUOTING:
            kind = "Q"
        elif _stray(character):
            kind = "X"
        else:
            kind = "S" if character in COMMON_SIGNS else "R"
        classes[code] = ord(kind)
    return bytes(classes)


CLASSES = {}
# What each class of byte costs at least wherever it stands, in tens (`_floor`'s first, quickest count).
_LEAST = {"F": FOREIGN, "X": STRAY_SIGN, "R": RARE_SIGN, "P": COMMON_SIGN, "W": COMMON_SIGN, "Q": COMMON_SIGN,
          "N": COMMON_SIGN, "S": COMMON_SIGN}
LEAST = {}
# Where `_sign` charges a sign as stray, beyond its least price: any but an apostrophe or a dash between
# two letters; a no-break space before a blank or at the text's ends; a dash or a dot stuck to one side
# of a word or beside a bare sign; a plain sign stuck to a word or beside a bare sign.
_STRAY_PLACES = re.compile(
    rb"(?<=[aAlUF])[QNSR](?=[aAlUF])|^N|N(?= |$)"
    rb"|(?<=[aAlUF])W(?![aAlUF])|(?<![aAlUF])W(?=[aAlUF])|(?<=[SRXW])W|W(?=[SRXW])"
    rb"|(?<=[aAlUFSRXW])[SR]|[SR](?=[aAlUFSRXW])")
# A capital after a small letter, beyond ASCII on either side; a letter beyond ASCII of a Cyrillic set
# beside a Latin one, a word that mixes scripts.
_CASE_SWITCHES = (b"lU", b"aU", b"lA")
_MIXES = (b"al", b"aU", b"Al", b"AU", b"la", b"lA", b"Ua", b"UA")


def _floor(raw, codec, ceiling=MIXED):
    """What the bytes read in a single-byte set cost at least, their letter pairs left out: a letter no
    language of the set holds (a pair into it at least), a sign beyond ASCII (more where it stands
    where no writer puts one), a capital after a small letter, a word that mixes scripts. Counted over
    the bytes, not read character by character: a UTF-8 text's bytes read so are nonsense from their
    first letters on, and most UTF-8 texts are told by this alone. Where the signs' and foreign letters'
    least prices reach ceiling, that much is said without looking where they stand."""
    if codec not in CLASSES:
        CLASSES[codec] = _byte_classes(codec)
        LEAST[codec] = bytes(_LEAST.get(chr(kind), 0) // 10 for kind in CLASSES[codec])
    least = 10 * sum(raw.translate(LEAST[codec]))
    if least >= ceiling:
        return least
    classes = raw.translate(CLASSES[codec])
    floor = (FOREIGN * classes.count(b"F") + STRAY_SIGN * classes.count(b"X") + RARE_SIGN * classes.count(b"R")
             + COMMON_SIGN * sum(classes.count(kind) for kind in (b"P", b"W", b"Q", b"N", b"S"))
             + CASE_SWITCH * sum(classes.count(pair) for pair in _CASE_SWITCHES))
    for place in _STRAY_PLACES.findall(classes):
        floor += STRAY_SIGN - (RARE_SIGN if place == b"R" else COMMON_SIGN)
    if SETS[codec] not in LATIN and any(pair in classes for pair in _MIXES):
        floor += MIXED
    return floor


def _legacy_bytes(raw):
    """How long the words beyond ASCII are, together."""
    return sum(len(word) for word in raw.split() if not word.isascii())


_NOT_LETTERS = re.compile(r"[\W\d_]")
_SIGNS_BEYOND_ASCII = re.compile(r"[^\x00-\x7f\w]")
_BEYOND_ASCII = re.compile(r"[^\x00-\x7f]+")


def _utf8_ceiling(text):
    """What a UTF-8 reading of the text costs at most, where it reads as text, beyond what every
    single-byte reading of its bytes costs too: in its words, the letter pairs with a letter beyond ASCII
    at `PLAUSIBLE` (each reading has the pairs of the ASCII letters between them: "abhorr" of "abhorré"
    is "abhorr" in "abhorrÃ©"), a letter taken for its base at `FOLDED` more, a word whose letters no
    table holds at `UNWEIGHED` a byte; a stray sign for each sign beyond ASCII; a switch of script
    between every two words."""
    words = text.split()
    signs = len(_SIGNS_BEYOND_ASCII.findall(text))
    if _held_letters().issuperset(_NOT_LETTERS.sub("", text).lower()):
        # Most texts: every letter one a table holds, so each letter beyond ASCII has a pair into it, and
        # each run of them one out of it.
        letters = len(text) - len(text.encode("ascii", "ignore")) - signs
        return PLAUSIBLE * (letters + len(_BEYOND_ASCII.findall(text))) + STRAY_SIGN * signs + SCRIPT_SWITCH * len(words)
    ceiling = 0
    for word in words:
        if word.isascii():
            continue
        letters = word
        if not word.isalpha():
            letters = _NOT_LETTERS.sub("", word)
            ceiling += STRAY_SIGN * len(_SIGNS_BEYOND_ASCII.findall(word))
            if not letters:
                continue
        folded = _folded(letters)
        if folded is None:
            ceiling += _unweighed_cost(letters)
            continue
        if any(character.isascii() for character in letters):
            spaced = f" {letters} "
            pairs = sum(1 for first, second in zip(spaced, spaced[1:]) if not (first + second).isascii())
        else:
            pairs = len(letters) + 1
        ceiling += FOLDED * folded[1] + PLAUSIBLE * pairs
    return ceiling + SCRIPT_SWITCH * len(words)


@functools.lru_cache(maxsize=1 << 12)
def surely_utf8(raw, limit=None):
    """Whether weighing the bytes would take them as UTF-8, told with as little weighing as tells it:
    first each single-byte reading's `_floor` against what a UTF-8 reading that reads as text can cost
    (`_utf8_ceiling`), by the margin `Evidence.decided` asks, which tells most UTF-8 texts ("Прогулка
    по Москве" in CP1251 is "РџСЂРѕРіСѓР»РєР°", a sign or a capital after every letter); then the UTF-8
    reading of its words beyond ASCII weighed, and that of each single-byte set its floor does not rule
    out ("abażur" in CP1250 is "abaĹĽur", whose letters Slovak has). A text whose bytes a single-byte set's text may be ("ǿ" is "ЧП" in ISO-8859-5) is left
    to the whole weighing."""
    text = utf8_reading(raw, limit)
    if text is None or raw.isascii() or mixes_scripts(text) or _folds(text):
        return False
    needed = RARITY[UTF8] + DECISIVE + SHORT_TEXT * max(0, 3 - _legacy_bytes(raw))
    ceiling = _utf8_ceiling(text) + needed
    floors = {codec: _floor(raw, codec, ceiling - RARITY[codec]) + RARITY[codec] for codec in SETS}
    doubtful = [codec for codec, floor in floors.items() if floor < ceiling]
    if not doubtful:
        return True
    # Its words of ASCII alone read alike in every reading, and cost there no less than in UTF-8's.
    beyond = b" ".join(word for word in raw.split() if not word.isascii())
    if not plausible(beyond, UTF8):
        return False
    total, legacy, _charged, _mixed, _worst, _held = _cost(utf8_reading(beyond), UTF8)
    for codec in doubtful:
        if floors[codec] >= legacy + needed:
            continue
        cost, _legacy, _charged, mixed, _worst, _held = _cost(read_in(beyond, codec), SETS[codec])
        if cost + MIXED * mixed + RARITY[codec] < total + needed:
            return False
    return True


def _caption_sign(character):
    """A sign beyond ASCII that captions use: a common one, or a pictograph (as UTF-8 alone holds)."""
    code = ord(character)
    return (character in COMMON_SIGNS or 0x1F000 <= code < 0x1FB00 or 0x2600 <= code < 0x27C0
            or character in "\ufe0f\u200d")


def plausible(raw, codec, limit=None):
    """Whether the bytes read in the set (of `CANDIDATES`) read as a text does: its letter pairs and
    signs beyond ASCII cost, on average, what words cost, and no word mixes scripts. A UTF-8 reading
    whose signs are all ones captions use is not held to the price a pair: bytes valid as UTF-8 beyond
    ASCII are seldom so by chance, and where they are its letters are ones no table holds, weighed by
    their bytes, or signs ("।" for CP866's "ред"); rare words of the tables' letters ("ёж", "çà et là")
    are read so."""
    text = reading(raw, codec, limit)
    if text is None:
        return False
    _total, legacy, charged, mixed, worst, _held = _cost(text, _letters(codec))
    if mixed:
        return False
    if legacy <= PLAUSIBLE * charged and worst <= PLAUSIBLE:
        return True
    return codec == UTF8 and all(character.isascii() or character.isalpha() or character.isspace()
                                 or _caption_sign(character) for character in text)


def _classes(keys):
    """{set: the first set with the same key}: which sets agree."""
    first = {}
    return {codec: first.setdefault(key, codec) for codec, key in keys.items()}


class Evidence:
    """What reading one or more texts costs in each set (`CANDIDATES`; UTF-8 beyond any text where the
    bytes are no UTF-8), how many of the bytes beyond ASCII are in texts whose reading in the set is
    positively words of its languages (`WORD`: every word in its lexicon; `LETTERS`: every word's runs
    of three in a language's words), and which sets read them all alike (one candidate, `alike`: each
    set's first set of the same readings); the sum of two is the evidence of both. A reading with a
    word that mixes scripts is charged `MIXED` on top, so that it is never taken."""

    def __init__(self, costs, mixed, alike, legacy_bytes, held):
        # legacy_bytes: how long the words beyond ASCII are, together; held: {strength: {set: how many of
        # those bytes are in texts whose reading in the set is at least that strong}}
        self.costs, self.mixed, self.alike, self.legacy_bytes, self.held = costs, mixed, alike, legacy_bytes, held

    @classmethod
    def of(cls, raw, limit=None):
        """The evidence of one text's bytes; limit: the bytes its field holds at most, which a UTF-8
        text cut in the middle of its last character reaches."""
        readings = {codec: utf8_reading(raw, limit) if codec == UTF8 else read_in(raw, codec) for codec in CANDIDATES}
        costs = {codec: (NO_READING, 0, 0, 0, 0, 0) if text is None else _cost(text, _letters(codec)) for codec, text in readings.items()}
        legacy_bytes = _legacy_bytes(raw)
        held = {strength: {codec: legacy_bytes * (cost[5] >= strength) for codec, cost in costs.items()}
                for strength in (LETTERS, ABBREVIATED, WORD)}
        return cls({codec: cost[0] for codec, cost in costs.items()}, {codec: cost[3] for codec, cost in costs.items()},
                   _classes(readings), legacy_bytes, held)

    def __add__(self, other):
        return Evidence({codec: cost + other.costs[codec] for codec, cost in self.costs.items()},
                        {codec: mixed + other.mixed[codec] for codec, mixed in self.mixed.items()},
                        _classes({codec: (alike, other.alike[codec]) for codec, alike in self.alike.items()}),
                        self.legacy_bytes + other.legacy_bytes,
                        {strength: {codec: held + other.held[strength][codec] for codec, held in sets.items()}
                         for strength, sets in self.held.items()})

    def _charged(self, codec):
        return self.costs[codec] + MIXED * self.mixed[codec] + RARITY[codec]

    def strength(self, codec, share=1):
        """How positively the reading in the set is text of its languages (`WORD`, `LETTERS` or 0): at
        least share of the bytes beyond ASCII in texts whose reading is that strong."""
        if self.mixed[codec]:
            return 0
        return next((strength for strength in (WORD, ABBREVIATED, LETTERS) if self.held[strength][codec] >= share * self.legacy_bytes), 0)

    def holds(self, codec, share=1):
        return self.strength(codec, share) > 0

    def likeliest(self):
        """The set whose reading costs least, a word that mixes scripts charged as any other (the first
        of CANDIDATES in a tie): the reading shown of a text whose set is not known."""
        return min(CANDIDATES, key=lambda codec: self.costs[codec] + RARITY[codec])

    def in_doubt(self):
        """The sets whose readings differ and may be the text's, the likeliest first: it, and every
        other a language holds that does not cost far more."""
        likeliest = self.likeliest()
        found = {self.alike[likeliest]: likeliest}
        best = self._charged(min(CANDIDATES, key=self._charged))
        for codec in sorted(CANDIDATES, key=self._charged):
            if self.holds(codec) and self._charged(codec) - best < DOUBT:
                found.setdefault(self.alike[codec], codec)
        return list(found.values())

    def declared_holds(self, codec):
        """Whether a declared set's reading may be taken where nothing else decides: a language holds
        it, and every other reading that one holds as strongly costs more."""
        strength = self.strength(codec)
        return strength > 0 and all(self._charged(other) > self._charged(codec) for other in CANDIDATES
                                    if self.alike[other] != self.alike[codec] and self.strength(other) >= strength)

    def decided(self, share=1):
        """The set whose reading is most positively text of its languages (at least share of its bytes
        beyond ASCII, `strength`) and, of those, likeliest: by `DECISIVE` (more for a short text) over
        every other reading as strongly held; where its own words are in the lexicon (of three letters
        beyond ASCII or more), over any less strongly held unless that one is likelier by
        `LEXICON_LEAD`; held by its letters alone, over a weaker one by `LETTERS_MARGIN`; else over a
        reading less strongly held by `UNHELD_MARGIN` (more for a short text). None where no reading is so: a reading no language holds is
        never taken, however likely; it is no text of any language the tables count."""
        strengths = {codec: self.strength(codec, share) for codec in CANDIDATES}
        levels = {codec: LEVELS[strength] for codec, strength in strengths.items()}
        strongest = max(levels.values())
        if not strongest:
            return None
        best = min((codec for codec in CANDIDATES if levels[codec] == strongest), key=self._charged)
        needed = DECISIVE + SHORT_TEXT * max(0, 3 - self.legacy_bytes)
        # A UTF-8 reading held by its letters alone (a letter no table holds) is no surer than its rivals.
        weak = best == UTF8 and strengths[best] == LETTERS
        charged = self._charged(best)
        for codec in CANDIDATES:
            if self.alike[codec] == self.alike[best]:
                continue
            margin = self._charged(codec) - charged
            if levels[codec] == strongest or weak:
                wanted = needed
            elif strengths[best] == WORD and self.legacy_bytes >= 3:
                wanted = -LEXICON_LEAD
            elif strengths[best] == LETTERS:
                wanted = LETTERS_MARGIN
            else:
                wanted = UNHELD_MARGIN + SHORT_TEXT * max(0, 3 - self.legacy_bytes)
            if margin < wanted:
                return None
        return best
