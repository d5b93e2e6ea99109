"""Deeply nested files for the long-line benchmark, in every language with a grammar: for each, a
construct that nests in that grammar's tree (the declarations and calls the outline looks at where
the language allows), written one opening per line and all on one line, each at a depth D and 2D
so that growth shows; and the cases of the issue at their own depths (the second depth of each is
the issue's, the first half of it).

D is 3,000 unless a case says otherwise: deep enough for growth to show, shallow enough that the
whole group runs in a few minutes. The exceptions: Python's nested definitions indent one space
per level, so the file grows with the square of the depth and 2,000 levels would pass the largest
file the digest parses (1 MiB); Scala and TLA+ parse a long line in time quadratic in its length
(the bare parse too), so their one-line files nest less; CSS rules, one per line, nest as deep as
the issue's one-line case.
"""

DEPTH = 3000


class Nest:
    """One nesting construct: `opener(i)` and `closer(i)` wrap level i (closers are written innermost
    first); `inner` stands at the bottom. In the "lines" layout every opener and closer has a line of
    its own, indented by `indent` once per level; in the "one-line" layout they follow each other
    on one line, joined by `sep`."""

    def __init__(self, language, ext, name, layout, opener, closer, depth=DEPTH, head='', tail='', inner='',
                 indent='', sep=' ', issue=False):
        self.language, self.ext, self.name, self.layout = language, ext, name, layout
        self.opener, self.closer, self.depth = opener, closer, depth
        self.head, self.tail, self.inner, self.indent, self.sep = head, tail, inner, indent, sep
        self.issue = issue

    def depths(self, scale):
        """The issue's cases: half the issue's depth and the issue's; the others D and 2D."""
        if self.issue:
            return [max(1, self.depth // 2), self.depth]
        base = max(1, int(self.depth * scale))
        return [base, 2 * base]

    def text(self, depth):
        if self.layout == 'lines':
            opens = [self.indent * i + self.opener(i) for i in range(depth)]
            closes = [self.indent * i + self.closer(i) for i in reversed(range(depth))]
            inner = [self.indent * depth + self.inner] if self.inner else []
            body = '\n'.join(line for line in opens + inner + closes if line.strip())
            return self.head + body + '\n' + self.tail
        opens = self.sep.join(self.opener(i) for i in range(depth))
        closes = self.sep.join(self.closer(i) for i in reversed(range(depth)))
        middle = f'{self.sep}{self.inner}{self.sep}' if self.inner else self.sep
        return self.head + opens + middle + closes + self.tail + '\n'

    def rel(self, depth):
        return f'deep/{self.language}-{self.name}-{self.layout}-{depth}{self.ext}'


def both(language, ext, name, opener, closer, one_line_depth=DEPTH, **kw):
    """The same construct in both layouts (the one-line file nests less where the parse of a long
    line is the slow part)."""
    return [Nest(language, ext, name, 'lines', opener, closer, **kw),
            Nest(language, ext, name, 'one-line', opener, closer, one_line_depth, **kw)]


def issue(language, ext, name, layout, opener, closer, depth, **kw):
    return Nest(language, ext, name, layout, opener, closer, depth, issue=True, **kw)


def close(text):
    return lambda i: text


CASES = [
    # The issue's cases.
    issue('javascript', '.js', 'calls', 'one-line', close('f('), close(')'), 60000, inner='x', sep=''),
    issue('css', '.css', 'rules', 'one-line', close('.a{'), close('}'), 60000, sep=''),
    issue('cpp', '.cpp', 'classes', 'lines', lambda i: f'class C{i} {{\npublic:\nint m{i}();', close('};'), 10000),
    issue('rust', '.rs', 'impl-fns', 'lines', lambda i: f'impl S {{ fn f{i}() {{', close('}}'), 9400),
    # Past about 250 levels the YAML scanner's saved indentation outgrows tree-sitter's 1,024-byte
    # buffer for it, so the bare parse crashes as well.
    issue('yaml', '.yaml', 'mappings', 'lines', lambda i: f'k{i}:', close(''), 300, indent=' ', inner='v'),
    issue('yaml', '.yaml', 'sequences', 'lines', close('-'), close(''), 300, indent=' ', inner='x'),
    # Every language: a construct that nests in its tree, in both layouts.
    *both('typescript', '.ts', 'classes', lambda i: f'class C{i} {{ m{i}(a: number): void {{', close('} }')),
    *both('javascript', '.js', 'functions', lambda i: f'function f{i}(a) {{', close('}')),
    Nest('python', '.py', 'defs', 'lines', lambda i: f'def f{i}(a):', close(''), 500, indent=' ',
         inner='return g(a)'),
    Nest('python', '.py', 'calls', 'one-line', lambda i: f'f{i}(', close(')'), inner='x', sep=''),
    *both('go', '.go', 'closures', lambda i: f'g{i}(func() {{', close('})'),
          head='package p\n\nfunc f() {\n', tail='}\n'),
    *both('java', '.java', 'classes', lambda i: f'class C{i} {{ void m{i}() {{', close('} }')),
    *both('c', '.c', 'structs', lambda i: f'struct S{i} {{ int a{i};', lambda i: f'}} s{i};',
          head='struct T {\n', tail='};\n'),
    *both('cpp', '.cpp', 'namespaces', lambda i: f'namespace n{i} {{ int f{i}(int a);', close('}')),
    *both('rust', '.rs', 'mods', lambda i: f'pub mod m{i} {{ pub fn f{i}() {{}}', close('}')),
    *both('csharp', '.cs', 'classes', lambda i: f'public class C{i} {{ void M{i}() {{ G(); }}', close('}')),
    *both('ruby', '.rb', 'classes', lambda i: f'class C{i}; def m{i}(a);', close('end; end;')),
    *both('php', '.php', 'functions', lambda i: f'function f{i}($a) {{', close('}'), head='<?php\n'),
    *both('swift', '.swift', 'classes', lambda i: f'class C{i} {{ func m{i}() {{', close('} }')),
    # Kotlin wants a class's members on lines of their own.
    Nest('kotlin', '.kt', 'classes', 'lines', lambda i: f'class C{i} {{\nfun m{i}() {{', close('}\n}')),
    Nest('kotlin', '.kt', 'functions', 'one-line', lambda i: f'fun f{i}(a: Int) {{', close('}')),
    *both('scala', '.scala', 'classes', lambda i: f'class C{i} {{ def m{i}(): Unit = {{', close('} }'), 500),
    *both('lua', '.lua', 'functions', lambda i: f'local function f{i}(a)', close('end')),
    *both('elixir', '.ex', 'modules', lambda i: f'defmodule M{i} do def f{i}(a) do', close('end end')),
    *both('dart', '.dart', 'functions', lambda i: f'int f{i}(int a) {{', close('}')),
    *both('zig', '.zig', 'structs', lambda i: f'const S{i} = struct {{ pub fn f{i}() void {{}}', close('};')),
    *both('bash', '.sh', 'functions', lambda i: f'f{i}() {{', close('};'), inner='true;'),
    *both('ocaml', '.ml', 'modules', lambda i: f'module M{i} = struct let v{i} = {i}', close('end')),
    *both('objc', '.m', 'messages', lambda i: f'[o m{i}:', close(']'),
          head='void f(id o) {\n', tail=';\n}\n', inner='x'),
    Nest('css', '.css', 'rules', 'lines', lambda i: f'.a{i} {{', close('}'), 30000),
    *both('html', '.html', 'elements', lambda i: f'<div id="d{i}">', close('</div>')),
    *both('json', '.json', 'objects', lambda i: f'{{"k{i}":', close('}'), inner='1'),
    *both('toml', '.toml', 'arrays', close('['), close(']'), head='k = ', inner='1'),
    *both('vue', '.vue', 'elements', lambda i: f'<div id="d{i}">', close('</div>'),
          head='<template>\n', tail='</template>\n'),
    *both('rescript', '.res', 'modules', lambda i: f'module M{i} = {{ let f{i} = a => a;', close('}')),
    *both('solidity', '.sol', 'blocks', lambda i: f'if (a > {i}) {{ g{i}(a);', close('}'),
          head='contract C {\nfunction f(uint a) public {\n', tail='}\n}\n'),
    *both('tlaplus', '.tla', 'lets', lambda i: f'LET A{i} == {i} IN', close(''), 1000,
          head='---- MODULE Deep ----\nOp ==\n', tail='====\n', inner='0'),
    *both('elisp', '.el', 'defuns', lambda i: f'(defun f{i} (a)', close(')')),
    *both('julia', '.jl', 'functions', lambda i: f'function f{i}(a)', close('end')),
    *both('elm', '.elm', 'calls', lambda i: f' g{i} (', close(' )'),
          head='module Deep exposing (..)\n\n\nf x =\n', inner=' x'),
    Nest('yaml', '.yaml', 'flow-mappings', 'one-line', lambda i: f'{{k{i}:', close('}'), inner='v'),
    Nest('yaml', '.yaml', 'flow-sequences', 'one-line', close('['), close(']'), inner='x', sep=''),
]


def build(scale=1.0):
    """The deep files: (language, relative path, text) triples."""
    return [(case.language, case.rel(depth), case.text(depth)) for case in CASES for depth in case.depths(scale)]
