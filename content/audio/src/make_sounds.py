#!/usr/bin/env python3
"""Synthesises every sound of the store and its looping music into content/audio/*.wav.

    scripts/sounds.sh            (or: python3 content/audio/src/make_sounds.py)
    scripts/sounds.sh --plots D  also writes a waveform + spectrogram PNG per sound into D

Nothing is recorded or downloaded: each sound is a few lines of numpy below, so it can be
changed and rebuilt. Effects are 44.1 kHz mono, the music 22.05 kHz mono, 16-bit PCM.
Every effect is levelled to the same short-term loudness (its loudest 50 ms) and kept
below -1 dBFS, so none clips and none jumps out; content sets each one's volume on top.
"""

import os
import struct
import sys
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)
SR = 44100
MUSIC_SR = 22050
PEAK = 10 ** (-1 / 20)          # -1 dBFS
TARGET = 10 ** (-12 / 20)       # loudest 50 ms of each effect, RMS
rng = np.random.default_rng(7)  # fixed: the files rebuild byte for byte


# ---- building blocks ------------------------------------------------------------------------

def t_of(seconds, sr=SR):
    return np.arange(int(seconds * sr)) / sr


def env(t, attack, decay):
    """Fast attack, exponential decay (decay = time constant in seconds)."""
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-np.maximum(t - attack, 0) / decay)


def sweep(f0, f1, t, curve=1.0):
    """Phase of a sine gliding from f0 to f1 over t (exponential glide when curve == 1)."""
    d = t[-1] if len(t) > 1 else 1
    x = (t / d) ** curve
    f = f0 * (f1 / f0) ** x
    return 2 * np.pi * np.cumsum(f) / SR


def bell(freq, t, decay, partials=((1, 1.0), (2.76, 0.45), (5.4, 0.25), (8.93, 0.12))):
    """A struck metal sound: inharmonic partials, the high ones dying first."""
    out = np.zeros_like(t)
    for ratio, amp in partials:
        out += amp * np.sin(2 * np.pi * freq * ratio * t) * np.exp(-t * ratio / (decay * 1.5)) \
            * np.exp(-t / decay)
    return out


def lowpass(x, cutoff, sr=SR):
    """One-pole low-pass, run twice (12 dB/octave)."""
    a = np.exp(-2 * np.pi * cutoff / sr)
    for _ in range(2):
        y = np.empty_like(x)
        acc = 0.0
        for i, v in enumerate(x):
            acc = (1 - a) * v + a * acc
            y[i] = acc
        x = y
    return x


def highpass(x, cutoff, sr=SR):
    return x - lowpass(x, cutoff, sr)


def noise(n):
    return rng.standard_normal(n)


def pluck(freq, seconds, damping=0.996, sr=SR):
    """Karplus-Strong string."""
    n = int(seconds * sr)
    period = int(sr / freq)
    buf = rng.uniform(-1, 1, period)
    out = np.empty(n)
    for i in range(n):
        j = i % period
        out[i] = buf[j]
        buf[j] = damping * 0.5 * (buf[j] + buf[(j + 1) % period])
    return out


def place(dst, src, at_seconds, sr=SR):
    i = int(at_seconds * sr)
    n = min(len(src), len(dst) - i)
    dst[i:i + n] += src[:n]


def fade_out(x, seconds, sr=SR):
    n = min(len(x), int(seconds * sr))
    x[-n:] *= np.linspace(1, 0, n) ** 2
    return x


