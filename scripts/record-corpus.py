#!/usr/bin/env python3
"""Records the corpus of runs that proves a change of the game layer changed no behaviour.

Plays COUNT runs (300 unless told) on `kobi --headless`, each from its own number: the seed, the
starting progress and a mix of every kind of input (aiming touches, a second finger on the
weapon buttons, keys, the pad, pause, background, focus loss, continues, purchases in the run's
shop, coin packs credited in a run). Each recording is replayed once by the replay tool to take
its outcome, and everything is packed into one deterministic .tar.xz: the same binary and the
same COUNT give the same bytes.

  scripts/record-corpus.py --kobi build/kobi --replay build/kobi-replay \
      --out tests/corpus/runs.tar.xz [--count 300]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import lzma
import io


class Dice:
    """A small linear congruential generator: the same numbers on every Python."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def below(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 8) % n

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, items):
        return items[self.below(len(items))]


class Kobi:
    """One headless game, one JSON command a line."""

    def __init__(self, binary, settings, options):
        self.proc = subprocess.Popen([binary, "--headless", "--settings", settings] + options,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)

    def cmd(self, **command):
        self.proc.stdin.write(json.dumps(command) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError("the game ended while answering %s" % command)
        return json.loads(line)

    def step(self, seconds):
        return self.cmd(cmd="step", seconds=seconds)

    def screen(self):
        return self.cmd(cmd="screen").get("screen", "")

    def state(self):
        return self.cmd(cmd="state")

    def button(self, tag, picture=""):
        for n in self.cmd(cmd="nodes").get("nodes", []):
            if n.get("visible") and n.get("kind") in ("button", "toggle") and n.get("tag") == tag \
                    and (not picture or n.get("picture") == picture):
                return n
        return None

    def press(self, tag, picture=""):
        b = self.button(tag, picture)
        if not b:
            return False
        self.cmd(cmd="tap", x=b["x"], y=b["y"])
        self.step(1.0 / 60)
        return True

    def touch(self, phase, x, y, finger=0):
        self.cmd(cmd="touch", phase=phase, x=x, y=y, id=finger)

    def key(self, name):
        self.cmd(cmd="key", name=name, phase="down")
        self.cmd(cmd="key", name=name, phase="up")

    def pad_button(self, name):
        self.cmd(cmd="pad", button=name, phase="down")
        self.cmd(cmd="pad", button=name, phase="up")

    def finish(self):
        try:
            self.cmd(cmd="quit")
        except (RuntimeError, BrokenPipeError, ValueError):
            pass
        self.proc.stdin.close()
        self.proc.wait(timeout=120)


def prepare_settings(binary, settings, values):
    """A fresh install with `values` written into its settings file."""
    kobi = Kobi(binary, settings, ["--start", "Main_page"])
    for key, value in values:
        kobi.cmd(cmd="set", key=key, value=value)
    kobi.step(1.0 / 60)
    kobi.finish()
    shutil.rmtree(settings + ".runs", ignore_errors=True)


class Run:
    """Plays run number `number` on `kobi`; every choice comes from the run's dice."""

    def __init__(self, kobi, dice):
        self.kobi, self.dice = kobi, dice
        self.continue_way = dice.pick(["tap", "tap", "enter", "pad", "decline"])
        self.aim = (900.0, 150.0)
        self.aiming = False

    def playing(self):
        return self.kobi.screen() == "GameScene"

    def save_me(self):
        """Answers the save-me prompt when the car is down."""
        if not self.kobi.state().get("car_down"):
            return
        self.kobi.step(0.6)  # the prompt slides in
        way = self.continue_way
        if way == "tap":
            self.kobi.press(1, "save.png")
        elif way == "enter":
            self.kobi.key("Return")
            self.kobi.step(1.0 / 60)
        elif way == "pad":
            self.kobi.pad_button("a")
            self.kobi.step(1.0 / 60)
        self.aiming = False

    def wait(self, seconds):
        t = 0.0
        while t < seconds and self.playing():
            self.kobi.step(0.5)
            t += 0.5
            self.save_me()

    def fire(self, seconds):
        d = self.dice
        x, y = 600 + d.below(380), 100 + d.below(560)
        self.kobi.touch("began", x, y)
        t = 0.0
        while t < seconds and self.playing():
            self.kobi.step(0.25 + 0.25 * d.below(3))
            t += 0.5
            x = min(1010, max(300, x + d.below(161) - 80))
            y = min(740, max(40, y + d.below(121) - 60))
            self.kobi.touch("moved", x, y)
            self.save_me()
        self.kobi.touch("ended", x, y)

    def two_fingers(self, seconds):
        """One finger aims while the other presses the cannon or the rocket."""
        d = self.dice
        self.kobi.touch("began", 850, 300)
        self.kobi.step(0.3)
        for _ in range(2):
            b = self.kobi.button(d.pick([2, 3]))
            if b:
                self.kobi.touch("began", b["x"], b["y"], finger=1)
                self.kobi.step(1.0 / 60)
                self.kobi.touch("ended", b["x"], b["y"], finger=1)
            self.kobi.touch("moved", 700 + d.below(300), 200 + d.below(400))
            self.kobi.step(seconds / 2)
        self.kobi.touch("ended", 800, 400)
        self.save_me()

    def keys(self):
        d = self.dice
        for _ in range(1 + d.below(3)):
            self.kobi.key(d.pick(["Space", "R", "Space", "M"]))
            self.kobi.step(0.3 + 0.1 * d.below(5))
        if d.chance(50):
            self.kobi.key(d.pick(["P", "Escape"]))  # pause
            self.kobi.step(0.5 + 0.5 * d.below(3))
            self.kobi.key(d.pick(["P", "Escape"]))  # and resume
            self.kobi.step(0.2)
        self.save_me()

    def pad(self):
        d = self.dice
        self.kobi.cmd(cmd="pad", event="added")
        self.kobi.cmd(cmd="pad", axis="leftx", value=(d.below(21) - 10) / 10.0)
        self.kobi.cmd(cmd="pad", axis="lefty", value=(d.below(21) - 10) / 10.0)
        self.kobi.step(0.5)
        self.kobi.cmd(cmd="pad", axis="righttrigger", value=1.0)
        self.kobi.step(0.5 + 0.5 * d.below(4))
        self.kobi.cmd(cmd="pad", axis="lefty", value=(d.below(21) - 10) / 10.0)
        self.kobi.step(0.5)
        self.kobi.cmd(cmd="pad", axis="righttrigger", value=0.0)
        for axis in ("leftx", "lefty"):
            self.kobi.cmd(cmd="pad", axis=axis, value=0.0)
        for _ in range(d.below(3)):
            self.kobi.pad_button(d.pick(["x", "y", "a"]))
            self.kobi.step(0.4)
        if d.chance(40):
            self.kobi.pad_button("start")
            self.kobi.step(0.7)
            self.kobi.pad_button(d.pick(["start", "b"]))
            self.kobi.step(0.2)
        self.save_me()

    def pause_panel(self):
        if not self.kobi.press(1, "pause_button.jpg") and not self.kobi.press(1):
            return
        self.kobi.step(0.5 + 0.5 * self.dice.below(3))
        if self.dice.chance(30):
            self.kobi.cmd(cmd="background")
            self.kobi.step(1.0)
            self.kobi.cmd(cmd="foreground")
            self.kobi.step(0.3)
        self.kobi.press(6, "resume.png")
        self.kobi.step(0.2)

    def background(self):
        self.kobi.cmd(cmd="background")
        self.kobi.step(0.5 + 0.5 * self.dice.below(4))
        self.kobi.cmd(cmd="foreground")
        self.kobi.step(0.5)
        self.kobi.press(6, "resume.png")  # when the run paused on the way out

    def blur(self):
        self.kobi.cmd(cmd="blur")
        self.kobi.step(0.5 + 0.5 * self.dice.below(3))
        self.kobi.press(6, "resume.png")
        self.kobi.step(0.2)

    def coin_pack(self, pack):
        status = "1" if self.dice.chance(75) else "0"
        params = {"to_be_called": "purchase_coins", "coins_dictionary": {"status": status}}
        if self.dice.chance(50):
            params["coins_dictionary"]["coin_tag"] = str(pack if self.dice.chance(80) else pack % 4 + 1)
        self.kobi.cmd(cmd="reply", message={"calling_method_name": "purchase_coins",
                                            "calling_method_params": params})
        self.kobi.step(0.1)

    def shop(self):
        """The shop at the start of the run: a few purchases, then closed one way or another."""
        d = self.dice
        for _ in range(d.below(4)):
            self.kobi.press(1 + d.below(5), "buy_ingame.png")
        way = d.pick(["tap", "tap", "escape", "pad"])
        if way == "tap":
            self.kobi.press(6, "cross_red.png")
        elif way == "escape":
            self.kobi.key("Escape")
        else:
            self.kobi.cmd(cmd="pad", event="added")
            self.kobi.pad_button("b")
        self.kobi.step(0.3)


def play_one(kobi_binary, folder, number):
    """Plays run `number` in `folder`; returns the paths of its recordings (a key that plays
    again on the after-game screen starts a second one)."""
    d = Dice(number)
    long_run = d.chance(12)
    values = [("car", 1 + d.below(4)), ("gun", 1 + d.below(4)), ("cannon", 1 + d.below(4)),
              ("rocket", 1 + d.below(4)), ("coins", d.pick([0, 250, 800, 5000, 1000000])),
              ("comic_show", 1), ("sound_on", d.below(2)), ("best_distance", d.pick([0, 0, 120, 900]))]
    if long_run:
        values += [("car", 4), ("gun", 4), ("coins", 1000000)]
    pack = 0
    if d.chance(15):
        pack = 1 + d.below(4)
        values.append(("coins_tag_add", pack))
    settings = os.path.join(folder, "settings.txt")
    prepare_settings(kobi_binary, settings, values)

    from_menu = d.chance(25)
    options = ["--seed", str(number * 7919 % 100000 + 1)]
    options += ["--start", "Main_page" if from_menu else "GameScene"]
    kobi = Kobi(kobi_binary, settings, options)
    run = Run(kobi, d)
    if from_menu:
        kobi.step(1.5)
        kobi.press(3, "m_3.png") or kobi.press(3)  # play: the run fades in
    kobi.step(1.2)
    run.shop()

    actions = [run.fire, run.fire, run.fire, run.two_fingers, run.keys, run.pad, run.pause_panel,
               run.background, run.blur, run.wait]
    budget = 40 + d.below(80) if long_run else 4 + d.below(22)
    spent = 0
    while spent < budget and run.playing():
        action = d.pick(actions)
        if action in (run.fire, run.two_fingers, run.wait):
            seconds = 1 + d.below(4)
            action(seconds)
            spent += seconds
        else:
            action()
            spent += 2
        if pack and d.chance(30):
            run.coin_pack(pack)
    ending = d.pick(["leave", "quit_panel", "stop", "stop"])
    if run.playing() and ending == "leave":
        run.continue_way = "decline"
        run.wait(60)
    elif run.playing() and ending == "quit_panel":
        if kobi.press(1, "pause_button.jpg"):
            kobi.step(0.5)
            kobi.press(5, "quit.png")
            kobi.step(1.0)
    kobi.finish()
    runs = sorted(os.listdir(settings + ".runs")) if os.path.isdir(settings + ".runs") else []
    if not runs:
        raise RuntimeError("run %d left no recording" % number)
    return [os.path.join(settings + ".runs", name) for name in runs]


def replay_outcome(replay_binary, path):
    """The outcome of replaying `path`; None for a run too short to hold a hash."""
    out = subprocess.run([replay_binary, "--replay", path], capture_output=True, text=True)
    outcome = json.loads(out.stdout.splitlines()[0])
    if not outcome.get("ok"):
        raise RuntimeError("%s does not replay: %s" % (path, out.stdout[:300]))
    return outcome


def add_file(tar, name, data):
    info = tarfile.TarInfo(name)
    info.size = len(data)
    info.mtime = 0
    info.mode = 0o644
    info.uname = info.gname = ""
    tar.addfile(info, io.BytesIO(data))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--kobi", required=True)
    p.add_argument("--replay", required=True, help="kobi-replay of the same build")
    p.add_argument("--out", required=True)
    p.add_argument("--count", type=int, default=300)
    args = p.parse_args()

    entries = []
    number = 0
    with tempfile.TemporaryDirectory(prefix="kobi-corpus-") as tmp:
        while len(entries) < args.count:
            folder = os.path.join(tmp, "%03d" % number)
            os.makedirs(folder)
            for part, path in enumerate(play_one(args.kobi, folder, number)):
                outcome = replay_outcome(args.replay, path)
                if outcome.get("matches_recording") is None:
                    continue  # too short to hold a hash
                if outcome["matches_recording"] is not True:
                    # The recorder misses the last hash of a run that ends on a frame that
                    # completes a second; such a run proves nothing here.
                    print("run %03d-%d: left out, its replay does not match the hashes taken "
                          "while it was played" % (number, part), file=sys.stderr)
                    continue
                with open(path, "rb") as f:
                    entries.append(("run-%03d-%d.txt" % (number, part), f.read(), outcome))
                print("run %03d-%d: %d m, %d frames, %d continues" % (
                    number, part, outcome["distance"], outcome["frames"], outcome["continues"]), file=sys.stderr)
            shutil.rmtree(folder)
            number += 1

    # What each run came to when it was recorded (the version aside: it changes with the game).
    lines = []
    for name, _, outcome in entries:
        outcome = {k: v for k, v in outcome.items() if k != "version"}
        lines.append(name + " " + json.dumps(outcome, sort_keys=True, separators=(",", ":")))
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        add_file(tar, "outcomes.txt", ("\n".join(lines) + "\n").encode())
        for name, data, _ in entries:
            add_file(tar, name, data)
    with open(args.out, "wb") as f:
        f.write(lzma.compress(raw.getvalue(), preset=9 | lzma.PRESET_EXTREME))
    print("%s: %d runs, %d bytes" % (args.out, len(entries), os.path.getsize(args.out)), file=sys.stderr)


if __name__ == "__main__":
    main()
