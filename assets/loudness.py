# Loudness as a listener hears it (EBU R128), read from ffmpeg's ebur128 meter:
# the integrated loudness, the loudest 400 ms (momentary) and the true peak.
# The generator levels every sound with it and the asset tests check the files.
import re
import subprocess
from collections import namedtuple

import numpy as np

Loudness = namedtuple("Loudness", "integrated momentary_max true_peak")

# Silence after the sound, so that a sound shorter than the meter's 400 ms
# window is still measured whole (silence adds nothing to the loudness).
_METER = "apad=pad_dur=0.4,ebur128=peak=true"
_NUMBER = r"(-?(?:\d+(?:\.\d*)?|inf))"


def _parse(log):
    momentary = [float(m) for m in re.findall(r"\bt:\s*\S+\s+TARGET:\S+ LUFS\s+M:\s*" + _NUMBER, log)]
    summary = log.rsplit("Summary:", 1)
    if len(summary) != 2 or not momentary:
        raise RuntimeError("ffmpeg's ebur128 meter printed no measurement:\n" + log[-2000:])
    integrated = re.search(r"I:\s*" + _NUMBER + " LUFS", summary[1])
    peak = re.search(r"Peak:\s*" + _NUMBER + " dBFS", summary[1])
    if not integrated or not peak:
        raise RuntimeError("ffmpeg's ebur128 summary not understood:\n" + summary[1])
    return Loudness(float(integrated.group(1)), max(momentary), float(peak.group(1)))


def measure(source, rate=44100):
    """Measures a sound file (a path) or mono samples in [-1, 1] (a numpy array at `rate`)."""
    cmd = ["ffmpeg", "-nostdin", "-hide_banner", "-nostats"]
    data = None
    if isinstance(source, str):
        cmd += ["-i", source]
    else:
        data = np.ascontiguousarray(source, dtype="<f8").tobytes()
        cmd += ["-f", "f64le", "-ar", str(rate), "-ac", "1", "-i", "pipe:0"]
    cmd += ["-af", _METER, "-f", "null", "-"]
    r = subprocess.run(cmd, input=data, capture_output=True)
    log = r.stderr.decode(errors="replace")
    if r.returncode != 0:
        raise RuntimeError("ffmpeg could not measure %s:\n%s" % (source if data is None else "samples", log[-2000:]))
    return _parse(log)


def limit(samples, ceiling_db, circular=False, rate=44100):
    """Holds the peaks of mono samples under ceiling_db with ffmpeg's look-ahead
    limiter; below the ceiling the samples pass unchanged. A loop (`circular`) is
    limited with its own end before it and its start after it, so that the seam
    stays continuous."""
    n = len(samples)
    ctx = min(n, rate) if circular else 0
    x = np.concatenate([samples[n - ctx:], samples, samples[:ctx]]) if ctx else np.asarray(samples)
    flt = "alimiter=limit=%.6f:level=false:latency=true:attack=1:release=80" % gain(ceiling_db)
    cmd = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error",
           "-f", "f64le", "-ar", str(rate), "-ac", "1", "-i", "pipe:0",
           "-af", flt, "-f", "f64le", "-ac", "1", "pipe:1"]
    r = subprocess.run(cmd, input=np.ascontiguousarray(x, dtype="<f8").tobytes(), capture_output=True)
    y = np.frombuffer(r.stdout, dtype="<f8")
    if r.returncode != 0 or len(y) != len(x):
        raise RuntimeError("ffmpeg's limiter failed (%d of %d samples): %s"
                           % (len(y), len(x), r.stderr.decode(errors="replace")[-2000:]))
    return y[ctx:ctx + n].copy()


def gain(db_change):
    """The factor of a change in decibels."""
    return 10 ** (db_change / 20)
