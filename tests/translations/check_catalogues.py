#!/usr/bin/env python3
"""The translations of po/ are complete and valid: the template is what the sources give, and
each language of po/LINGUAS translates every message of it, fuzzy nowhere, valid by
msgfmt --check, with the places of the values ({count}) that the message has, and no message
that the template has no more; its example settings file keeps its lines within 95 columns.

Usage: check_catalogues.py SOURCE_DIR
       check_catalogues.py --self-test SOURCE_DIR
The self-test shows that the check fails where it must: it runs the check on a copy of the
tree with a message added to a source, once without a new template and once with one but
without a translation."""
import gettext
import os
import re
import runpy
import shutil
import subprocess
import sys
import tempfile
import unicodedata

PLACE = re.compile(r"\{[a-z]+\}")


def run(arguments, **options):
    return subprocess.run(arguments, capture_output=True, text=True, **options)


def unquoted(text):
    """A string of a .po file, without its quotes and escapes."""
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}
    return re.sub(r'\\(.)', lambda found: escapes.get(found.group(1), found.group(0)),
                  text[1:-1])


def messages(path):
    """The messages of a .po file, obsolete ones as well: a list of dicts with msgid,
    msgid_plural, msgstr (a list of its forms), flags and whether it is obsolete."""
    normalized = run(["msgcat", "--no-wrap", "--no-location", "--to-code=UTF-8", path])
    if normalized.returncode != 0:
        raise ValueError(f"msgcat cannot read {path}: {normalized.stderr.strip()}")
    normalized = normalized.stdout
    found = []
    for block in normalized.split("\n\n"):
        message = {"msgid": None, "msgid_plural": None, "msgstr": [], "flags": "",
                   "obsolete": False}
        field = None
        for line in block.splitlines():
            if line.startswith("#~"):
                message["obsolete"] = True
                line = line[2:].lstrip()
            if line.startswith("#,"):
                message["flags"] += line[2:]
                continue
            if line.startswith("#") or not line:
                continue
            keyword, _, value = line.partition(" ")
            if keyword.startswith('"'):
                text = unquoted(keyword + (" " + value if value else ""))
                if field == "msgstr":
                    message["msgstr"][-1] += text
                else:
                    message[field] += text
                continue
            if keyword.startswith("msgstr"):
                field = "msgstr"
                message["msgstr"].append(unquoted(value))
            else:
                field = keyword
                message[keyword] = unquoted(value)
        if message["msgid"] is not None:
            found.append(message)
    return found


def display_width(line):
    return sum(2 if unicodedata.east_asian_width(letter) in "WF" else 1 for letter in line)


def template_problems(source):
    """Whether po/shotnote.pot is the template that the sources give now."""
    with tempfile.TemporaryDirectory() as scratch:
        fresh = os.path.join(scratch, "shotnote.pot")
        extraction = run(["cmake", f"-DSOURCE_DIR={source}", f"-DOUTPUT={fresh}", "-P",
                          os.path.join(source, "cmake", "translation_template.cmake")])
        if extraction.returncode != 0:
            return [f"the template cannot be extracted: {extraction.stderr.strip()}"]
        with open(fresh, encoding="utf-8") as file:
            extracted = file.read()
    with open(os.path.join(source, "po", "shotnote.pot"), encoding="utf-8") as file:
        committed = file.read()
    # The one line that changes with every extraction.
    dated = re.compile(r'^"POT-Creation-Date: .*\n', re.M)
    if dated.sub("", extracted) == dated.sub("", committed):
        return []
    before = {message["msgid"] for message in messages(os.path.join(source, "po", "shotnote.pot"))}
    with tempfile.NamedTemporaryFile("w", suffix=".pot", encoding="utf-8") as file:
        file.write(extracted)
        file.flush()
        after = {message["msgid"] for message in messages(file.name)}
    changes = [f"new: {text!r}" for text in sorted(after - before)]
    changes += [f"gone: {text!r}" for text in sorted(before - after)]
    return ["po/shotnote.pot is not what the sources give (run: cmake --build build --target "
            "update-po, then translate): " + ("; ".join(changes) or "its comments or places")]


def example_problems(source, catalogue):
    """The example settings file in the catalogue's language keeps its lines within 95
    columns, as the English one does."""
    maker = runpy.run_path(os.path.join(source, "packaging", "common", "notify_conf.py"))
    with open(catalogue, "rb") as file:
        text = maker["example"](gettext.GNUTranslations(file).gettext)
    return [f"the example settings file has a line of more than 95 columns: {line!r}"
            for line in text.splitlines() if display_width(line) > 95]


