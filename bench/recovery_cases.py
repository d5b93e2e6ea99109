"""Files of one repeated character, which keep a grammar in error recovery from start to end, for
the long-line benchmark's recovery group. Each once ran far past the parse budget: every skipped
character (or every token) let a scanner or the lexer read to the end of the file again, inside one
lex step, where the budget was not looked at. They run at the size that was reported and at the
largest the digest parses (1,048,576 UTF-16 units), where they now end at the budget.
"""

LARGEST = 1048576  # UTF-16 units; one more is refused before the parse

# (language, extension, name, character, UTF-16 units)
CASES = [
    # As reported: the Swift raw-string scanner counts the whole run of hashes at every step, the
    # Elixir and bash scanners read the rest of the file at every skipped character.
    ('swift', '.swift', 'hash', '#', 80000),
    ('elixir', '.ex', 'carriage-return', '\r', 80000),
    ('bash', '.sh', 'nul', '\0', 80000),
    ('swift', '.swift', 'hash', '#', LARGEST),
    # The Dart template scanner reads to the end before every token.
    ('dart', '.dart', 'equals', '=', LARGEST),
    ('dart', '.dart', 'control-15', '\x15', LARGEST),
    ('julia', '.jl', 'replacement', '\ufffd', LARGEST),
    # No external scanner: the main lexer reads an unterminated string to the end at every step.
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
