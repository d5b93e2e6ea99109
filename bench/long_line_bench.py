#!/usr/bin/env python3
"""Digest against bare parse, file by file, over the long-line corpus (long_line_corpus.py).

For each file of CORPUS/manifest.tsv it runs `tarnid-parse --digest CORPUS` on a manifest of that
one file and, beside it, the bare parse of the same file (tarnid_bench_bare_parse: read, UTF-16,
parse, free, with the same grammar), each as a process of its own, and prints both peaks (the
processes' ru_maxrss) and times, the digest's excess over the bare peak against the allowance of
64 MB, its time as a multiple of the bare parse's against the limit of the file's group, and the
file's digest line (job 0), so that two runs with different binaries can be compared line by
line. A process that crashes or runs out of time is reported as such; a bare parse that runs over
the parse budget (as recovery files do) is shown with its time, which stays the floor. The long
group's time limit is 3 times the bare parse; the deep, wide, hostile and recovery groups' is 3
times the bare parse and 0.3 s, and the recovery group's at most 6 s (the parse budget and a
second); nesting files are shown but not held to the limits.

  long_line_bench.py CORPUS [--group G,..] [--only REGEX] [--bin TARNID] [--bare BARE] [--repeat N]
                     [--clock wall] [--record DIGESTS.tsv]
  long_line_bench.py CORPUS --compare A B [--group G,..] [--only REGEX]
      # diffs the digest lines of A and B, each a binary or a --record file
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

from long_line_corpus import GROUP_NAMES, group_of, parse_groups

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ALLOWANCE_MB = 64
# Time limits per group: (factor, seconds) allows the digest factor x bare time + seconds, and a
# third element caps that; None shows the files without holding them to a limit. The recovery
# files end at the parse budget (5 s), bare parse and digest alike, so only a cap holds them there.
TIME_LIMITS = {'long': (3, 0.0), 'deep': (3, 0.3), 'wide': (3, 0.3), 'hostile': (3, 0.3), 'recovery': (3, 0.3, 6.0),
               'nesting': None}


class Run:
    """`status` is the exit status of the process waited for, `signal` the signal that ended the
    measured program (0: none); a process killed at the time-out has `timed_out` set."""

    def __init__(self, status, signal_number, timed_out, out, err, peak_mb, wall, cpu):
        self.status, self.signal, self.timed_out, self.out, self.err = status, signal_number, timed_out, out, err
        self.peak_mb, self.wall, self.cpu = peak_mb, wall, cpu

    def ok(self):
        return self.status == 0 and not self.signal and not self.timed_out

    def failure(self, timeout):
        if self.timed_out:
            return f'timed out after {timeout:g} s'
        if self.signal:
            return f'crashed ({signal_name(self.signal)})'
        return f'failed with status {self.status}'


def signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return f'signal {number}'


# A child's ru_maxrss starts from its parent's resident size at the fork, which exec keeps, so this
# script's own 10 MB or so would be the floor of every peak. /usr/bin/time forks from a small
# process and reports its child's peak alone; it exits with 128 + N when its child dies of signal N,
# and says so in its report, which tells that apart from an exit status of 128 + N.
TIME = '/usr/bin/time'
TERMINATED = re.compile(r'Command terminated by signal (\d+)')


def measured(argv, max_mb, timeout):
    """Runs argv as a process of its own; its peak memory, wall-clock and processor time."""
    def limit():
        if max_mb:
            resource.setrlimit(resource.RLIMIT_AS, (max_mb << 20, max_mb << 20))
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile('r') as peak:
        timed = os.access(TIME, os.X_OK)
        if timed:
            argv = [TIME, '-f', '%M', '-o', peak.name] + argv
        start = time.monotonic()
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=err, preexec_fn=limit,
                                start_new_session=True)
        deadline = start + timeout
        timed_out = False
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                timed_out = True
                os.killpg(proc.pid, signal.SIGKILL)
                pid, status, usage = os.wait4(proc.pid, 0)
                break
            time.sleep(0.005)
        wall = time.monotonic() - start
        code = os.waitstatus_to_exitcode(status)
        report = peak.read()
        signalled = TERMINATED.search(report) if timed else None
        signal_number = int(signalled.group(1)) if signalled else max(0, -code)
        reported = report.split()
        peak_kib = int(reported[-1]) if reported and reported[-1].isdigit() else usage.ru_maxrss
        out.seek(0)
        err.seek(0)
        return Run(code, signal_number, timed_out,
                   out.read().decode('utf-8', 'replace'), err.read().decode('utf-8', 'replace'),
                   peak_kib * 1024 / 1e6, wall, usage.ru_utime + usage.ru_stime)


def best(runs, clock):
    """The quickest of repeated runs: timings are disturbed upwards only."""
    return min(runs, key=clock)


def read_manifest(corpus):
    with open(os.path.join(corpus, 'manifest.tsv'), encoding='utf-8') as m:
        return [tuple(line.rstrip('\n').split('\t', 1)) for line in m if '\t' in line]


def time_limit(rel, bare_seconds):
    """The digest's time allowed beside a bare parse of bare_seconds; None when not held to one."""
    rule = TIME_LIMITS[group_of(rel)]
    if rule is None:
        return None
    allowed = rule[0] * bare_seconds + rule[1]
    return min(allowed, rule[2]) if len(rule) > 2 else allowed


