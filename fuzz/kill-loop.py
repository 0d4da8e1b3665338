#!/usr/bin/env python3
"""Kills preference writes and the application's start-up at random moments.

  kill-loop.py prefs <PreferenceWriteLoop> [rounds]
      Starts the writer, kills it with SIGKILL after 5-150 ms, and checks what
      the next opening of the store finds: the file must read as a JSON
      object, and after that opening no temporary file may be left.

  kill-loop.py startup <velqor> [rounds]
      Starts the application offscreen in private folders (the core's set-up
      is made to fail at once, so no port is taken), kills it at a random
      moment of its start-up, and checks every file it left: the preference
      file reads as a JSON object, the database (when there) passes SQLite's
      integrity check; after the next start no temporary file is left.

Prints one summary line; exits 1 when any check failed.
"""
import json
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time


def temp_files(folder):
    return sorted(n for n in os.listdir(folder) if ".tmp-" in n or
                  (n.startswith("preferences.json.") and len(n) == len("preferences.json.") + 6))


def readable_json_object(path):
    with open(path, "rb") as f:
        data = f.read()
    if not data.strip():
        return True
    return isinstance(json.loads(data), dict)


def prefs(writer, rounds):
    folder = tempfile.mkdtemp(prefix="prefs-kill-")
    path = os.path.join(folder, "preferences.json")
    failures = []
    left_behind = 0
    for i in range(rounds):
        p = subprocess.Popen([writer, "write", path], stdout=subprocess.DEVNULL)
        time.sleep(random.uniform(0.005, 0.15))
        p.send_signal(signal.SIGKILL)
        p.wait()
        left_behind += len(temp_files(folder))
        check = subprocess.run([writer, "check", path], capture_output=True, text=True)
        if check.returncode != 0:
            failures.append(f"round {i}: {check.stdout.strip()}")
        if os.path.exists(path) and not readable_json_object(path):
            failures.append(f"round {i}: unreadable file")
        if temp_files(folder):
            failures.append(f"round {i}: still there: {temp_files(folder)}")
    print(f"prefs: {rounds} kills, {left_behind} temporary files left by kills and removed "
          f"at the next opening, {len(failures)} failures")
    for f in failures[:10]:
        print("  " + f)
    return not failures


def startup(velqor, rounds):
    home = tempfile.mkdtemp(prefix="startup-kill-")
    env = dict(os.environ)
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"):
        env[name] = os.path.join(home, name)
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    env.update(QT_QPA_PLATFORM="offscreen", VELQOR_SECURE_STORE="memory",
               VELQOR_ELEVATION="none", VELQOR_CORE_TEST_SETUP_ERROR="kill-loop run")
    data = os.path.join(env["XDG_DATA_HOME"], "Velqor")
    config = os.path.join(env["XDG_CONFIG_HOME"], "Velqor")
    failures = []

    def check(i):
        prefs_file = os.path.join(config, "preferences.json")
        if os.path.exists(prefs_file) and not readable_json_object(prefs_file):
            failures.append(f"round {i}: preferences unreadable")
        for name in os.listdir(config) if os.path.isdir(config) else []:
            if ".corrupt" in name:
                failures.append(f"round {i}: preferences set aside: {name}")
        db = os.path.join(data, "db.sqlite")
        if os.path.exists(db):
            verdict = sqlite3.connect(db).execute("PRAGMA integrity_check").fetchone()[0]
            if verdict != "ok":
                failures.append(f"round {i}: database {verdict}")

    for i in range(rounds):
        p = subprocess.Popen([velqor], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        time.sleep(random.uniform(0.02, 2.5))
        p.send_signal(signal.SIGKILL)
        p.wait()
        check(i)
    # One start that runs to its end (it stops at the failing core set-up)
    # clears what the kills left.
    p = subprocess.Popen([velqor], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(6)
    p.send_signal(signal.SIGKILL)
    p.wait()
    check(rounds)
    leftovers = temp_files(config) if os.path.isdir(config) else []
    if leftovers:
        failures.append(f"after the last start: {leftovers}")
    print(f"startup: {rounds} kills, {len(failures)} failures")
    for f in failures[:10]:
        print("  " + f)
    return not failures


if __name__ == "__main__":
    mode, program = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    ok = prefs(program, rounds) if mode == "prefs" else startup(program, rounds)
    sys.exit(0 if ok else 1)
