#!/usr/bin/env python3
"""Checks that every relative link of README.md and doc/*.md names a file of the tree, and
that a link to a heading (#anchor) names a heading that the page has, as a Markdown renderer
such as GitHub's makes its anchors. Prints each broken link; exits with status 1 if any."""
import glob
import os
import re
import sys

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
pages = [os.path.join(top, "README.md")] + sorted(glob.glob(os.path.join(top, "doc", "*.md")))


def without_code_blocks(text):
    return re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)


def anchors(page):
    """The anchors of a page's headings: lower case, punctuation dropped, blanks as hyphens,
    and a number appended to a heading that repeats an earlier one."""
    found, seen = set(), {}
    for heading in re.findall(r"^#+\s+(.*)$", without_code_blocks(open(page).read()), re.M):
        anchor = re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
        repeat = seen.get(anchor, 0)
        seen[anchor] = repeat + 1
        found.add(anchor if repeat == 0 else f"{anchor}-{repeat}")
    return found


broken = checked = 0
for page in pages:
    for target in re.findall(r"\]\(([^)\s]+)\)", without_code_blocks(open(page).read())):
        if re.match(r"^[a-z]+:", target):
            continue
        checked += 1
        path, _, anchor = target.partition("#")
        linked = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
        if not os.path.exists(linked):
            problem = "no such file"
        elif anchor and (not linked.endswith(".md") or anchor not in anchors(linked)):
            problem = "no such heading"
        else:
            continue
        broken += 1
        print(f"{os.path.relpath(page, top)}: {target}: {problem}")
print(f"{checked} relative links, {broken} broken")
sys.exit(1 if broken else 0)
