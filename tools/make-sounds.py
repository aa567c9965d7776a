#!/usr/bin/env python3
"""Writes the program's default event sounds (short tones) to resources/sounds/.

Usage: tools/make-sounds.py [output folder]
The output is byte-for-byte the same on every run.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050

# file name -> notes as (frequency in Hz, seconds); 0 Hz is a rest
SOUNDS = {
    "tada.wav": [(523.25, 0.12), (659.25, 0.12), (783.99, 0.12), (1046.50, 0.45)],  # queue done
    "ding.wav": [(1318.51, 0.35)],                                                  # download end
    "chord.wav": [(392.00, 0.18), (0, 0.04), (311.13, 0.30)],                       # error
    "ringin.wav": [(880.00, 0.10), (0, 0.05), (880.00, 0.10), (0, 0.05), (880.00, 0.10)],  # fatal
}


def tone(freq, seconds):
    n = int(RATE * seconds)
    fade = max(1, int(RATE * 0.01))
    out = []
    for i in range(n):
        # short fade in and an exponential decay keep the tone free of clicks
        env = min(1.0, i / fade) * math.exp(-3.0 * i / n) * min(1.0, (n - i) / fade)
        v = 0.0 if freq == 0 else math.sin(2 * math.pi * freq * i / RATE)
        out.append(int(round(v * env * 0.5 * 32767)))
    return out


def write(path, notes):
    samples = []
    for freq, seconds in notes:
        samples += tone(freq, seconds)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, notes in SOUNDS.items():
        write(os.path.join(folder, name), notes)


if __name__ == "__main__":
    main()
