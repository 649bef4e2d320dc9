#!/usr/bin/env python3
"""Runs the recognition tool over a folder of WAV files with truth CSVs and
prints note precision, recall and F1, octave errors, onset latency and compute time.

usage: score_bass.py TOOL FOLDER [--block N] [--mode 10|20] [--polyphony N] [--gate G] [--out DIR]

--mode 20 (the default) scores the bass recogniser, --mode 10 the guitar
recognisers (--polyphony 1 the single-note one, otherwise the polyphonic one, 6
by default); both options and the gate go to the tool.

TOOL is build/bench/bass_accuracy (bench/BassAccuracy.cpp), a plain program
built with the tests. For every NAME.wav with a NAME.csv beside it
(onset_s,offset_s,midi_pitch,velocity) the tool writes the notes it emits; a
note matches a truth note of the same pitch whose onset lies within the
tolerance, each truth note matched at most once (greedy, nearest onset first).
The late window takes only notes that come no earlier than the truth onset and
at most 100 ms after it, as a real-time recogniser's notes do. Notes below E1
(MIDI 28) in mode 20, below E2 (40, the standard tuning's low string) in mode
10, are counted apart, as the recognisers never emit them. Emitted notes
shorter than 30 ms are counted: in connected playing they are clicks of wrong or
repeated notes. A manifest.csv beside the clips (clip,...,style,...) groups the
figures per style.
"""
import argparse
import csv
import os
import statistics
import subprocess
import sys
import tempfile
import time

LOWEST_OUTPUT_NOTE = {20: 28, 10: 40}
LOWEST_NAME = {20: "E1", 10: "E2"}
SHORT_NOTE_S = 0.030
LATE_WINDOW_S = 0.100


def read_notes(path):
    with open(path) as f:
        rows = list(csv.DictReader(f))
    return [(float(r["onset_s"]), float(r["offset_s"]), int(r["midi_pitch"])) for r in rows]


def match(truth, found, tolerance, same_pitch=lambda a, b: a == b, earliest=None):
    """Pairs of (truth, found) whose onsets differ by at most tolerance seconds;
    earliest, when given, is the least found-minus-truth onset allowed."""
    lowest = -tolerance if earliest is None else earliest
    pairs = []
    for ti, t in enumerate(truth):
        for fi, n in enumerate(found):
            if same_pitch(t[2], n[2]) and lowest <= n[0] - t[0] <= tolerance:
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


