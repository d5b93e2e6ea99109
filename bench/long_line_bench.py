#!/usr/bin/env python3
"""Digest against bare parse, file by file, over the long-line corpus (long_line_corpus.py).

For each file of CORPUS/manifest.tsv it runs `tarnid-parse --digest CORPUS` on a manifest of that
one file and, beside it, the bare parse of the same file (tarnid_bench_bare_parse: read, UTF-16,
parse, free, with the same grammar), each as a process of its own, and prints both peaks (the
processes' ru_maxrss) and times, the digest's excess over the bare peak against the allowance of
64 MB, its time as a multiple of the bare parse's against 3, and the file's digest line (job 0), so
that two runs with different binaries can be compared line by line. Nested files are shown but not
held to the limits.

  long_line_bench.py CORPUS [--bin TARNID] [--bare BARE] [--only REGEX] [--repeat N] [--clock wall]
  long_line_bench.py CORPUS --compare BIN_A BIN_B [--only REGEX]   # both binaries' digest lines, diffed
"""
import argparse
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ALLOWANCE_MB = 64
TIME_FACTOR = 3


class Run:
    def __init__(self, status, out, err, peak_mb, wall, cpu):
        self.status, self.out, self.err = status, out, err
        self.peak_mb, self.wall, self.cpu = peak_mb, wall, cpu


# A child's ru_maxrss starts from its parent's resident size at the fork, which exec keeps, so this
# script's own 10 MB or so would be the floor of every peak. /usr/bin/time forks from a small
# process and reports its child's peak alone.
TIME = '/usr/bin/time'


def measured(argv, max_mb, timeout):
    """Runs argv as a process of its own; its peak memory, wall-clock and processor time."""
    def limit():
        if max_mb:
            resource.setrlimit(resource.RLIMIT_AS, (max_mb << 20, max_mb << 20))
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile('r') as peak:
        if os.access(TIME, os.X_OK):
            argv = [TIME, '-q', '-f', '%M', '-o', peak.name] + argv
        start = time.monotonic()
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=err, preexec_fn=limit,
                                start_new_session=True)
        deadline = start + timeout
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                os.killpg(proc.pid, signal.SIGKILL)
                pid, status, usage = os.wait4(proc.pid, 0)
                break
            time.sleep(0.005)
        wall = time.monotonic() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        reported = peak.read().split()
        peak_kib = int(reported[-1]) if reported and reported[-1].isdigit() else usage.ru_maxrss
        return Run(proc.returncode, out.read().decode('utf-8', 'replace'), err.read().decode('utf-8', 'replace'),
                   peak_kib * 1024 / 1e6, wall, usage.ru_utime + usage.ru_stime)


def best(runs, clock):
    """The quickest of repeated runs: timings are disturbed upwards only."""
    return min(runs, key=clock)


def read_manifest(corpus):
    with open(os.path.join(corpus, 'manifest.tsv'), encoding='utf-8') as m:
        return [tuple(line.rstrip('\n').split('\t', 1)) for line in m if '\t' in line]


def held_to_limits(rel):
    return not rel.startswith('nesting/')


def table(args, entries):
    clock = (lambda r: r.wall) if args.clock == 'wall' else (lambda r: r.cpu)
    print(f'digest: {args.bin}\nbare parse: {args.bare}\n'
          f'times are {"wall-clock" if args.clock == "wall" else "processor (user + system)"} seconds, '
          f'best of {args.repeat}; peaks in MB (10^6 bytes); limits: digest peak <= bare peak + '
          f'{ALLOWANCE_MB} MB, digest time <= {TIME_FACTOR} x bare time (nesting not held to them)')
    header = (f'{"file":34} {"bytes":>9} {"lines":>6} | {"digest MB":>9} {"s":>7} | {"bare MB":>7} {"s":>6} | '
              f'{"+MB":>7} {"x time":>7} | {"":4} digest line')
    print(header)
    print('-' * len(header))
    failed = 0
    with tempfile.TemporaryDirectory() as scratch:
        for language, rel in entries:
            path = os.path.join(args.corpus, rel)
            manifest = os.path.join(scratch, 'one.tsv')
            with open(manifest, 'w', encoding='utf-8') as m:
                m.write(f'{language}\t{rel}\n')
            digest = best([measured([args.bin, '--digest', args.corpus, manifest], args.max_mb, args.timeout)
                           for _ in range(args.repeat)], clock)
            bare = best([measured([args.bare, path], 0, args.timeout) for _ in range(args.repeat)], clock)
            with open(path, 'rb') as f:
                data = f.read()
            lines = data.count(b'\n') + (0 if data.endswith(b'\n') else 1)
            line = digest.out.split('\n', 1)[0] if digest.status == 0 else f'failed with status {digest.status}'
            if bare.status != 0:
                line += f' (bare parse failed: {bare.err.strip()})'
            over = digest.peak_mb - bare.peak_mb
            factor = clock(digest) / clock(bare) if clock(bare) > 0 else float('inf')
            verdict = '-'
            if held_to_limits(rel):
                ok = digest.status == 0 and over <= ALLOWANCE_MB and factor <= TIME_FACTOR
                verdict = 'ok' if ok else 'OVER'
                failed += not ok
            print(f'{rel:34} {len(data):9} {lines:6} | {digest.peak_mb:9.1f} {clock(digest):7.2f} | '
                  f'{bare.peak_mb:7.1f} {clock(bare):6.2f} | {over:7.1f} {factor:7.1f} | {verdict:4} {line}',
                  flush=True)
            if args.stages:
                print(f'{"":34}   stages: {stage_split(args.stages, path, language, args.timeout)}', flush=True)
    print(f'{failed} file(s) over a limit' if failed else 'every file within the limits')
    return 1 if failed else 0


