"""How the checks in scripts/ read a C++ source: its comments, string and character literals (raw ones
included) told apart from its code, so that a check of code never sees a word inside a comment or a
string, a "//" inside a string never cuts a line short, and a check of the texts sees every literal.

Every function keeps the source's offsets and line breaks, so a finding is told by its line.
"""

import re

# A comment, or a string or character literal with its optional prefix (a prefix is no identifier's
# end). A single quote after a digit or a letter is a digit separator (1'000), not a character literal.
TOKENS = re.compile(
    r"""
      (?P<comment>//[^\n]*|/\*.*?(?:\*/|\Z))
    | (?P<raw>(?<!\w)(?:u8|u|U|L)?R"(?P<delimiter>[^()\\\s]{0,16})\(.*?\)(?P=delimiter)")
    | (?P<string>(?:(?<!\w)(?:u8|u|U|L))?"(?:\\.|[^"\\\n])*")
    | (?P<character>(?<![\w'])(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
    """,
    re.S | re.X,
)


def _spaces(text):
    """Text of the same length and line breaks, every other character a space."""
    return re.sub(r"[^\n]", " ", text)


def code(source, keep_strings=False):
    """The source with every comment blanked and, unless keep_strings, the inside of every literal
    (its quotes stay, so `f("x")` still reads as a call with an argument)."""
    parts = []
    end = 0
    for match in TOKENS.finditer(source):
        parts.append(source[end:match.start()])
        token = match.group(0)
        if match.lastgroup == "comment":
            parts.append(_spaces(token))
        elif keep_strings:
            parts.append(token)
        else:
            opening = token.index("(") + 1 if match.lastgroup == "raw" else token.index(token[-1]) + 1
            closing = len(token) - (len(match.group("delimiter")) + 2 if match.lastgroup == "raw" else 1)
            parts.append(token[:opening] + _spaces(token[opening:closing]) + token[closing:])
        end = match.end()
    parts.append(source[end:])
    return "".join(parts)


def literals(source):
    """Every string literal of the source as (line, literal), its prefix and quotes included."""
    for match in TOKENS.finditer(source):
        if match.lastgroup in ("raw", "string"):
            yield line_of(source, match.start()), match.group(0)


def line_of(source, offset):
    return source.count("\n", 0, offset) + 1