def read_styles(folder):
    path = os.path.join(folder, "manifest.csv")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        return {r["clip"]: r.get("style", "") for r in csv.DictReader(f)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("folder")
    parser.add_argument("--block", type=int, default=256)
    parser.add_argument("--mode", type=int, choices=[10, 20], default=20)
    parser.add_argument("--polyphony", type=int, default=6)
    parser.add_argument("--gate", type=float, default=None)
    parser.add_argument("--out", default=None)
    args = parser.parse_args()

    out_dir = args.out or tempfile.mkdtemp(prefix="bass-accuracy-")
    os.makedirs(out_dir, exist_ok=True)
    styles = read_styles(args.folder)
    totals = {"truth": 0, "found": 0, "tp50": 0, "tp100": 0, "late": 0, "octave": 0, "low_truth": 0, "short": 0}
    per_style = {}
    latencies, latencies100, latencies_late, audio_seconds, compute_seconds = [], [], [], 0.0, 0.0
    print("%-40s %5s %5s %6s %6s %6s %6s %5s %4s" % ("clip", "truth", "found", "F1@50", "F1@100", "F1late", "lat50",
                                                     "short", "oct"))

    for name in sorted(os.listdir(args.folder)):
        if not name.endswith(".wav"):
            continue
        base = name[:-4]
        truth_path = os.path.join(args.folder, base + ".csv")
        if not os.path.exists(truth_path):
            continue
        result_path = os.path.join(out_dir, base + ".csv")
        started = time.perf_counter()
        command = [args.tool, os.path.join(args.folder, name), result_path, "--block", str(args.block),
                   "--mode", str(args.mode), "--polyphony", str(args.polyphony)]
        if args.gate is not None:
            command += ["--gate", str(args.gate)]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        compute_seconds += time.perf_counter() - started

        truth_all = read_notes(truth_path)
        truth = [t for t in truth_all if t[2] >= LOWEST_OUTPUT_NOTE[args.mode]]
        found = read_notes(result_path)
        audio_seconds += max([t[1] for t in truth_all] + [0.0])

        m50 = match(truth, found, 0.050)
        m100 = match(truth, found, 0.100)
        late = match(truth, found, LATE_WINDOW_S, earliest=0.0)
        octave = match(truth, found, 0.050, lambda a, b: a != b and (a - b) % 12 == 0)
        short = sum(1 for n in found if n[1] - n[0] < SHORT_NOTE_S)
        clip_latency = [(n[0] - t[0]) * 1000.0 for t, n in m50]
        latencies += clip_latency
        latencies100 += [(n[0] - t[0]) * 1000.0 for t, n in m100]
        clip_late = [(n[0] - t[0]) * 1000.0 for t, n in late]
        latencies_late += clip_late
        style = per_style.setdefault(styles.get(base) or "(no style)",
                                     {"truth": 0, "found": 0, "late": 0, "short": 0, "latencies": []})
        style["truth"] += len(truth)
        style["found"] += len(found)
        style["late"] += len(late)
        style["short"] += short
        style["latencies"] += clip_late

        totals["truth"] += len(truth)
        totals["found"] += len(found)
        totals["tp50"] += len(m50)
        totals["tp100"] += len(m100)
        totals["late"] += len(late)
        totals["octave"] += len(octave)
        totals["low_truth"] += len(truth_all) - len(truth)
        totals["short"] += short

        print("%-40s %5d %5d %6.3f %6.3f %6.3f %6.1f %5d %4d"
              % (base, len(truth), len(found), f1(len(m50), len(truth), len(found))[2],
                 f1(len(m100), len(truth), len(found))[2], f1(len(late), len(truth), len(found))[2],
                 statistics.median(clip_latency) if clip_latency else float("nan"), short, len(octave)))

    p50, r50, f50 = f1(totals["tp50"], totals["truth"], totals["found"])
    p100, r100, f100 = f1(totals["tp100"], totals["truth"], totals["found"])
    pl, rl, fl = f1(totals["late"], totals["truth"], totals["found"])
    print()
    print("%-12s %5s %5s %6s %7s %5s" % ("style", "truth", "found", "F1late", "latMed", "short"))
    for name, group in sorted(per_style.items()):
        print("%-12s %5d %5d %6.3f %7.1f %5d"
              % (name, group["truth"], group["found"], f1(group["late"], group["truth"], group["found"])[2],
                 statistics.median(group["latencies"]) if group["latencies"] else float("nan"), group["short"]))
    print()
    print("notes: truth %d (plus %d below %s, reported apart), found %d"
          % (totals["truth"], totals["low_truth"], LOWEST_NAME[args.mode], totals["found"]))
    print("onset within 50 ms:  precision %.3f recall %.3f F1 %.3f" % (p50, r50, f50))
    print("onset within 100 ms: precision %.3f recall %.3f F1 %.3f" % (p100, r100, f100))
    print("onset 0 to 100 ms late: precision %.3f recall %.3f F1 %.3f" % (pl, rl, fl))
    print("notes shorter than %d ms: %d" % (round(SHORT_NOTE_S * 1000), totals["short"]))
    print("octave errors (within 50 ms): %d" % totals["octave"])
    if latencies:
        print("onset latency of matched notes: median %.1f ms, 90th percentile %.1f ms, max %.1f ms"
              % (statistics.median(latencies), percentile(latencies, 0.9), max(latencies)))
    if latencies100:
        print("onset latency of notes matched within 100 ms: median %.1f ms, 90th percentile %.1f ms, max %.1f ms"
              % (statistics.median(latencies100), percentile(latencies100, 0.9), max(latencies100)))
    if latencies_late:
        print("onset latency of notes matched 0 to 100 ms late: median %.1f ms, 90th percentile %.1f ms, max %.1f ms"
              % (statistics.median(latencies_late), percentile(latencies_late, 0.9), max(latencies_late)))
    if audio_seconds > 0:
        print("compute: %.3f s per second of audio (whole tool run, block %d)" % (compute_seconds / audio_seconds, args.block))
    return 0


if __name__ == "__main__":
    sys.exit(main())
