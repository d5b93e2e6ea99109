#!/usr/bin/env python3
"""Writes the long-line benchmark corpus, in groups that can be written and measured alone:
- long: for every language with a grammar, a file whose declarations all stand on one line and a
  file of a few long lines (doc comments above them, a multi-line type whose member lines are
  long); the three large one-line cases (TypeScript with exported functions, C with functions, CSS
  with rules); and, when bench/bundles has been installed, the pinned minified bundles;
- nesting: nested function declarations, one per line, at the --nesting depths;
- deep: deep nesting in every language, one opening per line and all on one line (deep_cases.py);
- wide: lists of about 100,000 elements (wide_cases.py) and of up to 135,000 names on one line:
  export and import clauses, module.exports, Python imports and __all__, a Rust use, enums,
  parameter lists, object and array literals;
- hostile: long comment runs above exported declarations, many small outline entries and a text of
  line feeds past the largest parsed file (hostile_cases.py);
- recovery: files of one repeated character that keep a grammar in error recovery (recovery_cases.py).
Writes OUTPUT_DIR/manifest.tsv with "language<TAB>relative path" lines (run the digest with
OUTPUT_DIR as its root, so the hashes do not depend on where the corpus lies).

usage: long_line_corpus.py OUTPUT_DIR [--group long,nesting,deep,wide,hostile,recovery] [--scale F]
           [--nesting 1000,5000,10000] [--deep-scale F] [--wide-scale F]
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import deep_cases  # noqa: E402
import hostile_cases  # noqa: E402
import recovery_cases  # noqa: E402
import wide_cases  # noqa: E402
from make_corpus import job_language  # noqa: E402

# The groups by the folder their files lie in.
GROUPS = {'one-line': 'long', 'long-lines': 'long', 'bundles': 'long', 'nesting': 'nesting', 'deep': 'deep',
          'wide': 'wide', 'hostile': 'hostile', 'recovery': 'recovery'}
GROUP_NAMES = ('long', 'nesting', 'deep', 'wide', 'hostile', 'recovery')


def group_of(rel):
    return GROUPS.get(rel.split('/', 1)[0], 'long')


def parse_groups(text):
    groups = [g for g in text.split(',') if g]
    unknown = [g for g in groups if g not in GROUP_NAMES]
    if unknown:
        raise SystemExit(f'unknown group {", ".join(unknown)}: choose from {", ".join(GROUP_NAMES)}')
    return groups


BUNDLES = [('three.module.min.js', 'three/build/three.module.min.js'),
           ('d3.min.js', 'd3/dist/d3.min.js')]


class Lang:
    """How to write one language: `group(i)` is a run of declarations that fits on one line, `head`
    and `tail` wrap them (on the same line when the language allows), `doc` makes a comment line
    for above a long line, and `wide` (open line, member snippet, close line) a multi-line type
    whose member lines are long. `groups` is the number of groups of the one-line file."""

    def __init__(self, name, ext, group, head='', tail='', doc=None, wide=None, groups=1200, sep=' ', long=None):
        self.name, self.ext, self.group, self.head, self.tail = name, ext, group, head, tail
        self.doc, self.wide, self.groups, self.sep, self.long = doc, wide, groups, sep, long

    def one_line(self, groups):
        return self.head + self.sep.join(self.group(i) for i in range(groups)) + self.tail + '\n'

    def long_lines(self, groups, lines=4, wide_lines=6):
        per_line = max(1, groups // lines)
        if self.long:
            return self.long(self, per_line, lines)
        out = [self.head.rstrip()] if self.head.strip() else []
        for k, run in enumerate(line_runs(self, per_line, lines)):
            if self.doc:
                out.append(self.doc(doc_text(k)))
            out.append(run)
        if self.wide:
            open_line, member, close_line = self.wide
            members = max(1, per_line // 2)
            if self.doc:
                out.append(self.doc('A wide type whose member lines are long.'))
            out.append(open_line)
            for k in range(wide_lines):
                out.append('  ' + ' '.join(member(k * members + i) for i in range(members)))
            out.append(close_line)
        if self.tail.strip():
            out.append(self.tail.strip())
        return '\n'.join(out) + '\n'


def line_runs(lang, per_line, lines):
    return [lang.sep.join(lang.group(k * per_line + i) for i in range(per_line)) for k in range(lines)]


# The comment above the second long line is long too: every declaration of that line finds it.
def doc_text(k):
    words = 'of the declarations that follow on the next line ' * (2000 if k == 1 else 1)
    return f'Summary {words}of group {k}.'


# Long lines for the languages whose records cannot share a line or whose values cannot span lines:
# one long value per key (TOML, YAML), one list continued over lines (JSON), one type per line (Elm).
def keyed_lines(open_key, close_key):
    def long(lang, per_line, lines):
        out = []
        for k, run in enumerate(line_runs(lang, per_line, lines)):
            if lang.doc:
                out.append(lang.doc(doc_text(k)))
            out.append(open_key(k) + run + close_key)
        return '\n'.join(out) + '\n'
    return long


# A definition may carry its body of simple statements on its own line: each long line is one.
def python_lines(lang, per_line, lines):
    out = [lang.head.rstrip()]
    for k, run in enumerate(line_runs(lang, per_line, lines)):
        out += [lang.doc(doc_text(k)), (f'def f{k}(a, b): ' if k % 2 == 0 else f'class K{k}: ') + run,
                f'"""Docstring {doc_text(k)}"""']
    open_line, member, close_line = lang.wide
    out += [open_line] + ['  ' + ' '.join(member(k * per_line + i) for i in range(per_line)) for k in range(6)]
    return '\n'.join(out + [close_line]) + '\n'


def json_lines(lang, per_line, lines):
    return '{\n' + ',\n'.join(line_runs(lang, per_line, lines)) + '\n}\n'


def elm_lines(lang, per_line, lines):
    out = ['module Wide exposing (..)']
    for k, run in enumerate(line_runs(lang, per_line, lines)):
        out += [lang.doc(doc_text(k)), f'type T{k} = {run}']
    return '\n'.join(out) + '\n' + elm_calls(per_line)


def elm_calls(count):
    return 'calls x = [ ' + ', '.join(f'g{i} x (h{i} {i})' for i in range(count)) + ' ]\n'


def slash_doc(text):
    return f'/** {text} */'


def hash_doc(text):
    return f'# {text}'


# The Scala, TLA+ and Dart grammars take time quadratic in the length of a line to parse (their
# bare parse too), so their one-line files hold fewer declarations: about a second of parsing,
# well below the parse budget.
LANGS = [
    Lang('typescript', '.ts',
         lambda i: (f"/** Adds {i}. */ export function f{i}(a: number, b: string): number {{ return g{i}(a) + h.k{i}(b); }} "
                    f"export class C{i} extends Base {{ private v{i} = {i}; m{i}(x: string): void {{ this.k(x); }} }} "
                    f"export interface I{i} {{ a{i}: number; b{i}?: string }} export type T{i} = {{ x: number }}; "
                    f"export enum E{i} {{ A, B }} export const v{i} = new C{i}(); v{i}.m{i}('s'); "
                    f"import {{ a{i}, type B{i} }} from './m{i}'; export {{ v{i} as w{i} }}; export * from './r{i}'; "
                    f"const el{i} = <Panel{i} value={{f{i}(1, 'x')}} />; const {{ d{i} }} = await import('./d{i}');"),
         doc=slash_doc, wide=('export interface Wide {', lambda i: f'w{i}: number; k{i}(a: string): void;', '}'),
         groups=700),
    Lang('javascript', '.js',
         lambda i: (f"/** Adds {i}. */ export function f{i}(a, b) {{ return g{i}(a) + h.k{i}(b, /a{i}+b/g); }} "
                    f"export class C{i} extends Base {{ m{i}(x) {{ this.k(`t${{x}}`); }} }} "
                    f"export const v{i} = new C{i}(); v{i}.m{i}('s'); import {{ a{i} }} from './m{i}'; "
                    f"export {{ v{i} as w{i} }}; export * from './r{i}'; const el{i} = <Panel{i} value={{f{i}(1)}} />; "
                    f"const {{ d{i} }} = await import('./d{i}');"),
         doc=slash_doc, groups=900),
    Lang('python', '.py',
         lambda i: (f"import m{i}, n{i}.k as k{i}; from .p{i} import (q{i}, r{i}); from typing import T{i}; "
                    f"o{i} = C{i}(1); o{i}.m{i}('s'); x{i} = f{i}(g{i}(1), [h{i}(2)])"),
         head='__all__ = ["f0", "K1", "Wide"]; ', sep='; ', doc=hash_doc,
         wide=('class Wide:', lambda i: f'a{i} = f{i}(1);', '  def m(self): return 1'),
         groups=1500, long=python_lines),
    Lang('go', '.go',
         lambda i: (f'import m{i} "example.com/m{i}"; func F{i}(a int) int {{ return g{i}(a) + m{i}.K(a) }}; '
                    f'type T{i} struct {{ A int; b string }}; func (t T{i}) M{i}() int {{ return t.A }}; '
                    f'func h{i}() {{}}; var V{i} = F{i}(1)'),
         head='package p; ', sep='; ', doc=lambda t: f'// {t}',
         wide=('type Wide struct {', lambda i: f'A{i} int;', '}'), groups=1500),
    Lang('rust', '.rs',
         lambda i: (f'use a{i}::b::{{C, D}}; /** Adds {i}. */ pub fn f{i}(x: i32) -> i32 {{ g{i}(x) + m::k(x) }} '
                    f'pub struct S{i} {{ pub a: i32, b: String }} impl S{i} {{ pub fn m{i}(&self) -> i32 {{ self.a }} }} '
                    f'pub trait T{i} {{ fn t(&self); }} type A{i} = i32; #[inline] fn p{i}() {{}}'),
         doc=lambda t: f'/// {t}', wide=('pub struct Wide {', lambda i: f'pub w{i}: i32,', '}'), groups=1200),
    Lang('java', '.java',
         lambda i: (f'/** Doc {i}. */ public class C{i} extends B {{ private int f{i}; '
                    f'public int m{i}(int a) {{ return g{i}(a) + h.k(a); }} }} '
                    f'interface I{i} {{ void x{i}(); }} enum E{i} {{ A, B }}'),
         head='package p; import a.b.C; import a.d.*; ', doc=slash_doc,
         wide=('interface Wide {', lambda i: f'int w{i}(int a);', '}'), groups=1500),
    Lang('c', '.c',
         lambda i: (f'struct S{i} {{ int a; int b; }}; typedef int T{i}; enum E{i} {{ A{i}, B{i} }}; '
                    f'int f{i}(int a); static int s{i}(int a) {{ return a; }} '
                    f'/** Adds {i}. */ int g{i}(int x) {{ return f{i}(x) + s{i}(x); }}'),
         doc=slash_doc, wide=('struct Wide {', lambda i: f'int w{i};', '};'), groups=1500),
    Lang('cpp', '.cpp',
         lambda i: (f'namespace n{i} {{ class C{i} : public B {{ public: int m{i}(int a) {{ return g(a); }} void d(); }}; }} '
                    f'void n{i}::C{i}::d() {{ k{i}(); }} struct S{i} {{ int a; }}; enum class E{i} {{ A }}; '
                    f'int f{i}(int a) {{ return obj.run(a); }}'),
         doc=slash_doc, wide=('struct Wide {', lambda i: f'int w{i}(int a);', '};'), groups=1200),
    Lang('csharp', '.cs',
         lambda i: (f'namespace N{i} {{ public class C{i} {{ public int M{i}(int a) {{ return G(a) + h.K(a); }} }} '
                    f'interface I{i} {{ void X(); }} struct S{i} {{ int a; }} enum E{i} {{ A }} }}'),
         head='using System; using System.Text; ', doc=lambda t: f'/// {t}',
         wide=('public interface Wide {', lambda i: f'int W{i}(int a);', '}'), groups=1500),
    Lang('ruby', '.rb',
         lambda i: (f"require 'm{i}'; require_relative './r{i}'; module M{i}; class C{i} < B; "
                    f"def m{i}(a); g{i}(a); o.k(a); end; private def p{i}; end; end; end; def f{i}(x); x; end"),
         sep='; ', doc=hash_doc, groups=1500),
    Lang('php', '.php',
         lambda i: (f'use B\\C{i}; function f{i}($a) {{ return g{i}($a); }} '
                    f'class C{i} extends B {{ public function m{i}($x) {{ return $this->k($x); }} '
                    f'private function p{i}() {{}} }} interface I{i} {{ public function x(); }} '
                    f'trait T{i} {{ function t() {{ return h{i}(); }} }}'),
         head='<?php namespace A; ', doc=slash_doc, groups=1500),
    Lang('swift', '.swift',
         lambda i: (f'import M{i}; func f{i}(_ a: Int) -> Int {{ return g{i}(a) }}; '
                    f'class C{i}: B {{ init() {{}}; func m{i}() -> Int {{ return o.k(1) }}; deinit {{}} }}; '
                    f'protocol P{i} {{ func p{i}() }}'),
         sep='; ', doc=lambda t: f'/// {t}',
         wide=('protocol Wide {', lambda i: f'func w{i}(a: Int);', '}'), groups=1500),
    Lang('kotlin', '.kt',
         lambda i: (f'fun f{i}(a: Int): Int {{ return g{i}(a); }}; class C{i} : B() {{ fun m{i}(): Int = o.k(1); }}; '
                    f'object O{i} {{ fun o(): Int = 2; }}'),
         head='import a.b.C\nimport a.d.*\n', sep='; ', doc=slash_doc,
         wide=('interface Wide {', lambda i: f'fun w{i}(a: Int);', '}'), groups=1500),
    Lang('scala', '.scala',
         lambda i: (f'import a.b{i}._; def f{i}(a: Int): Int = g{i}(a); class C{i} extends B {{ def m{i}(x: Int) = x }}; '
                    f'trait T{i} {{ def t: Int }}; object O{i} {{ def o = 1 }}'),
         sep='; ', doc=slash_doc, wide=('trait Wide {', lambda i: f'def w{i}(a: Int): Int;', '}'), groups=300),
    Lang('lua', '.lua',
         lambda i: (f'local m{i} = require("a.b{i}") function f{i}(a) return g{i}(a) end '
                    f'local function l{i}(x) return x end function M.k{i}(y) return o:run(y) end'),
         head='local M = {} ', doc=lambda t: f'-- {t}', groups=1500),
    Lang('elixir', '.ex',
         lambda i: (f'defmodule M{i} do @doc "Adds {i}."; def f{i}(a), do: g{i}(a); '
                    f'defp p{i}(x), do: x; alias A.B{i}; import C{i}; end'),
         sep='; ', doc=hash_doc, groups=1500),
    Lang('dart', '.dart',
         lambda i: (f'int f{i}(int a) {{ return g{i}(a); }} class C{i} extends B {{ int m{i}(int x) {{ return x; }} }} '
                    f'enum E{i} {{ a, b }} mixin X{i} {{}} int _p{i}() => 1;'),
         head="import 'package:a/b.dart'; import 'package:c/d.dart'; ", doc=lambda t: f'/// {t}',
         wide=('abstract class Wide {', lambda i: f'int w{i}(int a);', '}'), groups=1000),
    Lang('zig', '.zig',
         lambda i: (f'pub fn f{i}(a: i32) i32 {{ return g{i}(a); }} '
                    f'const S{i} = struct {{ a: i32, pub fn m{i}(self: S{i}) i32 {{ return self.a; }} }}; '
                    f'pub var v{i}: i32 = {i}; fn p{i}() void {{}}'),
         head='const std = @import("std"); ', doc=lambda t: f'/// {t}',
         wide=('pub const Wide = struct {', lambda i: f'w{i}: i32,', '};'), groups=1500),
    Lang('bash', '.sh',
         lambda i: f'f{i}() {{ g{i} "$1"; }}; function h{i} {{ echo {i}; }}; source ./x{i}.sh',
         sep='; ', doc=hash_doc, groups=2500),
    Lang('ocaml', '.ml',
         lambda i: (f'open M{i} (** Adds {i}. *) let f{i} x = g{i} x type t{i} = {{ a : int; b : string }} '
                    f'module N{i} = struct let k = {i} end'),
         doc=lambda t: f'(** {t} *)', groups=1500),
    Lang('objc', '.m',
         lambda i: (f'@interface C{i} : NSObject @property int a{i}; @property NSString *s{i}; - (int)m{i}:(int)x; @end '
                    f'@implementation C{i} - (int)m{i}:(int)x {{ return [self k:x]; }} @end '
                    f'int f{i}(int a) {{ return a; }} typedef int T{i}; @protocol P{i} - (void)p; @end'),
         doc=slash_doc, groups=1200),
    Lang('css', '.css',
         lambda i: (f'@import url("a{i}.css"); .c{i} > a:hover, #d{i} {{ color: red; margin: {i}px }} '
                    f'@keyframes k{i} {{ from {{ opacity: 0 }} to {{ opacity: 1 }} }} /* note {i} */'),
         doc=lambda t: f'/* {t} */', groups=2000),
    Lang('html', '.html',
         lambda i: f'<div id="d{i}" class="c"><my-el{i}>t{i}</my-el{i}><a href="#x{i}">l</a><!-- c{i} --></div>',
         head='<!DOCTYPE html><html><body>', tail='</body></html>', doc=lambda t: f'<!-- {t} -->', groups=3000),
    Lang('json', '.json',
         lambda i: f'"k{i}": {{"a": [1, 2.5, "s{i}"], "b": true, "c": null}}',
         head='{', tail='}', sep=', ', groups=5000, long=json_lines),
    Lang('toml', '.toml',
         lambda i: f'k{i} = {{ a = [1, 2], b = "s{i}", c = true }}',
         head='t = { ', tail=' }', sep=', ', doc=hash_doc, groups=5000,
         long=keyed_lines(lambda k: f't{k} = {{ ', ' }')),
    Lang('vue', '.vue',
         lambda i: f'<div :id="d{i}"><span v-if="x{i}">t{i}</span><my-item{i} @click="f{i}()"></my-item{i}></div>',
         head='<template><section>', tail='</section></template><script>export default { name: "Wide" }</script>',
         doc=lambda t: f'<!-- {t} -->', groups=3000),
    Lang('rescript', '.res',
         lambda i: (f'let f{i} = a => g{i}(a); type t{i} = {{a: int, b: string}}; '
                    f'module M{i} = {{ let k = {i} }}'),
         sep='; ', doc=slash_doc, groups=1500),
    Lang('solidity', '.sol',
         lambda i: (f'import "./a{i}.sol"; contract C{i} is B {{ event E{i}(uint a); struct S{i} {{ uint a; }} '
                    f'enum K{i} {{ A, B }} function f{i}(uint a) public returns (uint) {{ return g(a); }} '
                    f'function p{i}() private {{}} }}'),
         head='pragma solidity ^0.8.0; ', doc=lambda t: f'/// {t}', groups=1200),
    Lang('tlaplus', '.tla',
         lambda i: f'Op{i}(a, b) == a + b * {i} F{i}[x \\in Nat] == x + {i} C{i} == Op{i}(1, 2)',
         head='---- MODULE Wide ---- EXTENDS Naturals ', tail=' ====', doc=lambda t: f'\\* {t}', groups=600),
    Lang('elisp', '.el',
         lambda i: (f'(defun f{i} (a) "Adds {i}." (g{i} a)) (defvar v{i} {i}) (defconst c{i} 2) '
                    f'(defmacro m{i} (x) x) (defun --p{i} () nil) (require \'r{i})'),
         doc=lambda t: f';; {t}', groups=1500),
    Lang('julia', '.jl',
         lambda i: (f'function f{i}(a); g{i}(a); end; h{i}(x) = x + {i}; struct S{i}; a::Int; end; '
                    f'abstract type A{i} end; module M{i} end; const C{i} = 1; macro m{i}(x); x; end; import Base.x{i}'),
         sep='; ', doc=hash_doc, groups=1200),
    # Elm declarations each start a line, so its long lines are a union type with many variants and
    # a list of calls.
    Lang('elm', '.elm', lambda i: f'A{i} Int', head='module Wide exposing (..)\ntype T = ', sep=' | ',
         doc=lambda t: f'-- {t}', groups=6000, long=elm_lines),
    Lang('yaml', '.yaml',
         lambda i: f'k{i}: {{a: [1, 2], b: "s{i}", c: true}}', head='wide: {', tail='}', sep=', ',
         doc=hash_doc, groups=5000, long=keyed_lines(lambda k: f'wide{k}: {{', '}')),
]


# The three large cases of the issue's table: one line, 10,000 declarations each.
def big_cases(count):
    return [
        ('typescript', 'one-line/exported-functions.ts',
         ' '.join(f'export function f{i}(x: number): number {{ return x + {i}; }}' for i in range(count)) + '\n'),
        ('c', 'one-line/functions.c', ' '.join(f'int f{i}(int x) {{ return x + {i}; }}' for i in range(count)) + '\n'),
        ('css', 'one-line/rules.css', ' '.join(f'.r{i} {{ color: red; margin: {i}px; }}' for i in range(count)) + '\n'),
    ]


def names(count, fmt='a{}'):
    return [fmt.format(i) for i in range(count)]


# Lists of many names, each file under the parse limit of 1 MiB: the export clause is the issue's
# file, 946 KB.
def wide_lists(scale):
    def n(count):
        return max(2, int(count * scale))
    return [
        ('javascript', 'wide/export-from.js', 'export {' + ','.join(names(n(135000))) + '} from "m"\n'),
        ('javascript', 'wide/export-as.js', 'export {' + ','.join(names(n(60000), 'a{0} as b{0}')) + '}\n'),
        ('javascript', 'wide/import-from.js', 'import {' + ','.join(names(n(135000))) + '} from "m"\n'),
        ('javascript', 'wide/export-const.js', 'export const {' + ','.join(names(n(135000))) + '} = x\n'),
        ('javascript', 'wide/export-star-as.js', ''.join(f'export * as a{i} from "m"\n' for i in range(n(37000)))),
        ('javascript', 'wide/module-exports.js', 'module.exports = {' + ','.join(names(n(135000))) + '}\n'),
        ('javascript', 'wide/object.js', 'const o = {' + ','.join(names(n(80000), 'a{0}:{0}')) + '}\n'),
        ('javascript', 'wide/array.js', 'const o = [' + ','.join(names(n(135000))) + ']\n'),
        ('typescript', 'wide/enum.ts', 'enum E {' + ','.join(names(n(135000))) + '}\n'),
        ('python', 'wide/from-import.py', 'from m import ' + ','.join(names(n(135000))) + '\n'),
        ('python', 'wide/all.py', '__all__ = [' + ','.join(names(n(100000), "'a{}'")) + ']\n' +
         ''.join(f'def a{i}(): pass\n' for i in range(0, n(100000), 100))),
        ('rust', 'wide/pub-use.rs', 'pub use m::{' + ','.join(names(n(135000))) + '};\n'),
        ('go', 'wide/params.go', 'package p\nfunc F(' + ','.join(names(n(95000), 'a{} int')) + ') {}\n'),
        ('java', 'wide/enum.java', 'enum E {' + ','.join(names(n(135000))) + '}\n'),
        ('c', 'wide/enum.c', 'enum E {' + ','.join(names(n(135000))) + '};\n'),
        ('c', 'wide/params.c', 'void f(' + ','.join(names(n(95000), 'int a{}')) + ') {}\n'),
    ]


# Nested function declarations, one opening per line, closed at the end.
NESTING = {
    'typescript': ('.ts', lambda i: f'function f{i}(a: number): number {{', '}'),
    'javascript': ('.js', lambda i: f'function f{i}(a) {{', '}'),
    'rust': ('.rs', lambda i: f'fn f{i}(a: i32) -> i32 {{', '}'),
    'lua': ('.lua', lambda i: f'function f{i}(a)', 'end'),
}


def nested(depth, opener, closer):
    return '\n'.join(opener(i) for i in range(depth)) + '\n' + '\n'.join(closer for _ in range(depth)) + '\n'


def write(out, rel, text):
    path = os.path.join(out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)
    return rel


def build(out, scale=1.0, depths=(1000, 5000, 10000), bundles_dir=None, groups=GROUP_NAMES, deep_scale=1.0,
          wide_scale=1.0):
    """Writes the corpus's chosen groups; returns the manifest's (language, relative path) pairs."""
    entries = []
    if 'long' in groups:
        entries += long_group(out, scale, bundles_dir)
    if 'nesting' in groups:
        for language, (ext, opener, closer) in NESTING.items():
            for depth in depths:
                entries.append((language, write(out, f'nesting/{language}-{depth}{ext}', nested(depth, opener, closer))))
    generated = (deep_cases.build(deep_scale) if 'deep' in groups else []) + \
        (wide_cases.build(wide_scale) + wide_lists(wide_scale) if 'wide' in groups else []) + \
        (hostile_cases.build() if 'hostile' in groups else []) + \
        (recovery_cases.build() if 'recovery' in groups else [])
    entries += [(language, write(out, rel, text)) for language, rel, text in generated]
    with open(os.path.join(out, 'manifest.tsv'), 'w', encoding='utf-8') as m:
        m.writelines(f'{language}\t{rel}\n' for language, rel in entries)
    return entries


def long_group(out, scale, bundles_dir):
    entries = []
    for lang in LANGS:
        groups = max(2, int(lang.groups * scale))
        entries.append((lang.name, write(out, f'one-line/{lang.name}{lang.ext}', lang.one_line(groups))))
        text = lang.long_lines(groups)
        entries.append((lang.name, write(out, f'long-lines/{lang.name}{lang.ext}', text)))
    for language, rel, text in big_cases(max(2, int(10000 * scale))):
        entries.append((language, write(out, rel, text)))
    if bundles_dir:
        for name, source in BUNDLES:
            path = os.path.join(bundles_dir, 'node_modules', source)
            if os.path.isfile(path):
                with open(path, 'rb') as f:
                    data = f.read()
                os.makedirs(os.path.join(out, 'bundles'), exist_ok=True)
                with open(os.path.join(out, 'bundles', name), 'wb') as f:
                    f.write(data)
                entries.append((job_language(name), f'bundles/{name}'))
    return entries


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('out')
    parser.add_argument('--scale', type=float, default=1.0, help='multiplies every declaration count')
    parser.add_argument('--nesting', default='1000,5000,10000', help='nesting depths, comma-separated')
    parser.add_argument('--group', default=','.join(GROUP_NAMES),
                        help=f'groups to write, comma-separated (of {", ".join(GROUP_NAMES)})')
    parser.add_argument('--deep-scale', type=float, default=1.0,
                        help="multiplies every depth of the deep group but the issue's cases")
    parser.add_argument('--wide-scale', type=float, default=1.0,
                        help="multiplies every list length of the wide group but the issue's case")
    parser.add_argument('--bundles', default=os.path.join(HERE, 'bundles'),
                        help='folder of the installed bundle packages (node_modules inside)')
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    depths = [int(d) for d in args.nesting.split(',') if d]
    entries = build(out, args.scale, depths, args.bundles, parse_groups(args.group), args.deep_scale,
                    args.wide_scale)
    print(f'{len(entries)} files in {out}')


if __name__ == '__main__':
    main()
