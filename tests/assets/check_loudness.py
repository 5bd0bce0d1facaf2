#!/usr/bin/env python3
# Checks how loud the generated sounds are, with ffmpeg's EBU R128 meter on the
# MP3 files as the game decodes them: no file's true peak over -1 dBTP, every
# music loop at -18 +- 1.5 LUFS integrated, every effect's loudest 400 ms between
# -18 and -12 LUFS and within 1 LU of its line in the generator's table, and
# every loop as long as its bars with no jump where its end meets its start.
# --self-test runs the same checks on small made-up files that must fail.
import os
import re
import subprocess
import sys
import tempfile
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "assets"))
import audio      # noqa: E402
import loudness   # noqa: E402

SR = 44100
TRUE_PEAK_MAX = -1.0
MUSIC_RANGE = (-19.5, -16.5)
EFFECT_RANGE = (-18.0, -12.0)
TABLE_SLACK = 1.0
SEAM_WINDOW = 441   # 10 ms either side of a loop's seam


def decode(path):
    """Mono float samples as a player hears them (the encoder's delay and padding taken off)."""
    r = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", path,
                        "-f", "f32le", "-ac", "1", "-ar", str(SR), "pipe:1"], capture_output=True)
    if r.returncode != 0:
        raise RuntimeError("ffmpeg cannot decode %s: %s" % (path, r.stderr.decode(errors="replace")))
    return np.frombuffer(r.stdout, dtype="<f4").astype(float)


def level_problems(path, music, aim=None):
    m = loudness.measure(path)
    found = []
    if m.true_peak > TRUE_PEAK_MAX:
        found.append("true peak %.1f dBTP, over %.1f" % (m.true_peak, TRUE_PEAK_MAX))
    if music:
        if not MUSIC_RANGE[0] <= m.integrated <= MUSIC_RANGE[1]:
            found.append("music at %.1f LUFS integrated, outside %.1f to %.1f" % ((m.integrated,) + MUSIC_RANGE))
    else:
        if not EFFECT_RANGE[0] <= m.momentary_max <= EFFECT_RANGE[1]:
            found.append("loudest 400 ms at %.1f LUFS, outside %.1f to %.1f"
                         % ((m.momentary_max,) + EFFECT_RANGE))
        if aim is None:
            found.append("no line in the generator's loudness table")
        elif abs(m.momentary_max - aim) > TABLE_SLACK:
            found.append("loudest 400 ms at %.1f LUFS, the table says %.1f" % (m.momentary_max, aim))
    return found


def seam_problems(path, length):
    """A loop clicks where it wraps when it is not as long as its bars (a gap or a
    cut at the seam) or when the step from its last sample to its first is larger
    than any step the sound takes just before or just after the seam."""
    x = decode(path)
    if len(x) != length:
        return ["decodes to %d samples, the loop is %d" % (len(x), length)]
    near = np.concatenate([x[-SEAM_WINDOW:], x[:SEAM_WINDOW]])
    largest = np.max(np.abs(np.diff(near[:SEAM_WINDOW]))), np.max(np.abs(np.diff(near[SEAM_WINDOW:])))
    jump = abs(x[0] - x[-1])
    if jump > max(largest) + 0.01:
        return ["jumps by %.3f where the loop wraps; the steps around it are at most %.3f" % (jump, max(largest))]
    return []


def looped_in_code(classes=os.path.join(ROOT, "Classes")):
    """Every file the game plays as (looping) background music."""
    names = set()
    for folder, _, files in os.walk(classes):
        for fn in files:
            if fn.endswith(".cpp"):
                with open(os.path.join(folder, fn), errors="replace") as f:
                    names.update(re.findall(r'play_music\(\s*"([^"]+)"', f.read()))
    return names


def check_folder(out):
    failed = 0
    checked = 0
    for name in sorted(set(audio.MUSIC) | looped_in_code()):
        if name not in audio.MUSIC:
            print("%s: the game loops it, the generator does not make it as a loop" % name)
            failed += 1
    if set(audio.EFFECT_LOUDNESS) != set(audio.EFFECTS):
        print("loudness table and effects differ: %s" % sorted(set(audio.EFFECT_LOUDNESS) ^ set(audio.EFFECTS)))
        failed += 1
    for name in audio.SOUNDS:
        path = os.path.join(out, name)
        music = name in audio.MUSIC
        found = level_problems(path, music, audio.EFFECT_LOUDNESS.get(name))
        if music:
            found += seam_problems(path, audio.loop_samples(name))
        for p in found:
            print("%s: %s" % (name, p))
        failed += bool(found)
        checked += 1
    print("%d sounds checked, %d failed" % (checked, failed))
    return 1 if failed else 0


