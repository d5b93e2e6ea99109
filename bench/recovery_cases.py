"""Files of one repeated character, which keep a grammar in error recovery from start to end, for
the long-line benchmark's recovery group. In each, every skipped character (or every token) lets a
scanner or the lexer read to the end of the file again, so lexing grows with the square of the
file; most ran far past the parse budget while the lexer did not look at it (up to 30 s of
processor time at 80,000 characters, hours at the largest size), the others ran up to it. They
run at the size that was reported and at the largest the digest parses (1,048,576 UTF-16 units);
each now ends at the budget.
"""

LARGEST = 1048576  # UTF-16 units; one more is refused before the parse

# (language, extension, name, character, UTF-16 units)
CASES = [
    # As reported: the Swift raw-string scanner counts the whole run of hashes again at every
    # skipped character; the Elixir and bash scanners run again at every one too.
    ('swift', '.swift', 'hash', '#', 80000),
    ('elixir', '.ex', 'carriage-return', '\r', 80000),
    ('bash', '.sh', 'nul', '\0', 80000),
    ('swift', '.swift', 'hash', '#', LARGEST),
    # The Dart template scanner reads to the end before every token.
    ('dart', '.dart', 'equals', '=', LARGEST),
    ('dart', '.dart', 'control-15', '\x15', LARGEST),
    ('julia', '.jl', 'replacement', '\ufffd', LARGEST),
    # The main lexer alone (Go has no external scanner); these ran up to the budget.
    ('go', '.go', 'quote', '"', LARGEST),
    ('css', '.css', 'quote', '"', LARGEST),
]


def build(scale=1.0):
    """The recovery files: (language, relative path, text) triples; `scale` multiplies the lengths
    (never past the largest parsed)."""
    out = []
    for language, ext, name, char, units in CASES:
        count = max(1, min(LARGEST, int(units * scale)))  # one unit each: no astral characters
        out.append((language, f'recovery/{language}-{name}-{count}{ext}', char * count))
    return out
