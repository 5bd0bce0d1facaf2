# Sound effects and music loops, synthesized with numpy, levelled with ffmpeg's
# loudness meter and limiter (loudness.py) and encoded to MP3 with Debian's lame.
# Every noise source is seeded by the file name, so runs repeat.
import os
import shutil
import subprocess
import tempfile
import wave
import zlib
import numpy as np

import loudness

SR = 44100
MUSIC = ["main.mp3", "ingame.mp3", "monsterbgmusic.mp3", "comic_sound.mp3"]
EFFECTS = ["blast.mp3", "buttons.mp3", "canon.mp3", "car_explode.mp3", "car_hit.mp3", "coins_deduction.mp3",
           "flappy_dead.mp3", "game_over.mp3", "gun.mp3", "hurray.mp3", "king_laugh.mp3", "missile_buzzer.mp3",
           "missile_kill.mp3", "monster_cannon_ball.mp3", "monster_dead.mp3", "monster_laugh.mp3", "rocket.mp3",
           "witch.mp3"]
SOUNDS = sorted(MUSIC + EFFECTS)


def _rng(name):
    return np.random.default_rng(zlib.crc32(name.encode()))


def t_axis(dur):
    return np.arange(int(dur * SR)) / SR


def env(n, attack=0.005, release=0.1, hold=None):
    """Linear attack, exponential-ish decay to zero at the end."""
    e = np.ones(n)
    a = max(1, int(attack * SR))
    e[:a] = np.linspace(0, 1, a)
    r = max(1, min(n - a, int(release * SR)))
    e[n - r:] *= np.linspace(1, 0, r) ** 2
    return e


def osc(freq, dur, shape="square", duty=0.5):
    """Oscillator; freq may be an array (pitch sweeps)."""
    n = int(dur * SR)
    f = np.broadcast_to(np.asarray(freq, dtype=float), (n,)) if np.ndim(freq) == 0 else np.asarray(freq)[:n]
    ph = np.cumsum(f) / SR
    frac = ph % 1.0
    if shape == "square":
        return np.where(frac < duty, 1.0, -1.0)
    if shape == "saw":
        return 2 * frac - 1
    if shape == "tri":
        return 4 * np.abs(frac - 0.5) - 1
    return np.sin(2 * np.pi * ph)


def sweep(f0, f1, dur, curve=1.0):
    t = np.linspace(0, 1, int(dur * SR)) ** curve
    return f0 * (f1 / f0) ** t


def noise(rng, dur):
    return rng.uniform(-1, 1, int(dur * SR))


def smooth(x, width):
    """Cheap low-pass: moving average over `width` samples."""
    if width <= 1:
        return x
    ker = np.ones(width) / width
    return np.convolve(x, ker, mode="same")


def mixdown(*parts):
    n = max(len(p) for p in parts)
    out = np.zeros(n)
    for p in parts:
        out[:len(p)] += p
    return out


def pad(x, dur):
    return np.concatenate([x, np.zeros(int(dur * SR))])


def explosion(rng, dur, darkness=20, pitch=60):
    n = int(dur * SR)
    body = smooth(noise(rng, dur), darkness) * env(n, 0.002, dur * 0.95)
    thump = osc(sweep(pitch * 2, pitch * 0.5, dur * 0.5), dur * 0.5, "sine") * env(int(dur * 0.5 * SR), 0.002, dur * 0.45)
    return mixdown(body * 3.0, thump * 0.9)


def voice(rng, pitches, syll=0.16, gap=0.06, formant=(700, 1200), breath=0.15):
    """Cartoon laugh: pulse-wave syllables through two crude formant bands."""
    parts = []
    for p in pitches:
        n = int(syll * SR)
        vib = p * (1 + 0.03 * np.sin(2 * np.pi * 7 * t_axis(syll)))
        src = osc(vib, syll, "saw")
        f1 = osc(formant[0], syll, "sine") * 0.5 + 0.5
        f2 = osc(formant[1], syll, "sine") * 0.5 + 0.5
        v = smooth(src, 3) * (0.6 + 0.4 * f1 * f2) + breath * smooth(noise(rng, syll), 4)
        parts.append(v * env(n, 0.02, syll * 0.7))
        parts.append(np.zeros(int(gap * SR)))
    return np.concatenate(parts)


