"""Times several commands against each other in one sitting: one run of each in turn, round after
round, so that whatever else the machine does at a moment weighs on all of them alike. Ratios
between such medians hold up on a machine that is not quiet, where figures taken one command
after the other do not.

Usage: alternate.py OUT.json ROUNDS NAME[:STATUS] COMMAND [NAME[:STATUS] COMMAND ...]
Each COMMAND is one shell-quoted string, split with shlex and run without a shell, with
standard input and both output streams on /dev/null. A run that ends with another status than
STATUS (0 unless given) ends the measurement, so that a broken set-up cannot pass for a fast
one. Writes {NAME: [milliseconds, ...]} to OUT.json after three rounds of warm-up."""

import json
import shlex
import subprocess
import sys
import time

WARM_UP_ROUNDS = 3


def run_once(argv, expected_status):
    start = time.perf_counter()
    completed = subprocess.run(
        argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    elapsed = (time.perf_counter() - start) * 1000
    if completed.returncode != expected_status:
        raise SystemExit(f"{shlex.join(argv)} ended with status {completed.returncode}")
    return elapsed


def main():
    out, rounds, pairs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    if not pairs or len(pairs) % 2:
        raise SystemExit(__doc__)
    commands = {}
    for label, command in zip(pairs[::2], pairs[1::2]):
        name, _, status = label.partition(":")
        commands[name] = (shlex.split(command), int(status or 0))
    times = {name: [] for name in commands}
    for round_number in range(WARM_UP_ROUNDS + rounds):
        for name, (argv, expected_status) in commands.items():
            elapsed = run_once(argv, expected_status)
            if round_number >= WARM_UP_ROUNDS:
                times[name].append(elapsed)
    with open(out, "w") as file:
        json.dump(times, file)


if __name__ == "__main__":
    main()
