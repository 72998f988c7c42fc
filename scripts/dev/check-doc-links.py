#!/usr/bin/env python3
"""Checks the documentation. Prints each fault; exits with status 1 if there is any.

Usage: check-doc-links.py          the source tree's pages
       check-doc-links.py FOLDER   the Markdown pages of a release folder (an unpacked zip or
                                   archive): their links must lead to files inside FOLDER

Links: every relative link of README.md, CHANGELOG.md and the pages below doc/ names a file of
the tree, and a link to a heading (#anchor) names a heading that the page has, as a Markdown
renderer such as GitHub's makes its anchors.

Paths: a code span of those pages that names a path of the tree (`tests/e2e/x11_e2e_test.cpp`,
`scripts/`: it starts with one of the tree's top-level folders) names a file or folder that is
there; `*` in it stands for any part of a name.

The source tree: doc/development/source-tree.md names every folder of the tree in a heading
(`src/platform/`, or "The top level") and every file in the part below its folder's heading,
by its name, as `name.*` for the files of that name with any extension, or as `prefix*`."""
import glob
import os
import re
import subprocess
import sys

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SOURCE_TREE_PAGE = os.path.join("doc", "development", "source-tree.md")
TOP_LEVEL_HEADING = "The top level"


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


def broken_links(pages, within):
    """Each relative link of the pages that leads to no file below `within`, or to no heading."""
    checked, faults = 0, []
    for page in pages:
        for target in re.findall(r"\]\(([^)\s]+)\)", without_code_blocks(open(page).read())):
            if re.match(r"^[a-z]+:", target):
                continue
            checked += 1
            path, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            if os.path.commonpath([linked, within]) != within or not os.path.exists(linked):
                problem = "no such file"
            elif anchor and (not linked.endswith(".md") or anchor not in anchors(linked)):
                problem = "no such heading"
            else:
                continue
            faults.append(f"{os.path.relpath(page, within)}: {target}: {problem}")
    print(f"{checked} relative links, {len(faults)} broken")
    return faults


def missing_paths(pages, files):
    """Each code span of the pages that names a path below one of the tree's top-level folders
    (a span with a blank or a placeholder such as <version> is no path) that the tree does not
    have."""
    top_folders = {path.split("/", 1)[0] for path in files if "/" in path}
    checked, faults = 0, []
    for page in pages:
        for span in re.findall(r"`([^`\n]+)`", without_code_blocks(open(page).read())):
            if (re.search(r"[\s<>{}$%]", span) or "/" not in span
                    or span.split("/", 1)[0] not in top_folders):
                continue
            checked += 1
            if not glob.glob(os.path.join(TOP, span.rstrip("/"))):
                faults.append(f"{os.path.relpath(page, TOP)}: `{span}`: no such file or folder")
    print(f"{checked} paths of the tree, {len(faults)} missing")
    return faults


def tree_files():
    """The files of the source tree, relative to it: those git tracks or would add, or, outside
    a git work tree or without git (an unpacked source archive), every file but the build
    folders'."""
    try:
        listed = subprocess.run(["git", "-C", TOP, "ls-files", "--cached", "--others",
                                 "--exclude-standard"], capture_output=True, text=True)
    except OSError:
        # No git on the machine: a source archive unpacked where git was never installed.
        listed = None
    if listed is not None and listed.returncode == 0:
        return [path for path in listed.stdout.splitlines() if os.path.exists(os.path.join(TOP, path))]
    files = []
    for folder, subfolders, names in os.walk(TOP):
        relative = os.path.relpath(folder, TOP)
        subfolders[:] = [name for name in subfolders if name not in (".git", "__pycache__")
                         and not (relative == "." and name.startswith("build"))]
        files += [os.path.normpath(os.path.join(relative, name)) for name in names]
    return files


def source_tree_sections(page):
    """{folder: code spans of its part of the page}, the top level as ""; and the headings'
    folders in the order the page names them."""
    sections, current = {}, None
    for line in without_code_blocks(open(page).read()).splitlines():
        heading = re.match(r"^#+\s+(.*)$", line)
        if heading:
            spans = [span for span in re.findall(r"`([^`]+)`", heading.group(1)) if span.endswith("/")]
            if spans:
                current = spans[0].rstrip("/")
            elif heading.group(1).strip() == TOP_LEVEL_HEADING:
                current = ""
            else:
                current = None
            if current is not None:
                sections.setdefault(current, [])
            continue
        if current is not None:
            sections[current] += re.findall(r"`([^`]+)`", line)
    return sections


def names_file(span, folder, name):
    if folder and span.startswith(folder + "/"):
        span = span[len(folder) + 1:]
    if span == name:
        return True
    if span.endswith(".*") and "*" not in span[:-2]:
        return name.rsplit(".", 1)[0] == span[:-2]
    if span.endswith("*") and len(span) > 1 and "*" not in span[:-1] and "/" not in span:
        return name.startswith(span[:-1])
    return False


def source_tree_faults():
    page = os.path.join(TOP, SOURCE_TREE_PAGE)
    sections = source_tree_sections(page)
    files = tree_files()
    folders = {""}
    for path in files:
        folder = os.path.dirname(path)
        while folder:
            folders.add(folder)
            folder = os.path.dirname(folder)
    faults = [f"{SOURCE_TREE_PAGE}: no heading for the folder {folder or TOP_LEVEL_HEADING}/"
              for folder in sorted(folders - set(sections))]
    faults += [f"{SOURCE_TREE_PAGE}: a heading for {folder}/, which the tree does not have"
               for folder in sorted(set(sections) - folders)]
    unnamed = [path for path in sorted(files)
               if os.path.dirname(path) in sections
               and not any(names_file(span, os.path.dirname(path), os.path.basename(path))
                           for span in sections[os.path.dirname(path)])]
    faults += [f"{SOURCE_TREE_PAGE}: {path} is not named under its folder" for path in unnamed]
    print(f"{len(folders)} folders and {len(files)} files, {len(faults)} not in {SOURCE_TREE_PAGE}")
    return faults


def main():
    if len(sys.argv) == 2:
        within = os.path.abspath(sys.argv[1])
        pages = sorted(glob.glob(os.path.join(within, "**", "*.md"), recursive=True))
        faults = broken_links(pages, within)
    elif len(sys.argv) == 1:
        pages = [os.path.join(TOP, "README.md"), os.path.join(TOP, "CHANGELOG.md")]
        pages += sorted(glob.glob(os.path.join(TOP, "doc", "**", "*.md"), recursive=True))
        faults = broken_links(pages, TOP) + missing_paths(pages, tree_files()) + source_tree_faults()
    else:
        print(__doc__)
        return 2
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
