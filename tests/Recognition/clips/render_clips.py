#!/usr/bin/env python3
"""Renders the short bass clips that the end-to-end recognition tests play.

Each clip is a bass line written here as (onset s, duration s, MIDI pitch,
velocity), rendered through a General MIDI bass program (1-based: 34 finger, 35 pick) of Debian's FluidR3
soundfont with fluidsynth, mixed to mono 16-bit WAV, with its truth CSV beside
it (onset_s,offset_s,midi_pitch,velocity, taken from the line, not the audio).

Needs: apt-get install fluidsynth fluid-soundfont-gm sox
Run from this folder: python3 render_clips.py
"""
import os
import struct
import subprocess
import sys
import tempfile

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


def main():
    if not os.path.exists(SOUNDFONT):
        sys.exit("missing " + SOUNDFONT + ": apt-get install fluid-soundfont-gm")
    here = os.path.dirname(os.path.abspath(__file__))
    for name, clip in CLIPS.items():
        with tempfile.TemporaryDirectory() as tmp:
            mid = os.path.join(tmp, name + ".mid")
            stereo = os.path.join(tmp, name + "_stereo.wav")
            with open(mid, "wb") as f:
                f.write(midi_file(clip["program"], clip["notes"]))
            subprocess.run(["fluidsynth", "-ni", "-g", "0.8", "-R", "0", "-C", "0", "-r", str(clip["rate"]),
                            "-F", stereo, SOUNDFONT, mid], check=True, capture_output=True)
            last_end = max(o + d for o, d, _, _ in clip["notes"])
            subprocess.run(["sox", stereo, "-b", "16", os.path.join(here, name + ".wav"),
                            "remix", "1-2", "trim", "0", "%.3f" % (last_end + 0.6)], check=True)
        with open(os.path.join(here, name + ".csv"), "w") as f:
            f.write("onset_s,offset_s,midi_pitch,velocity\n")
            for onset, duration, pitch, velocity in clip["notes"]:
                f.write("%.3f,%.3f,%d,%d\n" % (onset, onset + duration, pitch, velocity))
        print("rendered", name)


if __name__ == "__main__":
    main()