def effect(name):
    rng = _rng(name)
    if name == "gun.mp3":
        n = int(0.22 * SR)
        return mixdown(smooth(noise(rng, 0.22), 2) * env(n, 0.001, 0.2) * 0.9,
                       osc(sweep(900, 120, 0.12), 0.12, "square") * env(int(0.12 * SR), 0.001, 0.1) * 0.35)
    if name == "canon.mp3":
        return explosion(rng, 0.9, darkness=30, pitch=55)
    if name == "blast.mp3":
        return explosion(rng, 1.6, darkness=24, pitch=45)
    if name == "car_explode.mp3":
        boom = explosion(rng, 1.8, darkness=18, pitch=40)
        debris = np.concatenate([np.zeros(int(0.4 * SR))] + [
            osc(rng.uniform(800, 2000), 0.05, "square") * env(int(0.05 * SR), 0.001, 0.04) * 0.2
            for _ in range(10)])
        return mixdown(boom, debris)
    if name == "car_hit.mp3":
        n = int(0.3 * SR)
        return mixdown(osc(sweep(220, 70, 0.3), 0.3, "square") * env(n, 0.001, 0.28) * 0.5,
                       smooth(noise(rng, 0.3), 6) * env(n, 0.001, 0.15) * 0.8,
                       osc(1400, 0.3, "tri") * env(n, 0.001, 0.25) * 0.2)
    if name == "coins_deduction.mp3":
        a = osc(988, 0.09, "square", 0.25) * env(int(0.09 * SR), 0.002, 0.05)
        b = osc(1319, 0.4, "square", 0.25) * env(int(0.4 * SR), 0.002, 0.38)
        return np.concatenate([a, b]) * 0.5
    if name == "buttons.mp3":
        n = int(0.08 * SR)
        return osc(sweep(600, 1200, 0.08), 0.08, "square", 0.3) * env(n, 0.001, 0.07) * 0.5
    if name == "flappy_dead.mp3":   # a witch tumbles: a slide whistle falling
        n = int(0.8 * SR)
        f = sweep(1400, 200, 0.8, 0.7) * (1 + 0.02 * np.sin(2 * np.pi * 9 * t_axis(0.8)))
        return osc(f, 0.8, "tri") * env(n, 0.005, 0.3) * 0.8
    if name == "game_over.mp3":
        notes = [(392, 0.3), (370, 0.3), (349, 0.3), (330, 0.9)]
        return np.concatenate([osc(f * (1 + 0.01 * np.sin(2 * np.pi * 6 * t_axis(d))), d, "square", 0.4) *
                               env(int(d * SR), 0.01, d * 0.6) * 0.5 for f, d in notes])
    if name == "hurray.mp3":
        notes = [(523, 0.12), (659, 0.12), (784, 0.12), (1047, 0.5), (784, 0.12), (1047, 0.7)]
        lead = np.concatenate([osc(f, d, "square", 0.25) * env(int(d * SR), 0.005, d * 0.4) for f, d in notes])
        return lead * 0.5
    if name == "king_laugh.mp3":
        return voice(rng, [180, 170, 160, 150, 140, 130], syll=0.2, gap=0.07, formant=(650, 1100)) * 0.7
    if name == "monster_laugh.mp3":
        v = voice(rng, [110, 100, 95, 85, 80], syll=0.26, gap=0.08, formant=(400, 800), breath=0.4)
        return v * 0.8
    if name == "witch.mp3":
        return voice(rng, [620, 660, 700, 740, 780, 720], syll=0.1, gap=0.04, formant=(900, 2200)) * 0.6
    if name == "missile_buzzer.mp3":
        beep = osc(880, 0.12, "square") * env(int(0.12 * SR), 0.002, 0.02)
        return np.concatenate([beep, np.zeros(int(0.08 * SR))] * 4) * 0.45
    if name == "missile_kill.mp3":
        return explosion(rng, 0.6, darkness=8, pitch=90)
    if name == "monster_cannon_ball.mp3":
        n = int(0.6 * SR)
        whoosh = smooth(noise(rng, 0.6), 12) * np.sin(np.linspace(0, np.pi, n)) * 2.0
        return mixdown(whoosh, osc(sweep(300, 900, 0.6), 0.6, "tri") * env(n, 0.05, 0.3) * 0.3)
    if name == "monster_dead.mp3":
        roar = voice(rng, [120, 100, 80], syll=0.35, gap=0.0, formant=(350, 700), breath=0.6)
        return mixdown(roar * 0.8, np.concatenate([np.zeros(int(0.5 * SR)), explosion(rng, 1.2, 20, 50)]))
    if name == "rocket.mp3":
        n = int(1.3 * SR)
        hiss = noise(rng, 1.3)
        bright = hiss - smooth(hiss, 8)
        return mixdown((smooth(hiss, 5) * 1.5 + bright * 0.4) * env(n, 0.05, 0.8),
                       osc(sweep(200, 700, 1.3), 1.3, "saw") * env(n, 0.05, 0.8) * 0.15)
    raise KeyError(name)


