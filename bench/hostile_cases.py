"""Texts that once cost far more than their parse, for the long-line benchmark's hostile group:
long runs of comment lines above exported declarations (each declaration's doc summary looked the
whole run over again), many small outline entries (Elm definitions, CSS rules), and a text of line
feeds past the largest file the digest parses (split into lines before it was refused).
"""


def comment_run(comment, decl, runs=200000, decls=6000, sep='\n'):
    """`runs` empty comment lines, then `decls` declarations, one a line."""
    return (comment + '\n') * runs + sep.join(decl(i) for i in range(decls)) + '\n'


CASES = [
    # The reported case: the declarations' attribute lines themselves continue the "#" run.
    ('php', 'hostile/php-hash-run-attributes.php',
     lambda: '<?php\n' + comment_run('#', lambda i: f'#[A] function f{i}() {{}}')),
    ('php', 'hostile/php-hash-run.php', lambda: '<?php\n' + comment_run('#', lambda i: f'function f{i}() {{}}')),
    ('rust', 'hostile/rust-triple-slash-run.rs',
     lambda: comment_run('///', lambda i: f'/// d\n#[inline]\npub fn f{i}() {{}}', decls=3000)),
    ('javascript', 'hostile/js-slash-run.js',
     lambda: comment_run('//', lambda i: f'// d{i}\nexport function f{i}() {{}}', decls=3000)),
    ('python', 'hostile/python-hash-run-decorators.py',
     lambda: comment_run('#', lambda i: f'#\n@d\ndef f{i}(): pass', decls=3000)),
    ('typescript', 'hostile/ts-block-comments.ts',
     lambda: '/*\n' + ' *\n' * 200000 + ' */\n' + '\n'.join(f'/** d */ export function f{i}() {{}}'
                                                               for i in range(6000)) + '\n'),
    ('elm', 'hostile/elm-definitions-250000.elm', lambda: 'a=1\n' * 250000),
    ('css', 'hostile/css-rules-200000.css', lambda: '.a{}\n' * 200000),
    ('python', 'hostile/python-line-feeds-20mb.py', lambda: '\n' * 20000000),
]


def build():
    """The hostile files: (language, relative path, text) triples."""
    return [(language, rel, text()) for language, rel, text in CASES]