def language_problems(source, language, template):
    path = os.path.join(source, "po", f"{language}.po")
    if not os.path.isfile(path):
        return [f"po/{language}.po is missing"]
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        catalogue = os.path.join(scratch, "c.mo")
        checked = run(["msgfmt", "--check", "--statistics", "-o", catalogue, path])
        if checked.returncode != 0:
            problems.append(f"msgfmt --check: {checked.stderr.strip()}")
        elif re.search(r"fuzzy|untranslated", checked.stderr):
            problems.append(f"msgfmt: {checked.stderr.strip()}")
        else:
            problems += example_problems(source, catalogue)

    try:
        found = messages(path)
    except ValueError as error:
        return [f"po/{language}.po: {error}"]
    header = next((message for message in found if message["msgid"] == ""), None)
    header_text = header["msgstr"][0] if header else ""
    if f"Language: {language}\n" not in header_text:
        problems.append(f"its header does not say Language: {language}")
    if "charset=UTF-8" not in header_text:
        problems.append("its header does not say charset=UTF-8")
    translations = {message["msgid"]: message for message in found
                    if message["msgid"] and not message["obsolete"]}
    for message in template:
        text = message["msgid"]
        translated = translations.pop(text, None)
        if translated is None:
            problems.append(f"no translation of {text!r}")
            continue
        if "fuzzy" in translated["flags"]:
            problems.append(f"a fuzzy translation of {text!r}")
        if translated["msgid_plural"] != message["msgid_plural"]:
            problems.append(f"another plural than the template's for {text!r}")
        places = sorted(PLACE.findall(text + (message["msgid_plural"] or "")))
        for form in translated["msgstr"]:
            if not form:
                problems.append(f"no translation of {text!r}")
            elif message["msgid_plural"] is None and sorted(PLACE.findall(form)) != sorted(
                    PLACE.findall(text)):
                problems.append(f"other places than {sorted(PLACE.findall(text))} in {form!r}")
            elif message["msgid_plural"] is not None and set(PLACE.findall(form)) != set(places):
                problems.append(f"other places than {sorted(set(places))} in {form!r}")
            # Search words, each ended by a semicolon, as the desktop entry keeps them.
            if text.endswith(";") and not form.endswith(";"):
                problems.append(f"{form!r} does not end in a semicolon as {text!r} does")
    for text in translations:
        problems.append(f"a message that the template has no more: {text!r} (run update-po)")
    obsolete = [message["msgid"] for message in found if message["obsolete"]]
    if obsolete:
        problems.append(f"obsolete messages, to remove: {obsolete}")
    return [f"po/{language}.po: {problem}" for problem in problems]


def check(source):
    with open(os.path.join(source, "po", "LINGUAS"), encoding="utf-8") as file:
        languages = [line.strip() for line in file if line.strip() and not line.startswith("#")]
    problems = template_problems(source)
    template = [message for message in messages(os.path.join(source, "po", "shotnote.pot"))
                if message["msgid"]]
    if not template:
        problems.append("po/shotnote.pot holds no messages")
    if not languages:
        problems.append("po/LINGUAS names no language")
    for language in languages:
        problems += language_problems(source, language, template)
    return languages, len(template), problems


def self_test(source):
    """The check fails, and says why, on a tree with a message that has no translation."""
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "tree")
        with open(os.path.join(source, "po", "POTFILES"), encoding="utf-8") as file:
            listed = [line.strip() for line in file if line.strip() and not line.startswith("#")]
        for relative in ["po", "cmake"]:
            shutil.copytree(os.path.join(source, relative), os.path.join(copy, relative))
        for relative in listed:
            os.makedirs(os.path.dirname(os.path.join(copy, relative)), exist_ok=True)
            shutil.copy(os.path.join(source, relative), os.path.join(copy, relative))
        added = "A message that no language translates"
        with open(os.path.join(copy, "src", "notify", "notice_text.cpp"), "a",
                  encoding="utf-8") as file:
            file.write(f'\nconst char* addedMessage() {{ return platform::translate("{added}"); }}\n')

        _, _, problems = check(copy)
        if not any("po/shotnote.pot is not what the sources give" in problem and added in problem
                   for problem in problems):
            failures.append(f"with the template not extracted anew, the check said {problems}")

        extraction = run(["cmake", f"-DSOURCE_DIR={copy}",
                          f"-DOUTPUT={os.path.join(copy, 'po', 'shotnote.pot')}", "-P",
                          os.path.join(copy, "cmake", "translation_template.cmake")])
        if extraction.returncode != 0:
            return [f"the template cannot be extracted: {extraction.stderr}"]
        languages, _, problems = check(copy)
        for language in languages:
            if f"po/{language}.po: no translation of {added!r}" not in problems:
                failures.append(f"with the template extracted anew, the check of {language} "
                                f"said {problems}")
    return failures


def main(arguments):
    if arguments[:1] == ["--self-test"] and len(arguments) == 2:
        failures = self_test(os.path.abspath(arguments[1]))
        for failure in failures:
            print(f"FAIL: {failure}")
        print(f"the check's self-test: {len(failures)} failed")
        return 1 if failures else 0
    if len(arguments) != 1:
        sys.exit(__doc__)
    languages, count, problems = check(os.path.abspath(arguments[0]))
    for problem in problems:
        print(f"FAIL: {problem}")
    print(f"{count} messages, {len(languages)} languages ({' '.join(languages)}): "
          f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