def limits_text():
    def rule_text(rule):
        if rule is None:
            return 'not held to the limits'
        return f'digest time <= {rule[0]} x bare time' + (f' + {rule[1]:g} s' if rule[1] else '') + \
            (f', at most {rule[2]:g} s' if len(rule) > 2 else '')
    rules = dict.fromkeys(TIME_LIMITS[g] for g in GROUP_NAMES)
    groups = {rule: ', '.join(g for g in GROUP_NAMES if TIME_LIMITS[g] == rule) for rule in rules}
    return f'digest peak <= bare peak + {ALLOWANCE_MB} MB; ' + '; '.join(f'{groups[r]}: {rule_text(r)}' for r in rules)


def digest_line(run, rel, timeout):
    """The file's line of the digest output, or what became of the process."""
    if run.ok():
        return run.out.split('\n', 1)[0]
    return f'{run.failure(timeout)} {rel}'


def table(args, entries):
    clock = (lambda r: r.wall) if args.clock == 'wall' else (lambda r: r.cpu)
    print(f'digest: {args.bin}\nbare parse: {args.bare}\n'
          f'times are {"wall-clock" if args.clock == "wall" else "processor (user + system)"} seconds, '
          f'best of {args.repeat}; peaks in MB (10^6 bytes)\nlimits: {limits_text()}')
    width = max(34, *(len(rel) for _, rel in entries))
    header = (f'{"file":{width}} {"bytes":>9} {"lines":>6} | {"digest MB":>9} {"s":>7} | {"bare MB":>7} {"s":>6} | '
              f'{"+MB":>7} {"x time":>7} {"limit s":>7} | {"":5} digest line')
    print(header)
    print('-' * len(header))
    failed = 0
    record = open(args.record, 'w', encoding='utf-8') if args.record else None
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
            line = digest_line(digest, rel, args.timeout)
            if record:
                record.write(f'{rel}\t{line}\n')
                record.flush()
            if bare_over_budget(bare):
                line += ' (bare parse ran over its budget)'
            elif not bare.ok():
                said = bare.err.strip()
                line += f' (bare parse {bare.failure(args.timeout)}{": " + said if said else ""})'
            over = digest.peak_mb - bare.peak_mb
            factor = clock(digest) / clock(bare) if clock(bare) > 0 else float('inf')
            allowed = time_limit(rel, clock(bare))
            verdict = verdict_of(digest, over, allowed, clock)
            failed += verdict not in ('ok', '-')
            print(f'{rel:{width}} {len(data):9} {lines:6} | {digest.peak_mb:9.1f} {clock(digest):7.2f} | '
                  f'{bare.peak_mb:7.1f} {clock(bare):6.2f} | {over:7.1f} {factor:7.1f} '
                  f'{"-" if allowed is None else f"{allowed:.2f}":>7} | {verdict:5} {line}', flush=True)
            if args.stages:
                print(f'{"":{width}}   stages: {stage_split(args.stages, path, language, args.timeout)}', flush=True)
    if record:
        record.close()
    print(f'{failed} file(s) over a limit or failed' if failed else 'every file within the limits')
    return 1 if failed else 0


