"""Prints the benchmark's table and its targets from the measurements that bench/run.sh left
in a folder. Exits with status 1 when a target is missed.

Usage: report.py FOLDER [--page PAGE]
With --page, it also writes the summary table, as Markdown, into PAGE (doc/benchmark.md), in
place of what stands between the page's two marker lines."""

import json
import os
import pathlib
import platform
import re
import statistics
import subprocess
import sys

TABLE_START = "<!-- The summary table, written by bench/run.sh. -->"
TABLE_END = "<!-- End of the summary table. -->"

PHOTOS = ["small.jpg", "large.jpg", "small.tif", "large.tif"]
PROGRAMS = {
    "shotnote": "shotnote",
    "exiv2": "exiv2 -Pt (5 keys)",
    "exiftool": "exiftool | xclip",
    "floor": "floor (loads libexiv2)",
}


def wall_time_ms(folder):
    result = json.loads((folder / "hyperfine.json").read_text())["results"][0]
    return result["mean"] * 1000, result["stddev"] * 1000


def instructions(folder):
    """Instructions of every program that the command executed, each counted from its start to
    its exit. A copy made by fork without exec (shotnote's holder and the process that detaches
    it, xclip's background copy) is left out: callgrind starts such a copy with its parent's
    counts, and the holders keep running after the command has returned."""
    logs = {}
    for log in (folder / "callgrind").glob("log.*"):
        text = log.read_text()
        pid = int(log.suffix[1:])
        command = re.search(r"== Command: (.*)", text).group(1)
        parent = int(re.search(r"== Parent PID: (\d+)", text).group(1))
        collected = re.search(r"== Collected : (\d+)", text)
        logs[pid] = (command, parent, int(collected.group(1)) if collected else None)
    total = 0
    for pid, (command, parent, collected) in logs.items():
        forked_copy = parent in logs and logs[parent][0] == command
        if not forked_copy:
            if collected is None:
                raise SystemExit(f"{folder}: process {pid} ({command}) did not finish")
            total += collected
    return total


def max_rss_kib(folder):
    runs = [int(line) for line in (folder / "max-rss").read_text().split()]
    return int(statistics.median(runs))


def medians(path):
    return {name: statistics.median(times) for name, times in json.loads(path.read_text()).items()}


def publication(work):
    """The table of what publishing costs, from the alternating rounds of bench/alternate.py,
    and its targets."""
    x11 = medians(work / "x11.json")
    managers = medians(work / "managers.json")
    wayland = medians(work / "wayland.json")
    rows = [
        ("X11", "shotnote small.jpg", x11["shotnote"]),
        ("X11", "shotnote -pat X small.jpg (stops before publishing)", x11["before-publishing"]),
        ("X11", "exiv2 -Pt | tr | xclip", x11["pipeline"]),
        ("X11", "shotnote small.jpg, no manager *", managers["no-manager"]),
        ("X11", "shotnote small.jpg, a manager that saves (xfsettingsd) *", managers["confirming-manager"]),
        ("X11", "shotnote small.jpg, a manager that never answers (xfce4-clipman) *", managers["silent-manager"]),
        ("Wayland", "shotnote small.jpg", wayland["shotnote"]),
        ("Wayland", "shotnote -pat X small.jpg (stops before publishing)", wayland["before-publishing"]),
        ("Wayland", "wl-copy with the line, run by hand", wayland["wl-copy"]),
        ("Wayland", "shotnote small.jpg through env, in the Wayland rounds", wayland["wayland-through-env"]),
        ("X11", "shotnote small.jpg through env, in the Wayland rounds", wayland["x11-through-env"]),
    ]
    width = max(len(row[1]) for row in rows)
    print(f"{'session':8}  {'run':{width}}  median ms")
    print(f"{'-' * 8}  {'-' * width}  ---------")
    for session, run, median in rows:
        print(f"{session:8}  {run:{width}}  {median:9.2f}")
    print("medians of 41 alternating rounds after 3 of warm-up (bench/alternate.py), the runs beside")
    print("managers (*) in rounds of their own; * started through env, which sets DISPLAY")
    print()
    with_publishing = x11["shotnote"] / x11["before-publishing"]
    share = x11["shotnote"] / x11["pipeline"]
    wayland_to_x11 = wayland["wayland-through-env"] / wayland["x11-through-env"]
    print(f"Wayland: publishing costs {wayland['shotnote'] - wayland['before-publishing']:.2f} ms")
    print()
    return [
        (with_publishing <= 1.25,
         f"X11, a whole run takes {with_publishing:.2f} x the run stopped before publishing <= 1.25"),
        (share <= 0.6, f"X11, a whole run takes {share:.2f} x the exiv2 | tr | xclip pipeline <= 0.6"),
        (wayland_to_x11 <= 1.2,
         f"Wayland (sway), a whole run takes {wayland_to_x11:.2f} x one on X11 (Xvfb) <= 1.2"),
    ] + [
        (managers[name] <= 1.5 * managers["no-manager"],
         f"X11, a run beside {label} takes {managers[name] / managers['no-manager']:.2f} x one without <= 1.5")
        for name, label in (("confirming-manager", "a manager that saves"),
                            ("silent-manager", "a manager that never answers"))
    ]


