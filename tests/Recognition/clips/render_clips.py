#!/usr/bin/env python3
"""Renders the short bass and guitar clips that the end-to-end recognition tests play.

Each clip is a line written here as (onset s, duration s, MIDI pitch,
velocity), rendered through a General MIDI program (1-based: 34 finger bass,
35 pick bass; 25 nylon, 26 steel, 27 jazz, 28 clean electric guitar) of
Debian's FluidR3 soundfont with fluidsynth, mixed to mono 16-bit WAV, with its
truth CSV beside it (onset_s,offset_s,midi_pitch,velocity, taken from the line,
not the audio). Strummed chords give every string its own onset.

Needs: apt-get install fluidsynth fluid-soundfont-gm sox
Run from this folder: python3 render_clips.py
A larger, varied guitar set for the accuracy tool (runs, double stops, triads,
arpeggios and strums, some with added noise) goes to a folder of its own:
    python3 render_clips.py --guitar-set DIR [--count N] [--seed S]
"""
import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
TICKS_PER_BEAT = 480
TEMPO_US = 500000  # 120 bpm: one beat is 0.5 s, so seconds = ticks / 960

CLIPS = {
    # Finger bass, long notes across the range E1..G3.
    "finger_long_44k": dict(program=34, rate=44100, notes=[
        (0.20, 0.90, 28, 100), (1.30, 0.90, 33, 96), (2.40, 0.90, 40, 100),
        (3.50, 0.90, 45, 92), (4.60, 0.90, 50, 100), (5.70, 0.90, 55, 96)]),
    # Pick bass, a walking line in quarters at 48 kHz.
    "pick_walk_48k": dict(program=35, rate=48000, notes=[
        (0.20, 0.45, 31, 100), (0.70, 0.45, 35, 96), (1.20, 0.45, 38, 100), (1.70, 0.45, 40, 96),
        (2.20, 0.45, 43, 100), (2.70, 0.45, 41, 96), (3.20, 0.45, 38, 100), (3.70, 0.45, 36, 96)]),
    # Finger bass, repeated notes and an octave jump, quieter.
    "finger_repeat_48k": dict(program=34, rate=48000, notes=[
        (0.20, 0.35, 36, 80), (0.60, 0.35, 36, 80), (1.00, 0.35, 36, 80),
        (1.40, 0.35, 48, 80), (1.80, 0.35, 36, 80), (2.20, 0.70, 43, 80)]),
}


def strum(onset, duration, pitches, velocity, spread):
    """A chord struck from the lowest string up, spread seconds between strings."""
    return [(round(onset + i * spread, 3), round(duration - i * spread, 3), p, velocity) for i, p in enumerate(pitches)]


GUITAR_CLIPS = {
    # Single-note lines over E2..E5, one per guitar program.
    "guitar_line_nylon_44k": dict(program=25, rate=44100, notes=[
        (0.20 + 0.5 * i, 0.45, p, 100) for i, p in enumerate([40, 45, 50, 55, 59, 64, 69, 76])]),
    "guitar_line_steel_48k": dict(program=26, rate=48000, notes=[
        (0.20 + 0.5 * i, 0.45, p, 100) for i, p in enumerate([76, 71, 67, 62, 57, 52, 47, 43])]),
    "guitar_line_jazz_44k": dict(program=27, rate=44100, notes=[
        (0.20 + 0.5 * i, 0.45, p, 96) for i, p in enumerate([41, 48, 53, 60, 65, 72, 74, 42])]),
    "guitar_line_clean_48k": dict(program=28, rate=48000, notes=[
        (0.20 + 0.5 * i, 0.45, p, 100) for i, p in enumerate([44, 51, 56, 63, 68, 75, 58, 46])]),
    # Two-note intervals struck together: thirds, fourths and fifths.
    "guitar_intervals_steel_44k": dict(program=26, rate=44100, notes=[
        n for i, pair in enumerate([(40, 44), (45, 50), (52, 59), (57, 60), (64, 69)])
        for n in strum(0.20 + 0.9 * i, 0.8, pair, 100, 0.0)]),
    # Three-note chords strummed with 10 to 30 ms between strings.
    "guitar_chords_clean_48k": dict(program=28, rate=48000, notes=[
        n for i, (chord, spread) in enumerate([((40, 47, 52), 0.010), ((45, 52, 57), 0.020), ((52, 56, 59), 0.030),
                                               ((55, 59, 62), 0.015), ((57, 60, 64), 0.025)])
        for n in strum(0.20 + 1.1 * i, 1.0, chord, 100, spread)]),
}

MAJOR, MINOR = (0, 4, 7), (0, 3, 7)