def bare_over_budget(bare):
    """The bare parse stopped at the parse budget, as the digest declines such a file: its time is
    still the floor the digest is held to."""
    return bare.status == 1 and not bare.signal and not bare.timed_out and \
        bare.err.rstrip().endswith(': the parse ran over its budget')


def verdict_of(digest, over, allowed, clock):
    """CRASH, TIME (killed at the time-out) and FAIL hold for every file; OVER and ok only for a file
    held to the limits, "-" for one that is not."""
    if digest.timed_out:
        return 'TIME'
    if digest.signal:
        return 'CRASH'
    if digest.status != 0:
        return 'FAIL'
    if allowed is None:
        return '-'
    return 'ok' if over <= ALLOWANCE_MB and clock(digest) <= allowed else 'OVER'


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
    """The digest lines of two sides, file by file, each side a binary (run on one file at a time, so
    that a crash costs only its own file) or a file written by --record; every differing line is
    printed. A changed answer or a new failure fails the comparison; an answer where the first side
    failed is reported but does not."""
    wanted = [rel for _, rel in entries]
    a, b = (side_lines(side, entries, args) for side in args.compare)
    changed = fixed = 0
    for rel in wanted:
        left, right = a.get(rel, f'(missing) {rel}'), b.get(rel, f'(missing) {rel}')
        if left == right:
            continue
        answered = [not is_failure(line) for line in (left, right)]
        if answered == [False, True] and not left.startswith('(missing)'):
            fixed += 1
            print(f'  {left}\n+ {right}')
        else:
            changed += 1
            print(f'- {left}\n+ {right}')
    summary = f'{len(wanted)} files: '
    summary += f'{changed} difference(s)' if changed else 'identical'
    if fixed:
        summary += f'; {fixed} file(s) answered where {args.compare[0]} failed'
    print(summary)
    return 1 if changed else 0


def is_failure(line):
    """A line of the digest is "HASH REL" or "declined REL: REASON"; anything else says the process
    failed."""
    return not (re.match(r'[0-9a-f]{16} ', line) or line.startswith('declined '))


def side_lines(side, entries, args):
    """rel -> digest line, from a --record file or by running the binary on each file."""
    if os.path.isfile(side) and not os.access(side, os.X_OK):
        with open(side, encoding='utf-8') as f:
            return dict(line.rstrip('\n').split('\t', 1) for line in f if '\t' in line)
    lines = {}
    with tempfile.TemporaryDirectory() as scratch:
        manifest = os.path.join(scratch, 'one.tsv')
        for language, rel in entries:
            with open(manifest, 'w', encoding='utf-8') as m:
                m.write(f'{language}\t{rel}\n')
            run = measured([side, '--digest', args.corpus, manifest], args.max_mb, args.timeout)
            lines[rel] = digest_line(run, rel, args.timeout)
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument('corpus')
    parser.add_argument('--bin', default=os.path.join(ROOT, 'build/release/tarnid-parse/tarnid-parse'),
                        help='the tarnid-parse binary to measure')
    parser.add_argument('--bare', default=os.path.join(ROOT, 'build/release/bench/tarnid_bench_bare_parse'),
                        help='the bare-parse program')
    parser.add_argument('--group', default=','.join(GROUP_NAMES),
                        help=f'only these groups, comma-separated (of {", ".join(GROUP_NAMES)})')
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
    parser.add_argument('--record', metavar='DIGESTS_TSV',
                        help='also write each file\'s digest line to this file, for a later --compare')
    parser.add_argument('--compare', nargs=2, metavar=('A', 'B'),
                        help='diff the digest lines of two binaries (or --record files) over the files')
    args = parser.parse_args()
    args.corpus = os.path.abspath(args.corpus)
    groups = parse_groups(args.group)
    entries = [e for e in read_manifest(args.corpus) if group_of(e[1]) in groups]
    if args.only:
        entries = [e for e in entries if re.search(args.only, e[1])]
    if not entries:
        sys.exit(f'{args.corpus}: no files')
    sys.exit(compare(args, entries) if args.compare else table(args, entries))


if __name__ == '__main__':
    main()
