#!/usr/bin/env python3
"""Replays the corpus of recorded runs and compares each with what it came to when it was played.

This is the one test that compares across a change of the game: the runs were recorded by an
older build (another game version, which the scores server refuses), and every one must still
replay, on today's code, to the same per-second state hashes it recorded while it was played
and to the same outcome (distance, score, coins, continues, frames, the final state's hash).
A change meant to keep behaviour (a refactoring) passes it; a change of the game's rules fails
it, and then the corpus is recorded again with scripts/record-corpus.sh.

  replay_corpus.py --replay KOBI_REPLAY --resources DIR --corpus runs.tar.xz [--self-test]

--self-test moves one touch of one run and expects exactly that run, of it and a few others
replayed, to be reported.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tarfile
import tempfile


def replay(binary, resources, path):
    out = subprocess.run([binary, "--replay", path, "--resources", resources, "--any-version"],
                         capture_output=True, text=True)
    line = out.stdout.splitlines()[0] if out.stdout else ""
    try:
        return json.loads(line)
    except ValueError:
        return {"ok": False, "error": "no outcome (%s)" % (out.stderr.strip()[-300:] or line)}


def differences(expected, got):
    """What differs between the outcome recorded and the replay's, one phrase each."""
    if not got.get("ok"):
        return ["not replayed: %s" % got.get("error")]
    found = []
    if got.get("matches_recording") is not True:
        found.append("the per-second hashes differ from the ones taken while it was played")
    for key in sorted(set(expected) | set(got)):
        if key in ("version", "matches_recording"):
            continue
        if key == "hashes":
            a, b = expected.get(key, []), got.get(key, [])
            if a != b:
                second = next((i + 1 for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)) + 1)
                found.append("hashes first differ at second %d (%d recorded, %d now)" % (second, len(a), len(b)))
        elif expected.get(key) != got.get(key):
            found.append("%s %s, now %s" % (key, json.dumps(expected.get(key)), json.dumps(got.get(key))))
    return found


def check(binary, resources, folder, jobs, only=None):
    """Replays every run in `folder` (or those in `only`); returns {run name: [differences]} for
    the runs that differ."""
    expected = {}
    with open(os.path.join(folder, "outcomes.txt")) as f:
        for line in f:
            name, outcome = line.rstrip("\n").split(" ", 1)
            expected[name] = json.loads(outcome)
    names = sorted(n for n in os.listdir(folder) if n.startswith("run-"))
    if sorted(expected) != names:
        return {"outcomes.txt": ["does not list the same runs as the corpus holds"]}
    if only is not None:
        names = [n for n in names if n in only]
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        got = dict(zip(names, pool.map(lambda n: replay(binary, resources, os.path.join(folder, n)), names)))
    failed = {}
    for name in names:
        d = differences(expected[name], got[name])
        if d:
            failed[name] = d
    return failed


def move_one_touch(folder):
    """Moves the first touch of the first run that has one; returns the run's name."""
    for name in sorted(os.listdir(folder)):
        if not name.startswith("run-"):
            continue
        path = os.path.join(folder, name)
        with open(path) as f:
            text = f.read()
        changed, n = re.subn(r"\nt b [0-9.]+ [0-9.]+", "\nt b 700 600", text, count=1)
        if n and changed != text:
            with open(path, "w") as f:
                f.write(changed)
            return name
    raise SystemExit("no run with a touch in the corpus")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--replay", required=True)
    p.add_argument("--resources", required=True)
    p.add_argument("--corpus", required=True)
    p.add_argument("--self-test", action="store_true")
    args = p.parse_args()
    # A Release replay tool named by the environment replays faster than a sanitizer build.
    binary = os.environ.get("KOBI_CORPUS_REPLAY") or args.replay
    jobs = int(os.environ.get("KOBI_CORPUS_JOBS") or min(4, os.cpu_count() or 1))

    with tempfile.TemporaryDirectory(prefix="kobi-corpus-") as folder:
        with tarfile.open(args.corpus) as tar:
            if hasattr(tarfile, "data_filter"):
                tar.extractall(folder, filter="data")
            else:
                tar.extractall(folder)
        moved, only = None, None
        if args.self_test:
            # The moved run and its two neighbours, which must still pass.
            moved = move_one_touch(folder)
            names = sorted(n for n in os.listdir(folder) if n.startswith("run-"))
            at = names.index(moved)
            only = set(names[max(0, at - 1):at + 2]) | {names[-1]}
        failed = check(binary, args.resources, folder, jobs, only)
        runs = len([n for n in os.listdir(folder) if n.startswith("run-")])

    for name, found in sorted(failed.items()):
        print("%s: %s" % (name, "; ".join(found)))
    if args.self_test:
        if list(failed) == [moved]:
            print("the moved touch of %s was found, and only it" % moved)
            return 0
        print("expected only %s to differ" % moved)
        return 1
    print("%d runs replayed with %s, %d differ" % (runs, binary, len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
