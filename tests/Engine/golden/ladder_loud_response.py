#!/usr/bin/env python3
"""Reference output of the ladder low-pass for a loud, resonant input.

Writes the table pasted into LadderFilterTest.cpp (LoudResponseMatchesTheReference).
Quiet signals have a closed form; loud ones do not, so this independent step-by-step
model of the saturating ladder is the reference. Run: python3 ladder_loud_response.py
"""
import math


def T(v):
    # rational tanh(v)/v
    return (945 + 105 * v * v + v ** 4) / (945 + 420 * v * v + 15 * v ** 4)


def ladder(inputs, cutoffs, resonance, fs):
    s = [0.0, 0.0, 0.0, 0.0]
    prev = 0.0
    last_cutoff, g = 0.0, 0.0
    out = []
    for x, fc in zip(inputs, cutoffs):
        if fc != last_cutoff:
            g = math.tan(fc / fs * math.pi)
            last_cutoff = fc
        p, prev = prev, x
        k = resonance * 4.444444444444445
        u = 0.5 * (x + p) - k * s[3]
        tu = T(u)
        t = [T(v) for v in s]
        d = [1 / (1 + g * ti) for ti in t]
        f3 = g * t[2] * d[3]
        f2 = g * t[1] * d[2] * f3
        f1 = g * t[0] * d[1] * f2
        f0 = g * tu * d[0] * f1
        y = (d[3] * s[3] + f3 * d[2] * s[2] + f2 * d[1] * s[1] + f1 * d[0] * s[0] + f0 * x) / (1 + k * f0)
        e = tu * (x - k * y)
        o1 = t[0] * d[0] * (s[0] + g * e)
        o2 = t[1] * d[1] * (s[1] + g * o1)
        o3 = t[2] * d[2] * (s[2] + g * o2)
        s = [s[0] + 2 * g * (e - o1), s[1] + 2 * g * (o1 - o2), s[2] + 2 * g * (o2 - o3), s[3] + 2 * g * (o3 - t[3] * y)]
        out.append(y)
    return out


if __name__ == "__main__":
    fs = 44100.0
    n = 400
    inputs = [4.0 * math.sin(2 * math.pi * 180.0 * i / fs) + (2.0 if i >= 200 else 0.0) for i in range(n)]
    cutoffs = [700.0 if i < 250 else 2500.0 for i in range(n)]
    y = ladder(inputs, cutoffs, 0.9, fs)
    for i in range(0, n, 25):
        print(f"        {{ {i}, {y[i]!r} }},")