def varied_clip(rng, index):
    """One clip of the larger set: a style, a program and a rate drawn at random."""
    style = ["run", "doublestop", "triad", "arpeggio", "strum"][index % 5]
    program = 25 + rng.randrange(4)
    rate = rng.choice([44100, 48000])
    notes, t = [], 0.2
    for _ in range(rng.randint(6, 10)):
        root = rng.randint(40, 64)
        if style == "run":
            step = rng.choice([0.12, 0.18, 0.25])
            for k in range(4):
                notes.append((round(t, 3), step * 0.95, min(root + rng.choice([0, 2, 3, 5, 7]) + k, 84), 100))
                t += step
        elif style == "doublestop":
            notes += strum(t, 0.6, (root, root + rng.choice([3, 4, 5, 7])), 96, 0.0)
            t += 0.7
        elif style == "triad":
            notes += strum(t, 0.9, [root + i for i in rng.choice([MAJOR, MINOR])], 100, 0.0)
            t += 1.0
        elif style == "arpeggio":
            for i in rng.choice([MAJOR, MINOR]) + (12,):
                notes.append((round(t, 3), 0.5, root + i, 96))
                t += 0.2
        else:
            notes += strum(t, 1.0, [root + i for i in rng.choice([MAJOR, MINOR])], 100, rng.uniform(0.010, 0.030))
            t += 1.1
    noise = rng.random() < 0.3
    name = "g%03d_%s_p%d_%dk%s" % (index, style, program, rate // 1000, "_noise30" if noise else "")
    return name, dict(program=program, rate=rate, notes=notes, noise=noise)


def add_noise(path, rng, below_db):
    """White noise below_db under the clip's RMS, written back in place."""
    with wave.open(path, "rb") as f:
        params = f.getparams()
        samples = list(struct.unpack("<%dh" % params.nframes, f.readframes(params.nframes)))
    rms = (sum(x * x for x in samples) / max(1, len(samples))) ** 0.5
    level = rms * 10 ** (-below_db / 20)
    noisy = [max(-32768, min(32767, int(round(x + rng.gauss(0, level))))) for x in samples]
    with wave.open(path, "wb") as f:
        f.setparams(params)
        f.writeframes(struct.pack("<%dh" % len(noisy), *noisy))


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def midi_file(program, notes):
    events = []  # (tick, order, bytes): note-offs before note-ons at the same tick
    for onset, duration, pitch, velocity in notes:
        on = round(onset * 960)
        off = round((onset + duration) * 960)
        events.append((on, 1, bytes([0x90, pitch, velocity])))
        events.append((off, 0, bytes([0x80, pitch, 0])))
    events.sort()
    track = bytearray()
    track += var_len(0) + bytes([0xFF, 0x51, 0x03]) + TEMPO_US.to_bytes(3, "big")
    track += var_len(0) + bytes([0xC0, program - 1])
    last = 0
    for tick, _, data in events:
        track += var_len(tick - last) + data
        last = tick
    track += var_len(0) + bytes([0xFF, 0x2F, 0x00])
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_BEAT)
    return header + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


def render(name, clip, folder):
    """Writes NAME.wav (mono, 16-bit) and NAME.csv into folder."""
    with tempfile.TemporaryDirectory() as tmp:
        mid = os.path.join(tmp, name + ".mid")
        stereo = os.path.join(tmp, name + "_stereo.wav")
        with open(mid, "wb") as f:
            f.write(midi_file(clip["program"], clip["notes"]))
        subprocess.run(["fluidsynth", "-ni", "-g", "0.8", "-R", "0", "-C", "0", "-r", str(clip["rate"]),
                        "-F", stereo, SOUNDFONT, mid], check=True, capture_output=True)
        last_end = max(o + d for o, d, _, _ in clip["notes"])
        subprocess.run(["sox", stereo, "-b", "16", os.path.join(folder, name + ".wav"),
                        "remix", "1-2", "trim", "0", "%.3f" % (last_end + 0.6)], check=True)
    with open(os.path.join(folder, name + ".csv"), "w") as f:
        f.write("onset_s,offset_s,midi_pitch,velocity\n")
        for onset, duration, pitch, velocity in sorted(clip["notes"]):
            f.write("%.3f,%.3f,%d,%d\n" % (onset, onset + duration, pitch, velocity))
    print("rendered", name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--guitar-set", metavar="DIR", help="render the larger guitar set into DIR instead")
    parser.add_argument("--count", type=int, default=40)
    parser.add_argument("--seed", type=int, default=2026)
    args = parser.parse_args()
    if not os.path.exists(SOUNDFONT):
        sys.exit("missing " + SOUNDFONT + ": apt-get install fluid-soundfont-gm")

    if args.guitar_set:
        os.makedirs(args.guitar_set, exist_ok=True)
        rng = random.Random(args.seed)
        manifest = ["clip,style,program,rate,noise"]
        for index in range(args.count):
            name, clip = varied_clip(rng, index)
            render(name, clip, args.guitar_set)
            if clip["noise"]:
                add_noise(os.path.join(args.guitar_set, name + ".wav"), rng, 30)
            manifest.append("%s,%s,%d,%d,%d" % (name, name.split("_")[1], clip["program"], clip["rate"], clip["noise"]))
        with open(os.path.join(args.guitar_set, "manifest.csv"), "w") as f:
            f.write("\n".join(manifest) + "\n")
        return

    here = os.path.dirname(os.path.abspath(__file__))
    for name, clip in list(CLIPS.items()) + list(GUITAR_CLIPS.items()):
        render(name, clip, here)


if __name__ == "__main__":
    main()