def note(name):
    """'C5' -> Hz (A4 = 440)."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]] + (1 if "#" in name else 0) + 12 * (int(name[-1]) - 4)
    return 440.0 * 2 ** (semis / 12)


# ---- the effects ----------------------------------------------------------------------------

def item_pickup():  # a round, upward pop
    t = t_of(0.14)
    body = np.sin(sweep(320, 980, t, 0.5)) * env(t, 0.002, 0.035)
    click = noise(len(t)) * env(t, 0.0005, 0.003) * 0.3
    return body + highpass(click, 2000)


def item_placed():  # a soft wooden tok
    t = t_of(0.16)
    x = (np.sin(2 * np.pi * 520 * t) + 0.5 * np.sin(2 * np.pi * 1310 * t)) * env(t, 0.001, 0.03)
    x += lowpass(noise(len(t)), 1800) * env(t, 0.0005, 0.01) * 0.8
    return x


def item_trashed():  # a falling whoosh and a dull thud in the can
    t = t_of(0.42)
    whoosh = lowpass(noise(len(t)), 2500) * np.sin(np.pi * np.clip(t / 0.28, 0, 1)) ** 2 * 0.6
    thud = np.zeros_like(t)
    tt = t_of(0.15)
    place(thud, np.sin(sweep(160, 70, tt)) * env(tt, 0.002, 0.05), 0.26)
    return whoosh * np.where(t < 0.28, 1, 0) + thud


def coin_drop():  # a light clink of a coin landing on others
    t = t_of(0.16)
    x = bell(2637, t, 0.05, ((1, 1), (1.48, 0.6), (2.31, 0.35))) * 0.9
    x += highpass(noise(len(t)), 4000) * env(t, 0.0003, 0.004) * 0.4
    return x


def coin_collect():  # a bright clink; the engine raises its pitch through a run
    t = t_of(0.22)
    x = bell(1568, t, 0.08, ((1, 1), (2.0, 0.5), (2.76, 0.35), (4.1, 0.2)))
    x += 0.5 * bell(2349, t, 0.05, ((1, 1), (2.0, 0.3)))  # a fifth above: a cheerful "cling"
    return x


def coin_pay():  # a short blip for each coin paid into a tile
    t = t_of(0.07)
    x = np.sign(np.sin(2 * np.pi * 1046 * t)) * 0.35 + np.sin(2 * np.pi * 2093 * t) * 0.5
    return lowpass(x, 5000) * env(t, 0.001, 0.018)


def brass(freq, seconds, bright=1.0):
    t = t_of(seconds)
    vib = 1 + 0.004 * np.sin(2 * np.pi * 5.5 * t) * np.clip(t / 0.15, 0, 1)
    ph = 2 * np.pi * np.cumsum(freq * vib) / SR
    x = sum(np.sin(k * ph) / k ** (1.3 / bright) for k in range(1, 9))
    a = np.clip(t / 0.02, 0, 1) * np.clip((seconds - t) / 0.08, 0, 1)
    return x * a


def tile_unlocked():  # a short fanfare: G4 C5 E5, then a held G5 over a C major chord
    out = np.zeros(int(1.35 * SR))
    for i, n in enumerate(["G4", "C5", "E5"]):
        place(out, brass(note(n), 0.12) * 0.8, i * 0.11)
    for n, g in [("G5", 0.8), ("E5", 0.45), ("C5", 0.45)]:
        place(out, brass(note(n), 0.95) * g, 0.33)
    t = t_of(len(out) / SR)
    shimmer = sum(bell(note(n), t, 0.25) for n in ["C7", "G6"]) * 0.12
    out += shimmer * np.clip((t - 0.33) * 100, 0, 1)
    return fade_out(lowpass(out, 6000), 0.3)


def upgrade_bought():  # a quick rising power-up with a sparkle at the top
    out = np.zeros(int(0.75 * SR))
    for i, n in enumerate(["C5", "E5", "G5", "C6", "E6"]):
        tt = t_of(0.18)
        tone = (np.sin(2 * np.pi * note(n) * tt) + 0.3 * np.sign(np.sin(2 * np.pi * note(n) * tt))) * env(tt, 0.003, 0.07)
        place(out, tone * 0.7, i * 0.065)
    t = t_of(len(out) / SR)
    out += bell(note("G7"), t, 0.15) * 0.25 * (t > 0.33)
    return fade_out(lowpass(out, 7000), 0.15)


def register_served():  # ka-ching: the drawer's "ka" and the bell's "ching"
    out = np.zeros(int(0.85 * SR))
    tt = t_of(0.09)
    ka = lowpass(noise(len(tt)), 3000) * env(tt, 0.001, 0.02)
    ka += np.sin(sweep(300, 150, tt)) * env(tt, 0.001, 0.02) * 0.6
    place(out, ka, 0.0)
    place(out, ka * 0.7, 0.06)
    t = t_of(0.75)
    ching = bell(2093, t, 0.28, ((1, 1), (2.0, 0.6), (3.0, 0.3), (4.2, 0.2))) + 0.7 * bell(2637, t, 0.25)
    place(out, ching * 0.8, 0.11)
    return fade_out(out, 0.2)


def customer_happy():  # a two-note "bloop" up, smiling
    out = np.zeros(int(0.34 * SR))
    for i, (n, d) in enumerate([("E5", 0.12), ("A5", 0.2)]):
        tt = t_of(d)
        vib = 1 + 0.01 * np.sin(2 * np.pi * 9 * tt)
        ph = 2 * np.pi * np.cumsum(note(n) * vib) / SR
        tone = (np.sin(ph) + 0.25 * np.sin(2 * ph)) * env(tt, 0.005, d * 0.6)
        place(out, tone, i * 0.1)
    return out


def tree_chop():  # an axe into wood: a hollow knock and splinters
    t = t_of(0.3)
    knock = (np.sin(sweep(230, 140, t)) + 0.4 * np.sin(2 * np.pi * 610 * t)) * env(t, 0.001, 0.05)
    splinter = highpass(noise(len(t)), 2500) * env(t, 0.001, 0.02) * 0.5
    return knock + splinter


def plant_harvested():  # a snip and a plucked, leafy twang
    x = pluck(659, 0.3, 0.994) * 0.8
    t = t_of(0.3)
    snip = highpass(noise(len(t)), 5000) * env(t, 0.0005, 0.008) * 0.6
    return (x + snip) * env(t, 0.001, 0.12)


def sprayer_spraying():  # a soft hiss of spray, in and out
    t = t_of(0.55)
    hiss = highpass(lowpass(noise(len(t)), 7000), 1500)
    shape = np.sin(np.pi * t / t[-1]) ** 0.6 * (1 + 0.15 * np.sin(2 * np.pi * 14 * t))
    return hiss * shape


def field_poisoned():  # a sagging "wah-wah", more comic than grim
    out = np.zeros(int(0.9 * SR))
    for i, (f0, f1) in enumerate([(note("D4"), note("C#4")), (note("C#4"), note("A3"))]):
        tt = t_of(0.4)
        ph = sweep(f0, f1, tt)
        tone = sum(np.sin(k * ph) / k for k in range(1, 7))
        wah = 0.5 + 0.5 * np.sin(2 * np.pi * 3 * tt - np.pi / 2)
        tone = lowpass(tone, 1200) * (0.4 + 0.6 * wah) * np.clip(tt / 0.02, 0, 1) * np.clip((0.4 - tt) / 0.1, 0, 1)
        place(out, tone, i * 0.42)
    return out


def field_cured():  # a sparkling rise: pings up a major scale over a soft glissando
    out = np.zeros(int(0.95 * SR))
    for i, n in enumerate(["C6", "D6", "E6", "G6", "A6", "C7"]):
        tt = t_of(0.4)
        place(out, bell(note(n), tt, 0.1) * 0.5, i * 0.07)
    t = t_of(0.5)
    gl = np.sin(sweep(note("C5"), note("C6"), t)) * np.sin(np.pi * t / t[-1]) * 0.35
    place(out, gl, 0.0)
    return fade_out(out, 0.3)


def ship_arriving():  # a ship's horn: two long blasts on a low fifth
    out = np.zeros(int(2.0 * SR))
    for start, length in [(0.0, 0.55), (0.7, 1.1)]:
        t = t_of(length)
        blast = np.zeros_like(t)
        for f, g in [(110, 1.0), (165, 0.6)]:
            ph = 2 * np.pi * f * t + 0.3 * np.sin(2 * np.pi * 4.5 * t)
            blast += g * sum(np.sin(k * ph) / k for k in range(1, 10))
        shape = np.clip(t / 0.08, 0, 1) * np.clip((length - t) / 0.15, 0, 1)
        place(out, lowpass(blast, 900) * shape, start)
    return out


def ship_reward():  # a cascade of coins and a bright chord
    out = np.zeros(int(1.2 * SR))
    for i in range(10):
        tt = t_of(0.2)
        f = 1568 * 2 ** (rng.integers(0, 8) / 12)
        place(out, bell(f, tt, 0.05) * 0.45, 0.03 + i * 0.045 + rng.uniform(0, 0.015))
    t = t_of(0.8)
    chord = sum(bell(note(n), t, 0.3) for n in ["C6", "E6", "G6"]) * 0.35
    place(out, chord, 0.42)
    return fade_out(out, 0.25)


def tutorial_step():  # a soft two-note chime: well done, next
    out = np.zeros(int(0.6 * SR))
    for i, n in enumerate(["G5", "C6"]):
        tt = t_of(0.5)
        place(out, bell(note(n), tt, 0.22, ((1, 1), (2.0, 0.2), (3.0, 0.08))), i * 0.12)
    return fade_out(out, 0.15)


def ui_button():  # a crisp little click
    t = t_of(0.05)
    x = np.sin(2 * np.pi * 1760 * t) * env(t, 0.0005, 0.008)
    x += highpass(noise(len(t)), 3000) * env(t, 0.0002, 0.002) * 0.5
    return x


EFFECTS = {
    "item_pickup": item_pickup, "item_placed": item_placed, "item_trashed": item_trashed,
    "coin_drop": coin_drop, "coin_collect": coin_collect, "coin_pay": coin_pay,
    "tile_unlocked": tile_unlocked, "upgrade_bought": upgrade_bought, "register_served": register_served,
    "customer_happy": customer_happy, "tree_chop": tree_chop, "plant_harvested": plant_harvested,
    "sprayer_spraying": sprayer_spraying, "field_poisoned": field_poisoned, "field_cured": field_cured,
    "ship_arriving": ship_arriving, "ship_reward": ship_reward, "tutorial_step": tutorial_step,
    "ui_button": ui_button,
}


# ---- the music: a light loop in F major -----------------------------------------------------

def store_tune():
    sr = MUSIC_SR
    bpm = 116
    beat = 60 / bpm
    bars = 8
    length = int(round(bars * 4 * beat * sr))
    tail = int(2.0 * sr)
    out = np.zeros(length + tail)  # rendered with a tail that wraps onto the start: a seamless loop

    def add(x, at):
        i = int(round(at * sr))
        out[i:i + len(x)] += x[:max(0, len(out) - i)]

    def tt(seconds):
        return np.arange(int(seconds * sr)) / sr

    def marimba(f, d=0.5, g=1.0):
        t = tt(d)
        x = np.sin(2 * np.pi * f * t) + 0.25 * np.sin(2 * np.pi * 4 * f * t) * np.exp(-t / 0.03)
        return g * x * np.exp(-t / 0.18) * np.clip(t / 0.002, 0, 1)

    def bass(f, d, g=1.0):
        t = tt(d)
        x = np.sin(2 * np.pi * f * t) + 0.3 * np.sin(4 * np.pi * f * t)
        return g * x * np.exp(-t / 0.35) * np.clip(t / 0.004, 0, 1) * np.clip((d - t) / 0.03, 0, 1)

    def flute(f, d, g=1.0):
        t = tt(d)
        vib = 1 + 0.005 * np.sin(2 * np.pi * 5 * t) * np.clip(t / 0.2, 0, 1)
        ph = 2 * np.pi * np.cumsum(f * vib) / sr
        x = np.sin(ph) + 0.2 * np.sin(2 * ph) + 0.08 * np.sin(3 * ph)
        return g * x * np.clip(t / 0.03, 0, 1) * np.clip((d - t) / 0.06, 0, 1) * (0.8 + 0.2 * np.exp(-t / 0.1))

    def shaker(d=0.06):
        t = tt(d)
        n = rng.standard_normal(len(t))
        n = n - np.convolve(n, np.ones(4) / 4, mode="same")  # thin out the lows
        return n * np.exp(-t / 0.012)

    # F - C - Dm - Bb, twice; the second half ends on C to lead back round.
    chords = [["F", "A", "C"], ["C", "E", "G"], ["D", "F", "A"], ["A#", "D", "F"]] * 2
    roots = ["F2", "C2", "D2", "A#1", "F2", "C2", "D2", "C2"]
    octave = {"F": 4, "A": 4, "C": 5, "E": 4, "G": 4, "D": 5, "A#": 4}
    for bar in range(bars):
        t0 = bar * 4 * beat
        r = note(roots[bar])
        for b, (k, g) in enumerate([(1, 1.0), (1, 0.5), (1.5, 0.8), (1, 0.5)]):  # root, fifth bounce
            add(bass(r * k, beat * 0.9, 0.55 * g), t0 + b * beat)
        # Marimba plays the chord as a gentle eighth-note arpeggio.
        tones = [note(n + str(octave[n])) for n in chords[bar]]
        pattern = [0, 1, 2, 1, 0, 2, 1, 2]
        for e, idx in enumerate(pattern):
            add(marimba(tones[idx], 0.45, 0.22 if e % 2 else 0.3), t0 + e * beat / 2)
        for e in range(8):
            add(shaker() * (0.05 if e % 2 else 0.03), t0 + e * beat / 2)
    # The tune, in beats: (note, start beat, length beats).
    melody = [
        ("C5", 0, 1), ("A4", 1, 0.5), ("C5", 1.5, 0.5), ("F5", 2, 1.5), ("E5", 3.5, 0.5),
        ("D5", 4, 1), ("E5", 5, 0.5), ("G5", 5.5, 0.5), ("E5", 6, 2),
        ("F5", 8, 1), ("E5", 9, 0.5), ("D5", 9.5, 0.5), ("A4", 10, 1.5), ("C5", 11.5, 0.5),
        ("D5", 12, 1), ("F5", 13, 1), ("D5", 14, 2),
        ("C5", 16, 1), ("A4", 17, 0.5), ("C5", 17.5, 0.5), ("F5", 18, 1), ("A5", 19, 1),
        ("G5", 20, 1), ("F5", 21, 0.5), ("E5", 21.5, 0.5), ("G5", 22, 2),
        ("A5", 24, 1), ("G5", 25, 0.5), ("F5", 25.5, 0.5), ("D5", 26, 1), ("F5", 27, 1),
        ("E5", 28, 1), ("D5", 29, 0.5), ("E5", 29.5, 0.5), ("G5", 30, 1), ("E5", 31, 1),
    ]
    for n, start, d in melody:
        add(flute(note(n), d * beat * 0.95, 0.32), start * beat)
    out[:tail] += out[length:]
    out = out[:length]
    return lowpass(out, 7000, sr)


# ---- levels, files, pictures ----------------------------------------------------------------

def loudest_rms(x, sr=SR, window=0.05):
    n = max(1, int(window * sr))
    if len(x) <= n:
        return float(np.sqrt(np.mean(x ** 2)))
    c = np.concatenate([[0], np.cumsum(x ** 2)])
    return float(np.sqrt(np.max(c[n:] - c[:-n]) / n))


def level(x, target=TARGET, sr=SR):
    x = x - np.mean(x)
    x = x * (target / max(loudest_rms(x, sr), 1e-9))
    peak = np.max(np.abs(x))
    if peak > PEAK:
        x *= PEAK / peak
    # A few ms fade at each end: no clicks at start or stop.
    n = int(0.002 * sr)
    x[:n] *= np.linspace(0, 1, n)
    x[-n:] *= np.linspace(1, 0, n)
    return x


def write_wav(path, x, sr):
    pcm = np.round(np.clip(x, -1, 1) * 32767).astype("<i2").tobytes()
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, sr, sr * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(pcm)) + pcm)


def write_png(path, rgb):
    h, w, _ = rgb.shape
    raw = b"".join(b"\x00" + rgb[y].tobytes() for y in range(h))
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def plot(path, x, sr, width=800):
    """Waveform (top, with the -1 dBFS lines) over a spectrogram (0 to sr/2, log magnitude)."""
    wave_h, spec_h = 160, 200
    img = np.full((wave_h + spec_h, width, 3), 24, np.uint8)
    cols = np.array_split(x, width)
    mid = wave_h // 2
    for i, c in enumerate(cols):
        if len(c) == 0:
            continue
        lo, hi = int(mid - np.max(c) * (mid - 2)), int(mid - np.min(c) * (mid - 2))
        img[lo:hi + 1, i] = (120, 200, 255)
    for y in (int(mid - PEAK * (mid - 2)), int(mid + PEAK * (mid - 2))):
        img[y, ::4] = (255, 80, 80)
    n = 1024
    hop = max(1, (len(x) - n) // width) if len(x) > n else 1
    xp = np.pad(x, (0, n))
    frames = np.stack([xp[i * hop:i * hop + n] * np.hanning(n) for i in range(width)])
    mag = 20 * np.log10(np.abs(np.fft.rfft(frames, axis=1)) + 1e-6)
    mag = np.clip((mag + 40) / 80, 0, 1)  # -40..+40 dB
    rows = np.linspace(n // 2, 0, spec_h).astype(int)
    s = mag[:, rows].T
    img[wave_h:, :, 0] = (255 * s ** 0.8).astype(np.uint8)
    img[wave_h:, :, 1] = (255 * s ** 2).astype(np.uint8)
    img[wave_h:, :, 2] = (120 * s).astype(np.uint8)
    write_png(path, img)


def main():
    plots = None
    if "--plots" in sys.argv:
        plots = sys.argv[sys.argv.index("--plots") + 1]
        os.makedirs(plots, exist_ok=True)
    print(f"{'sound':18} {'seconds':>7} {'bytes':>8} {'peak dBFS':>9} {'loud dBFS':>9}")
    made = [(name, level(fn()), SR) for name, fn in EFFECTS.items()]
    tune = store_tune()
    # The music sits lower than the effects and is levelled by its average, not its loudest moment.
    tune = tune * (10 ** (-20 / 20) / np.sqrt(np.mean(tune ** 2)))
    tune *= min(1.0, PEAK / np.max(np.abs(tune)))
    made.append(("store_tune", tune, MUSIC_SR))
    for name, x, sr in made:
        path = os.path.join(OUT, name + ".wav")
        write_wav(path, x, sr)
        peak = 20 * np.log10(np.max(np.abs(x)))
        loud = 20 * np.log10(loudest_rms(x, sr))
        print(f"{name:18} {len(x) / sr:7.2f} {os.path.getsize(path):8d} {peak:9.1f} {loud:9.1f}")
        if plots:
            plot(os.path.join(plots, name + ".png"), x, sr)
    if plots:
        # The loop's seam: its last and first half second side by side must read as one phrase.
        seam = np.concatenate([tune[-MUSIC_SR // 2:], tune[:MUSIC_SR // 2]])
        plot(os.path.join(plots, "store_tune_seam.png"), seam, MUSIC_SR)


if __name__ == "__main__":
    main()