def right_click(work):
    """The right-click run, shotnote-notify with a real notification server, against shotnote on
    the same photo, from the alternating rounds of bench/alternate.py, and its target."""
    times = medians(work / "right-click.json")
    ratio = times["shotnote-notify-de"] / times["shotnote"]
    english = times["shotnote-notify"] / times["shotnote"]
    answered = times["shotnote-notify-de, tail"] / times["shotnote"]
    print(f"{'run':50}  median ms")
    print(f"{'-' * 50}  ---------")
    print(f"{'shotnote small.jpg':50}  {times['shotnote']:9.2f}")
    print(f"{'shotnote-notify small.jpg, dunst, in English':50}  {times['shotnote-notify']:9.2f}")
    print(f"{'  until dunst has answered the notification':50}  "
          f"{times['shotnote-notify, tail']:9.2f}")
    print(f"{'shotnote-notify small.jpg, dunst, in German':50}  {times['shotnote-notify-de']:9.2f}")
    print(f"{'  until dunst has answered the notification':50}  "
          f"{times['shotnote-notify-de, tail']:9.2f}")
    print("medians of 41 alternating rounds after 3 of warm-up (bench/alternate.py), on X11, with")
    print("dunst on a private session bus; each run's notification answered before the next run;")
    print("in German: the installed tree, with its catalogues, under de_DE.UTF-8")
    print(f"(in English: {english:.2f} x shotnote; in German until answered: {answered:.2f} x)")
    print()
    return [(ratio <= 1.5,
             f"the right-click run in German takes {ratio:.2f} x shotnote on the same photo <= 1.5")]


def machine():
    """What the figures were taken on: the system, the processors and the Exiv2 library."""
    release = dict(line.split("=", 1) for line in pathlib.Path("/etc/os-release").read_text().split("\n")
                   if "=" in line)
    exiv2 = subprocess.run(["pkg-config", "--modversion", "exiv2"], capture_output=True,
                           text=True).stdout.strip()
    return (f"{release.get('PRETTY_NAME', platform.system()).strip(chr(34))}, "
            f"{os.cpu_count()} processors, Exiv2 {exiv2}")


def write_page(page, rows):
    """Puts the summary table in place of the one between the page's marker lines."""
    text = page.read_text()
    start, end = text.index(TABLE_START) + len(TABLE_START), text.index(TABLE_END)
    escape = lambda cell: cell.replace("|", "\\|")
    table = ["", f"Taken on {machine()}.", "",
             "| photo | program | wall ms | instructions | max RSS KiB |",
             "|---|---|--:|--:|--:|"]
    table += ["| " + " | ".join(escape(cell) for cell in row) + " |" for row in rows]
    page.write_text(text[:start] + "\n".join(table) + "\n" + text[end:])


def main():
    if len(sys.argv) not in (2, 4) or (len(sys.argv) == 4 and sys.argv[2] != "--page"):
        raise SystemExit(__doc__)
    work = pathlib.Path(sys.argv[1])
    sizes = dict(line.split() for line in (work / "photo-sizes").read_text().splitlines())
    rows = []
    figures = {}
    for photo in PHOTOS + ["none"]:
        for program, label in PROGRAMS.items():
            folder = work / "results" / photo / program
            if not folder.is_dir():
                continue
            mean, stddev = wall_time_ms(folder)
            figure = (instructions(folder), max_rss_kib(folder))
            figures[photo, program] = figure
            photo_label = f"{photo} ({int(sizes[photo]):,} B)" if photo in sizes else "-"
            rows.append(
                (photo_label, label, f"{mean:.1f} ± {stddev:.1f}", f"{figure[0]:,}", f"{figure[1]:,}")
            )

    header = ("photo", "program", "wall ms", "instructions", "max RSS KiB")
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    line = lambda row: "  ".join(
        cell.ljust(width) if i < 2 else cell.rjust(width) for i, (cell, width) in enumerate(zip(row, widths))
    )
    print(line(header))
    print("  ".join("-" * width for width in widths))
    for row in rows:
        print(line(row))
    if len(sys.argv) == 4:
        write_page(pathlib.Path(sys.argv[3]), rows)
    print("wall: hyperfine, mean ± σ of 20 runs after 3 warm-ups; instructions: callgrind, every")
    print("program executed, forked copies (clipboard holders) left out; max RSS: GNU time, median")
    print("of 9 runs, the process and the children it waited for")
    print()

    floor_instructions, floor_rss = figures["none", "floor"]
    checks = []
    for photo in PHOTOS:
        shotnote_instructions, shotnote_rss = figures[photo, "shotnote"]
        exiv2_instructions = figures[photo, "exiv2"][0]
        checks.append((
            shotnote_instructions <= exiv2_instructions,
            f"{photo}: instructions {shotnote_instructions:,} <= exiv2 -Pt {exiv2_instructions:,}",
        ))
        checks.append((
            shotnote_instructions <= 1.25 * floor_instructions,
            f"{photo}: instructions {shotnote_instructions / floor_instructions:.3f} x floor <= 1.25",
        ))
        checks.append((
            shotnote_rss - floor_rss <= 1024,
            f"{photo}: max RSS {shotnote_rss - floor_rss:+,} KiB over floor <= 1024",
        ))
    for kind in ("jpg", "tif"):
        small = figures[f"small.{kind}", "shotnote"][0]
        large = figures[f"large.{kind}", "shotnote"][0]
        checks.append((
            large <= 1.02 * small,
            f"large.{kind} vs small.{kind}: instructions {100 * (large - small) / small:+.2f} % <= +2 %",
        ))
    print()
    checks += publication(work)
    checks += right_click(work)
    for passed, text in checks:
        print(f"{'pass' if passed else 'FAIL'}  shotnote, {text}")
    return 0 if all(passed for passed, _ in checks) else 1


if __name__ == "__main__":
    sys.exit(main())
