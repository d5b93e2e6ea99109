"""Files of one repeated character, which keep a grammar in error recovery from start to end, for
the long-line benchmark's recovery group."""


def build(scale=1.0):
    """The recovery files: (language, relative path, text) triples."""
    return []
