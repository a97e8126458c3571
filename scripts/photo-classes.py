#!/usr/bin/python3
"""Reads a photograph set made by make_photos and reports exact zones by condition class.

  photo-classes.py READ_CARD DATADIR SETDIR [--jobs N] [--scans SCANDIR] [--show] [-- OPTION...]

Runs `READ_CARD DATADIR [OPTION...] IMAGE...` over SETDIR/truth.tsv's images in N processes
(default 4) and prints exact zones and character accuracy in all and by class: angle (0-10,
10-20, 20-35 degrees, a further quarter or half turn), keystone, frame size, glare.  With
--scans (a folder of scans with its own truth.tsv, the set's source) the scans are read too and
the share of photographs of exactly read scans that read exactly is given.
"""
import os, re, subprocess, sys
from concurrent.futures import ThreadPoolExecutor


def lev(a, b):
    p = list(range(len(b) + 1))
    for i in range(1, len(a) + 1):
        q = [i] + [0] * len(b)
        for j in range(1, len(b) + 1):
            q[j] = min(p[j] + 1, q[j - 1] + 1, p[j - 1] + (a[i - 1] != b[j - 1]))
        p = q
    return p[len(b)]


def truth_of(folder):
    rows = [l.rstrip('\n').split('\t') for l in open(os.path.join(folder, 'truth.tsv'), encoding='utf-8')][1:]
    rows = [r for r in rows if len(r) > 3 and r[1] != 'none']
    return {os.path.join(folder, r[0]): (r[2] + r[3] + (r[4] if len(r) > 4 else ''), r[-1]) for r in rows}


def read_all(exe, data, extra, images, jobs):
    chunks = [images[i::jobs] for i in range(jobs)]

    def run(chunk):
        if not chunk:
            return ''
        return subprocess.run([exe, data] + extra + chunk, capture_output=True, text=True,
                              errors='replace').stdout

    got = {}
    with ThreadPoolExecutor(jobs) as pool:
        for out in pool.map(run, chunks):
            cur = None
            for line in out.splitlines():
                if line in images:
                    cur = line
                    got[cur] = {}
                    continue
                m = re.match(r'\s+Machine-readable line (\d): (.*?) \(confidence', line)
                if cur and m:
                    got[cur][int(m.group(1))] = m.group(2).replace(' ', '')
    return {k: ''.join(v for _, v in sorted(d.items())) for k, d in got.items()}


def classes(note):
    f = note.split()
    v = {f[i]: f[i + 1] for i in range(0, len(f) - 1, 2)}
    angle = float(v.get('angle', 0))
    a = abs(angle)
    if a > 45:
        ac = 'turned'
    elif a < 10:
        ac = '0-10'
    elif a < 20:
        ac = '10-20'
    else:
        ac = '20-35'
    key = float(v.get('key', 0))
    kc = 'key<0.1' if key < 0.1 else ('key0.1-0.2' if key < 0.2 else 'key>=0.2')
    w, h = (int(x) for x in v.get('frame', '0x0').split('x'))
    fc = 'frame%dx%d' % (max(w, h), min(w, h))
    gc = 'glare' if float(v.get('glare', 0)) > 0 else 'noglare'
    return ['angle ' + ac, kc, fc, gc]


def main():
    args = sys.argv[1:]
    extra = []
    if '--' in args:
        extra = args[args.index('--') + 1:]
        args = args[:args.index('--')]
    show = '--show' in args
    args = [a for a in args if a != '--show']
    jobs, scans = 4, None
    if '--jobs' in args:
        i = args.index('--jobs')
        jobs = int(args[i + 1])
        del args[i:i + 2]
    if '--scans' in args:
        i = args.index('--scans')
        scans = args[i + 1]
        del args[i:i + 2]
    if len(args) != 3:
        sys.exit(__doc__)
    exe, data, folder = args
    truth = truth_of(folder)
    got = read_all(exe, data, extra, sorted(truth), jobs)
    exact, acc, table = 0, 0.0, {}
    results = {}
    for f, (t, note) in sorted(truth.items()):
        g = got.get(f, '')
        ok = g == t
        a = max(0.0, 1 - lev(g, t) / len(t))
        exact += ok
        acc += a
        results[f] = ok
        for c in classes(note):
            e = table.setdefault(c, [0, 0])
            e[0] += ok
            e[1] += 1
        if show:
            print(f'{"EXACT" if ok else "     "} {a:.3f} {os.path.relpath(f, folder):50s} {g}  [{note}]')
    n = len(truth)
    print(f'exact zones {exact}/{n}, character accuracy {acc / n:.3f}')
    for c in sorted(table):
        print(f'  {c:16s} {table[c][0]:3d}/{table[c][1]:3d}')
    if scans:
        struth = truth_of(scans)
        sgot = read_all(exe, data, extra, sorted(struth), jobs)
        good = {os.path.splitext(os.path.basename(f))[0] for f, (t, _) in struth.items() if sgot.get(f, '') == t}
        # A photograph is named NNN-SCAN.jpg after its scan.
        of = [f for f in results if os.path.splitext(os.path.basename(f))[0].split('-', 1)[-1] in good]
        ok = sum(results[f] for f in of)
        print(f'scans read exactly {len(good)}/{len(struth)}; their photographs read exactly {ok}/{len(of)}'
              f' ({100.0 * ok / max(1, len(of)):.0f}%)')


if __name__ == '__main__':
    main()
