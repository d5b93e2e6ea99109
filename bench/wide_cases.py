"""Wide lists for the long-line benchmark: export and import lists, call arguments, array and object
literals, enum members and parameter lists of 100,000 elements each, in TypeScript, JavaScript,
Python, Rust, Go, C and Java; and the issue's export list of 135,000 names. Elements are short so
that every file stays below 1 MiB, the largest file the digest parses (a larger one is declined
before the parse).
"""

COUNT = 100000


class Wide:
    """`head`, then `item(i)` for every element joined by `sep`, then `tail`."""

    def __init__(self, language, ext, name, head, item, tail, sep=', ', count=COUNT, fixed=False):
        self.language, self.ext, self.name = language, ext, name
        self.head, self.item, self.tail, self.sep = head, item, tail, sep
        self.count, self.fixed = count, fixed

    def size(self, scale):
        return self.count if self.fixed else max(2, int(self.count * scale))

    def text(self, count):
        return self.head + self.sep.join(self.item(i) for i in range(count)) + self.tail

    def rel(self, count):
        return f'wide/{self.language}-{self.name}-{count}{self.ext}'


def name(prefix):
    return lambda i: f'{prefix}{i}'


CASES = [
    Wide('typescript', '.ts', 'export-from', 'export {', name('a'), '} from "m"\n', sep=',', count=135000, fixed=True),
    Wide('typescript', '.ts', 'import-list', 'import { ', name('a'), ' } from "m";\n'),
    Wide('typescript', '.ts', 'enum', 'export enum E { ', name('A'), ' }\n'),
    Wide('typescript', '.ts', 'parameters', 'export function f(', lambda i: f'a{i}:T', '): void {}\n', sep=','),
    Wide('typescript', '.ts', 'object', 'export const o = {', lambda i: f'k{i}:0', '};\n', sep=','),
    Wide('javascript', '.js', 'export-list', 'export { ', name('a'), ' };\n'),
    Wide('javascript', '.js', 'call-arguments', 'f(', name('a'), ');\n'),
    Wide('javascript', '.js', 'array', 'const v = [', str, '];\n'),
    Wide('python', '.py', 'import-list', 'from m import (', name('a'), ')\n'),
    Wide('python', '.py', 'call-arguments', 'f(', name('a'), ')\n'),
    Wide('python', '.py', 'list', 'v = [', str, ']\n'),
    Wide('python', '.py', 'dict', 'd = {', lambda i: f'k{i}:0', '}\n', sep=','),
    Wide('python', '.py', 'parameters', 'def f(', name('a'), '):\n    return a0\n'),
    Wide('rust', '.rs', 'use-list', 'use m::{', name('a'), '};\n'),
    Wide('rust', '.rs', 'call-arguments', 'fn main() { f(', name('a'), '); }\n'),
    Wide('rust', '.rs', 'array', 'static V: [i32; 1] = [', str, '];\n'),
    Wide('rust', '.rs', 'enum', 'pub enum E { ', name('A'), ' }\n'),
    Wide('rust', '.rs', 'parameters', 'pub fn f(', lambda i: f'a{i}:T', ') {}\n', sep=','),
    Wide('go', '.go', 'imports', 'package p\n\nimport (\n', lambda i: f'"m{i}"', '\n)\n', sep='\n'),
    Wide('go', '.go', 'call-arguments', 'package p\n\nfunc g() { f(', name('a'), ') }\n'),
    Wide('go', '.go', 'slice', 'package p\n\nvar V = []int{', str, '}\n'),
    Wide('go', '.go', 'parameters', 'package p\n\nfunc F(', name('a'), ' int) {}\n'),
    Wide('c', '.c', 'enum', 'enum E {\n', name('A'), '\n};\n', sep=',\n'),
    Wide('c', '.c', 'call-arguments', 'void g(void) { f(', name('a'), '); }\n'),
    Wide('c', '.c', 'array', 'int v[] = {', str, '};\n'),
    Wide('c', '.c', 'parameters', 'void f(', lambda i: f'T a{i}', ');\n', sep=','),
    Wide('java', '.java', 'enum', 'enum E {\n', name('A'), '\n}\n', sep=',\n'),
    Wide('java', '.java', 'call-arguments', 'class C { void g() { f(', name('a'), '); } }\n'),
    Wide('java', '.java', 'array', 'class C { int[] v = {', str, '}; }\n'),
    Wide('java', '.java', 'parameters', 'class C { void f(', lambda i: f'T a{i}', ') {} }\n', sep=','),
]


def build(scale=1.0):
    """The wide files: (language, relative path, text) triples."""
    return [(case.language, case.rel(case.size(scale)), case.text(case.size(scale))) for case in CASES]