def stage_split(bench, path, language, timeout):
    """The digest's time per stage as tarnid_bench reports it for this one file (its own build)."""
    with tempfile.NamedTemporaryFile('w', suffix='.tsv', encoding='utf-8') as m:
        m.write(f'{language}\t{path}\n')
        m.flush()
        run = measured([bench, m.name], 0, timeout)
    stages, inside = [], False
    for line in run.out.splitlines():
        if line.startswith('time per stage'):
            inside = True
        elif line.startswith('per job language'):
            break
        elif inside:
            fields = line.split()
            stages.append(f'{" ".join(fields[:-3])} {fields[-3]}')
    return ', '.join(stages) if stages else f'failed with status {run.status}'


def compare(args, entries):
    """Both binaries digest the chosen files in one run each, side by side; every differing line is
    printed."""
    with tempfile.NamedTemporaryFile('w', suffix='.tsv', encoding='utf-8') as manifest:
        manifest.writelines(f'{language}\t{rel}\n' for language, rel in entries)
        manifest.flush()
        procs = [subprocess.Popen([b, '--digest', args.corpus, manifest.name], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE) for b in args.compare]
        outputs = [p.communicate() for p in procs]
    a, b = (out.decode('utf-8', 'replace').splitlines() for out, _ in outputs)
    differences = 0
    for i in range(max(len(a), len(b))):
        left = a[i] if i < len(a) else '(missing)'
        right = b[i] if i < len(b) else '(missing)'
        if left != right:
            differences += 1
            print(f'- {left}\n+ {right}')
    for binary, proc, (_, err) in zip(args.compare, procs, outputs):
        if proc.returncode != 0 or err:
            differences += 1
            print(f'{binary}: status {proc.returncode} {err.decode("utf-8", "replace").strip()}')
    print(f'{len(entries)} files: ' + (f'{differences} difference(s)' if differences else
                                       f'identical ({a[-1] if a else "no output"})'))
    return 1 if differences else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument('corpus')
    parser.add_argument('--bin', default=os.path.join(ROOT, 'build/release/tarnid-parse/tarnid-parse'),
                        help='the tarnid-parse binary to measure')
    parser.add_argument('--bare', default=os.path.join(ROOT, 'build/release/bench/tarnid_bench_bare_parse'),
                        help='the bare-parse program')
    parser.add_argument('--only', help='only files whose relative path matches this regular expression')
    parser.add_argument('--repeat', type=int, default=1, help='runs per file; the quickest counts')
    parser.add_argument('--clock', choices=('cpu', 'wall'), default='cpu',
                        help='processor time (steadier on a shared machine) or wall-clock time')
    parser.add_argument('--max-mb', type=int, default=16000,
                        help='address-space limit of each digest process in MB (0: none), so that a '
                             'runaway run fails instead of exhausting the machine')
    parser.add_argument('--timeout', type=float, default=600, help='seconds before a process is killed')
    parser.add_argument('--stages', metavar='TARNID_BENCH',
                        help='also print the time per stage from this tarnid_bench (its own build)')
    parser.add_argument('--compare', nargs=2, metavar=('BIN_A', 'BIN_B'),
                        help='diff the digest lines of two binaries over the files')
    args = parser.parse_args()
    args.corpus = os.path.abspath(args.corpus)
    entries = read_manifest(args.corpus)
    if args.only:
        entries = [e for e in entries if re.search(args.only, e[1])]
    if not entries:
        sys.exit(f'{args.corpus}: no files')
    sys.exit(compare(args, entries) if args.compare else table(args, entries))


if __name__ == '__main__':
    main()
