#!/usr/bin/env python3
"""Builds the benchmark corpus from sources present on a machine of this kind: the system C and
C++ headers, the Python standard library and the JDK's sources (unpacked from src.zip), plus Go
and Ruby sources when they are installed. Writes a manifest of "language<TAB>absolute path"
lines, the job language taken from the tables by file name and extension.

usage: make_corpus.py OUTPUT_DIR   (writes OUTPUT_DIR/manifest.tsv)
"""
import glob
import json
import os
import sys
import sysconfig
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = json.load(open(os.path.join(HERE, '..', 'tarnid-parse', 'data', 'tables.json')))


def job_language(path):
    name = os.path.basename(path).lower()
    if name in TABLES['bareFilenameToLanguage']:
        return TABLES['bareFilenameToLanguage'][name]
    dot = name.rfind('.')
    return TABLES['extToLanguage'].get(name[dot:], 'unknown') if dot > 0 else 'unknown'


def files_under(root, exts):
    for top, _dirs, files in os.walk(root):
        for f in files:
            p = os.path.join(top, f)
            if os.path.splitext(f)[1].lower() in exts and os.path.isfile(p) and not os.path.islink(p):
                yield p


def main():
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    roots = [('/usr/include', {'.h', '.hpp', '.hh', '.hxx', '.c', '.cc', '.cpp', '.tcc'})]
    stdlib = sysconfig.get_paths()['stdlib']
    for lib in sorted({stdlib} | set(glob.glob('/usr/lib/python3.*'))):
        roots.append((lib, {'.py'}))
    jdk = [z for z in sorted(glob.glob('/usr/lib/jvm/*/lib/src.zip')) if os.path.isfile(z)]
    if jdk:
        target = os.path.join(out, 'jdk')
        if not os.path.isdir(target):
            with zipfile.ZipFile(jdk[0]) as z:
                z.extractall(target, [n for n in z.namelist() if n.endswith('.java')])
        roots.append((target, {'.java'}))
    for extra, exts in (('/usr/lib/go/src', {'.go'}), ('/usr/share/go/src', {'.go'}),
                        ('/usr/lib/ruby', {'.rb'})):
        if os.path.isdir(extra):
            roots.append((extra, exts))

    seen, lines = set(), []
    for root, exts in roots:
        for p in files_under(root, exts):
            real = os.path.realpath(p)
            if real in seen:
                continue
            seen.add(real)
            lines.append(f'{job_language(p)}\t{p}\n')
    with open(os.path.join(out, 'manifest.tsv'), 'w', encoding='utf-8', errors='surrogateescape') as m:
        m.writelines(lines)
    counts = {}
    for line in lines:
        counts[line.split('\t', 1)[0]] = counts.get(line.split('\t', 1)[0], 0) + 1
    print(f'{len(lines)} files:', ', '.join(f'{k} {v}' for k, v in sorted(counts.items(), key=lambda kv: -kv[1])))


if __name__ == '__main__':
    main()