# ---------------------------------------------------------------- music
NOTE = {n: i for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def midi(nm):
    return 440.0 * 2 ** ((nm - 69) / 12.0)


SONGS = {
    # bpm, root midi note, scale, chord roots per bar (scale degrees), bars, lead shape
    "main.mp3": (120, 60, [0, 2, 4, 5, 7, 9, 11], [0, 5, 3, 4], 12, 0.25),
    "ingame.mp3": (144, 62, [0, 2, 4, 5, 7, 9, 11], [0, 4, 5, 3], 16, 0.125),
    "monsterbgmusic.mp3": (132, 57, [0, 2, 3, 5, 7, 8, 10], [0, 5, 6, 4], 12, 0.5),
    "comic_sound.mp3": (100, 65, [0, 2, 4, 5, 7, 9, 11], [0, 3, 4, 0, 5, 3, 4, 4], 10, 0.25),
}


def loop_samples(name):
    """Length of a music loop: a whole number of bars."""
    bpm, bars = SONGS[name][0], SONGS[name][4]
    return int(round(bars * 4 * 60.0 / bpm * SR))


def music(name):
    bpm, root, scale, prog, bars, duty = SONGS[name]
    rng = _rng(name)
    beat = 60.0 / bpm
    bar = 4 * beat
    total = loop_samples(name)
    out = np.zeros(total)

    def add(sig, start):
        """Add a note, wrapping its tail round to the loop start."""
        i = int(round(start * SR)) % total
        end = i + len(sig)
        if end <= total:
            out[i:end] += sig
        else:
            k = total - i
            out[i:] += sig[:k]
            out[:len(sig) - k] += sig[k:]

    def deg(d, octave=0):
        return root + scale[d % 7] + 12 * (d // 7 + octave)

    # a four-bar melody motif, varied each time round
    motif = []
    step = 0.5
    pos = 0.0
    d = 4
    while pos < 16:
        d = int(np.clip(d + rng.choice([-2, -1, -1, 1, 1, 2, 0]), 0, 11))
        ln = rng.choice([0.5, 0.5, 1.0, 0.5, 1.5]) if name != "ingame.mp3" else rng.choice([0.5, 0.5, 0.25 * 2])
        motif.append((pos, d, ln))
        pos += ln
    for b in range(bars):
        chord = prog[b % len(prog)]
        t0 = b * bar
        # bass: root and fifth on the beats
        for k in range(4):
            nd = chord if k % 2 == 0 else chord + 4
            f = midi(deg(nd, -2))
            sig = osc(f, beat * 0.9, "tri") * env(int(beat * 0.9 * SR), 0.005, beat * 0.5) * 0.45
            add(sig, t0 + k * beat)
        # chord stabs on the off-beats
        for k in range(4):
            for nd in (chord, chord + 2, chord + 4):
                f = midi(deg(nd, -1))
                sig = osc(f, beat * 0.35, "square", duty) * env(int(beat * 0.35 * SR), 0.003, beat * 0.3) * 0.06
                add(sig, t0 + k * beat + beat / 2)
        # drums: kick on 1 and 3, snare on 2 and 4, hats on eighths
        for k in range(4):
            if k % 2 == 0:
                kick = osc(sweep(150, 45, 0.15), 0.15, "sine") * env(int(0.15 * SR), 0.001, 0.14) * 0.8
                add(kick, t0 + k * beat)
            else:
                sn = smooth(noise(rng, 0.12), 2) * env(int(0.12 * SR), 0.001, 0.11) * 0.3
                add(sn, t0 + k * beat)
            for h in (0, 0.5):
                hat = noise(rng, 0.03)
                hat = (hat - smooth(hat, 4)) * env(len(hat), 0.001, 0.028) * 0.18
                add(hat, t0 + (k + h) * beat)
        # lead: the motif, one octave up on the second half
        base = (b % 4) * 4
        octave = 1 if (b // 4) % 2 else 0
        for pos, dd, ln in motif:
            if base <= pos < base + 4:
                f = midi(deg(dd + chord % 2, 1 + octave - 1))
                dur = ln * beat * 0.92
                vib = f * (1 + 0.004 * np.sin(2 * np.pi * 5.5 * t_axis(dur)))
                sig = osc(vib, dur, "square", 0.25) * env(int(dur * SR), 0.004, dur * 0.5) * 0.16
                add(sig, t0 + (pos - base) * beat)
    return out


# How loud each sound is, as a listener hears it (EBU R128, measured on the
# encoded file). Effects by their loudest 400 ms, ranked against each other: what
# the player causes again and again (clicks, the gun twice a second, the witches'
# cackles) sits low, warnings and rewards in the middle, and the big explosions
# on top. The music loops all sit at one integrated loudness, under the effects.
EFFECT_LOUDNESS = {             # loudest 400 ms, LUFS
    "buttons.mp3": -17.5,
    "gun.mp3": -17.0,
    "witch.mp3": -16.5,
    "coins_deduction.mp3": -16.0,
    "missile_buzzer.mp3": -16.0,
    "flappy_dead.mp3": -16.0,
    "king_laugh.mp3": -15.5,
    "car_hit.mp3": -15.0,
    "monster_cannon_ball.mp3": -15.0,
    "monster_laugh.mp3": -14.5,
    "missile_kill.mp3": -14.5,
    "hurray.mp3": -14.5,
    "game_over.mp3": -14.5,
    "rocket.mp3": -14.0,
    "canon.mp3": -14.0,
    "monster_dead.mp3": -13.0,
    "blast.mp3": -12.5,
    "car_explode.mp3": -12.5,
}
MUSIC_LOUDNESS = -18.0          # integrated, LUFS
TRUE_PEAK_MAX = -1.5            # dBTP of the decoded file, a margin under -1
LOUDNESS_TOLERANCE = 0.3        # LU either side of the aim
ENCODER_LOSS = 0.4              # LU the encoder's low-pass takes, made up for from the start


def _fade_edges(x, ms=6):
    n = int(ms / 1000 * SR)
    x = x.copy()
    x[:n] *= np.linspace(0, 1, n)
    x[-n:] *= np.linspace(1, 0, n)
    return x


def _encode(sig, bitrate, path):
    pcm = np.clip(np.round(sig * 32767), -32768, 32767).astype("<i2")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(SR)
            w.writeframes(pcm.tobytes())
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "--cbr", "-b", bitrate, "-q", "2",
                        wav, path], check=True)


def render(name, path):
    """Synthesizes one sound and writes it as MP3 at its loudness. The gain comes
    from the meter; peaks that would pass the ceiling go through the limiter; the
    encoded file is measured again and the gain or ceiling corrected, since the
    encoder changes both a little."""
    if name in MUSIC:
        # the loop is continuous round its seam by construction: no fades
        sig, bitrate, aim, loop = music(name), "128", MUSIC_LOUDNESS, True
        level = lambda m: m.integrated   # noqa: E731
    else:
        sig, bitrate, aim, loop = _fade_edges(pad(effect(name), 0.05)), "96", EFFECT_LOUDNESS[name], False
        level = lambda m: m.momentary_max   # noqa: E731
    sig = sig / (np.max(np.abs(sig)) or 1.0)
    raw = loudness.measure(sig, SR)
    gain_db = aim - level(raw) + ENCODER_LOSS
    ceiling = TRUE_PEAK_MAX - 0.5
    last = None
    with tempfile.TemporaryDirectory() as work:
        tmp = os.path.join(work, name)
        for _ in range(10):
            x = sig * loudness.gain(gain_db)
            if raw.true_peak + gain_db > ceiling:
                x = loudness.limit(x, ceiling, circular=loop, rate=SR)
            _encode(x, bitrate, tmp)
            got = loudness.measure(tmp)
            miss, over = aim - level(got), got.true_peak - TRUE_PEAK_MAX
            if abs(miss) <= LOUDNESS_TOLERANCE and over <= 0:
                shutil.move(tmp, path)
                return
            # the limiter takes back part of any gain: step by the slope seen so far
            slope = 1.0
            if last is not None and abs(gain_db - last[0]) > 0.05:
                slope = min(1.0, max(0.2, (level(got) - last[1]) / (gain_db - last[0])))
            last = (gain_db, level(got))
            gain_db += miss / slope
            if over > 0:
                ceiling -= over + 0.2
    raise RuntimeError("%s: no level found for %.1f LUFS under %.1f dBTP (last %.1f LUFS, %.1f dBTP)"
                       % (name, aim, TRUE_PEAK_MAX, level(got), got.true_peak))