# ---------------------------------------------------------------- self-test
def _mp3(tmp, name, samples, bitrate="128"):
    wav, mp3 = os.path.join(tmp, name + ".wav"), os.path.join(tmp, name)
    with wave.open(wav, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(np.round(np.clip(samples, -1, 1) * 32767).astype("<i2").tobytes())
    subprocess.run(["lame", "--quiet", "-m", "m", "--cbr", "-b", bitrate, wav, mp3], check=True)
    return mp3


def self_test():
    bad = []

    def expect(what, ok):
        print("%s: %s" % ("ok" if ok else "FAILED", what))
        if not ok:
            bad.append(what)

    t = np.arange(SR) / SR
    # A 997 Hz sine of peak A dBFS is A - 3.0 LUFS and A dBTP: the meter's readings.
    m = loudness.measure(0.1 * np.sin(2 * np.pi * 997 * t))
    expect("sine at -20 dBFS reads -23 LUFS momentary and -20 dBTP (%s)" % (m,),
           abs(m.momentary_max + 23.0) <= 0.2 and abs(m.true_peak + 20.0) <= 0.2)
    # A 100 ms tone fills a quarter of the 400 ms window: 6 LU under its steady level.
    m = loudness.measure(0.316 * np.sin(2 * np.pi * 997 * t[:SR // 10]))
    expect("100 ms tone at -10 dBFS reads -19 LUFS momentary (%s)" % (m,), abs(m.momentary_max + 19.0) <= 0.3)

    with tempfile.TemporaryDirectory() as tmp:
        square = np.where((t * 880) % 1 < 0.5, 0.9, -0.9)[:SR // 2]
        found = level_problems(_mp3(tmp, "loud.mp3", square), music=False, aim=-14.0)
        expect("a square wave near full scale is over the peak and too loud: %s" % found,
               any("true peak" in p for p in found) and any("outside" in p for p in found))
        quiet = _mp3(tmp, "quiet.mp3", square * loudness.gain(-16.0))
        found = level_problems(quiet, music=False, aim=-14.0)
        expect("the same square 16 dB lower is in range but off a table line of -14: %s" % found,
               found and all("table says" in p for p in found))
        expect("and passes at its own level", not level_problems(quiet, music=False,
                                                                  aim=loudness.measure(quiet).momentary_max))

        # loops of 2 s: 441 Hz fits a whole number of cycles, 440.3 Hz stops mid-cycle
        n = 2 * SR
        tt = np.arange(n) / SR
        whole = _mp3(tmp, "whole.mp3", 0.4 * np.sin(2 * np.pi * 441 * tt))
        cut = _mp3(tmp, "cut.mp3", 0.4 * np.sin(2 * np.pi * 440.3 * tt + 0.5))
        expect("a sine of whole cycles loops cleanly", not seam_problems(whole, n))
        found = seam_problems(cut, n)
        expect("a sine cut mid-cycle jumps at the seam: %s" % found, found and "jumps" in found[0])
        found = seam_problems(whole, n + 1105)
        expect("a loop of the wrong length is caught: %s" % found, found and "samples" in found[0])

        # the game's sources sit in folders: music started from one of them is found too
        os.makedirs(os.path.join(tmp, "Classes", "run"))
        with open(os.path.join(tmp, "Classes", "run", "Scene.cpp"), "w") as f:
            f.write('screen_common::play_music("deep.mp3", 0.4f);\n')
        expect("music played from a folder of the game's code is found",
               looped_in_code(os.path.join(tmp, "Classes")) == {"deep.mp3"})
    print("%d self-test failures" % len(bad))
    return 1 if bad else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 2:
        sys.exit("usage: check_loudness.py RESOURCE_DIR | --self-test")
    sys.exit(check_folder(sys.argv[1]))
