#!/usr/bin/env python3
"""Runs the bass recognition tool over a folder of WAV files with truth CSVs and
prints note precision, recall and F1, octave errors, onset latency and compute time.

usage: score_bass.py TOOL FOLDER [--block N] [--out DIR]

TOOL is build/bench/bass_accuracy (bench/BassAccuracy.cpp), a plain program
built with the tests. For every NAME.wav with a NAME.csv beside it
(onset_s,offset_s,midi_pitch,velocity) the tool writes the notes it emits; a
note matches a truth note of the same pitch whose onset lies within the
tolerance, each truth note matched at most once (greedy, nearest onset first).
Notes below E1 (MIDI 28) are counted apart, as the recogniser never emits them.
"""
import argparse
import csv
import os
import statistics
import subprocess
import sys
import tempfile
import time

LOWEST_OUTPUT_NOTE = 28


def read_notes(path):
    with open(path) as f:
        rows = list(csv.DictReader(f))
    return [(float(r["onset_s"]), float(r["offset_s"]), int(r["midi_pitch"])) for r in rows]


def match(truth, found, tolerance, same_pitch=lambda a, b: a == b):
    pairs = []
    for ti, t in enumerate(truth):
        for fi, n in enumerate(found):
            if same_pitch(t[2], n[2]) and abs(n[0] - t[0]) <= tolerance:
                pairs.append((abs(n[0] - t[0]), ti, fi))
    pairs.sort()
    used_t, used_f, matched = set(), set(), []
    for _, ti, fi in pairs:
        if ti in used_t or fi in used_f:
            continue
        used_t.add(ti)
        used_f.add(fi)
        matched.append((truth[ti], found[fi]))
    return matched


def f1(tp, n_truth, n_found):
    p = tp / n_found if n_found else 0.0
    r = tp / n_truth if n_truth else 0.0
    return p, r, (2 * p * r / (p + r) if p + r else 0.0)


def percentile(values, q):
    if not values:
        return float("nan")
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, int(round(q * (len(ordered) - 1)))))
    return ordered[index]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("folder")
    parser.add_argument("--block", type=int, default=256)
    parser.add_argument("--out", default=None)
    args = parser.parse_args()

    out_dir = args.out or tempfile.mkdtemp(prefix="bass-accuracy-")
    os.makedirs(out_dir, exist_ok=True)
    totals = {"truth": 0, "found": 0, "tp50": 0, "tp100": 0, "octave": 0, "low_truth": 0}
    latencies, latencies100, audio_seconds, compute_seconds = [], [], 0.0, 0.0
    print("%-40s %5s %5s %6s %6s %6s %4s" % ("clip", "truth", "found", "F1@50", "F1@100", "lat50", "oct"))

    for name in sorted(os.listdir(args.folder)):
        if not name.endswith(".wav"):
            continue
        base = name[:-4]
        truth_path = os.path.join(args.folder, base + ".csv")
        if not os.path.exists(truth_path):
            continue
        result_path = os.path.join(out_dir, base + ".csv")
        started = time.perf_counter()
        subprocess.run([args.tool, os.path.join(args.folder, name), result_path, "--block", str(args.block)],
                       check=True, stdout=subprocess.DEVNULL)
        compute_seconds += time.perf_counter() - started

        truth_all = read_notes(truth_path)
        truth = [t for t in truth_all if t[2] >= LOWEST_OUTPUT_NOTE]
        found = read_notes(result_path)
        audio_seconds += max([t[1] for t in truth_all] + [0.0])

        m50 = match(truth, found, 0.050)
        m100 = match(truth, found, 0.100)
        octave = match(truth, found, 0.050, lambda a, b: a != b and (a - b) % 12 == 0)
        clip_latency = [(n[0] - t[0]) * 1000.0 for t, n in m50]
        latencies += clip_latency
        latencies100 += [(n[0] - t[0]) * 1000.0 for t, n in m100]

        totals["truth"] += len(truth)
        totals["found"] += len(found)
        totals["tp50"] += len(m50)
        totals["tp100"] += len(m100)
        totals["octave"] += len(octave)
        totals["low_truth"] += len(truth_all) - len(truth)

        print("%-40s %5d %5d %6.3f %6.3f %6.1f %4d" % (base, len(truth), len(found), f1(len(m50), len(truth), len(found))[2],
                                                     f1(len(m100), len(truth), len(found))[2],
                                                     statistics.median(clip_latency) if clip_latency else float("nan"),
                                                     len(octave)))

    p50, r50, f50 = f1(totals["tp50"], totals["truth"], totals["found"])
    p100, r100, f100 = f1(totals["tp100"], totals["truth"], totals["found"])
    print()
    print("notes: truth %d (plus %d below E1, reported apart), found %d" % (totals["truth"], totals["low_truth"], totals["found"]))
    print("onset within 50 ms:  precision %.3f recall %.3f F1 %.3f" % (p50, r50, f50))
    print("onset within 100 ms: precision %.3f recall %.3f F1 %.3f" % (p100, r100, f100))
    print("octave errors (within 50 ms): %d" % totals["octave"])
    if latencies:
        print("onset latency of matched notes: median %.1f ms, 90th percentile %.1f ms, max %.1f ms"
              % (statistics.median(latencies), percentile(latencies, 0.9), max(latencies)))
    if latencies100:
        print("onset latency of notes matched within 100 ms: median %.1f ms, 90th percentile %.1f ms, max %.1f ms"
              % (statistics.median(latencies100), percentile(latencies100, 0.9), max(latencies100)))
    if audio_seconds > 0:
        print("compute: %.3f s per second of audio (whole tool run, block %d)" % (compute_seconds / audio_seconds, args.block))
    return 0


if __name__ == "__main__":
    sys.exit(main())
