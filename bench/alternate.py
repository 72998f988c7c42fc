"""Times several commands against each other in one sitting: one run of each in turn, round after
round, so that whatever else the machine does at a moment weighs on all of them alike. Ratios
between such medians hold up on a machine that is not quiet, where figures taken one command
after the other do not.

Usage: alternate.py OUT.json ROUNDS NAME[:STATUS[:tail]] COMMAND [NAME[:STATUS[:tail]] COMMAND ...]
Each COMMAND is one shell-quoted string, split with shlex and run without a shell, with
standard input and both output streams on /dev/null. A run that ends with another status than
STATUS (0 unless given) ends the measurement, so that a broken set-up cannot pass for a fast
one. Writes {NAME: [milliseconds, ...]} to OUT.json after three rounds of warm-up.

With "tail", the command's standard output is a pipe instead, and the next command starts only
once every process that holds it has closed it: the work that the command leaves to a process
of its own after it returns (shotnote-notify's notification) is over before the next run, so it
weighs on none of them. The time until then is written too, as "NAME, tail"."""

import json
import shlex
import subprocess
import sys
import time

WARM_UP_ROUNDS = 3


def run_once(argv, expected_status, tail):
    """The run's milliseconds, and with `tail` also those until its output was closed."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE if tail else subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    returncode = process.wait()
    elapsed = (time.perf_counter() - start) * 1000
    if returncode != expected_status:
        raise SystemExit(f"{shlex.join(argv)} ended with status {returncode}")
    if not tail:
        return elapsed, None
    process.stdout.read()
    process.stdout.close()
    return elapsed, (time.perf_counter() - start) * 1000


def main():
    out, rounds, pairs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    if not pairs or len(pairs) % 2:
        raise SystemExit(__doc__)
    commands = {}
    for label, command in zip(pairs[::2], pairs[1::2]):
        name, _, rest = label.partition(":")
        status, _, tail = rest.partition(":")
        commands[name] = (shlex.split(command), int(status or 0), tail == "tail")
    times = {name: [] for name in commands}
    times.update({f"{name}, tail": [] for name, command in commands.items() if command[2]})
    for round_number in range(WARM_UP_ROUNDS + rounds):
        for name, (argv, expected_status, tail) in commands.items():
            elapsed, with_tail = run_once(argv, expected_status, tail)
            if round_number >= WARM_UP_ROUNDS:
                times[name].append(elapsed)
                if tail:
                    times[f"{name}, tail"].append(with_tail)
    with open(out, "w") as file:
        json.dump(times, file)


if __name__ == "__main__":
    main()
