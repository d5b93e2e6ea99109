#!/usr/bin/env python3
"""Runs tarnid-parse's job mode over every regular file under the given roots and tallies the
answers: the process must neither crash nor hang, and every job must get exactly one frame.

usage: stress_jobs.py BINARY ROOT [ROOT...]
"""
import collections
import json
import os
import struct
import subprocess
import sys

from make_corpus import job_language  # the same job language the benchmark corpus uses


def main():
    binary, roots = sys.argv[1], sys.argv[2:]
    paths = []
    for root in roots:
        for top, _dirs, files in os.walk(root):
            for f in files:
                p = os.path.join(top, f)
                if os.path.isfile(p) and not os.path.islink(p):
                    paths.append(p)
    lines = []
    for i, p in enumerate(paths):
        job = {'id': i, 'absPath': p, 'relPath': os.path.relpath(p, '/'), 'language': job_language(p),
               'wantDocSummaries': True}
        lines.append('j' + json.dumps(job, ensure_ascii=False) + '\n')
    data = ''.join(lines).encode('utf-8', 'surrogateescape')
    proc = subprocess.run([binary], input=data, capture_output=True)
    out, tally, frames = proc.stdout, collections.Counter(), 0
    at = 0
    while at + 8 <= len(out):
        head_len, body_len = struct.unpack_from('<II', out, at)
        head = json.loads(out[at + 8:at + 8 + head_len])
        body = out[at + 8 + head_len:at + 8 + head_len + body_len]
        at += 8 + head_len + body_len
        frames += 1
        if head['ok']:
            tally['answered'] += 1
            assert len(body) == 512 * len(head['analysis']['tokenSignatures'])
        else:
            tally['declined: ' + head['error']] += 1
    print(f'files: {len(paths)}  frames: {frames}  exit status: {proc.returncode}')
    for key, count in sorted(tally.items(), key=lambda kv: -kv[1]):
        print(f'{count:8d}  {key}')
    if proc.stderr:
        print('stderr:', proc.stderr.decode('utf-8', 'replace')[:2000])
    ok = proc.returncode == 0 and frames == len(paths) and at == len(out)
    sys.exit(0 if ok else 1)


if __name__ == '__main__':
    main()
