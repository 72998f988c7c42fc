"""The Quick Action "Copy shooting data" and the archive's install and remove commands, as the
tests of the macOS archive read and run them on Linux: the bundle's two property lists as
Finder and Automator read them, and the commands run into a home and a prefix of the test's
own, with a stand-in for macOS's xattr (xattr_stand_in.py). check_macos_build.py runs them on
the archive of the universal programs, quick_action_test.py on one made of the macOS layers'
Linux builds. A fault raises AssertionError with what is wrong."""
import gettext
import json
import os
import plistlib
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BUNDLE = "Copy shooting data.workflow"
ITEM = "Copy shooting data"
FINDER = "com.apple.finder"
# The image types that Finder knows for the photos shotnote reads: at least these, each by the
# identifier macOS declares for it (raw files of every camera conform to the last).
PHOTO_TYPES = {"public.jpeg", "public.heic", "public.heif", "public.tiff", "public.png",
               "public.camera-raw-image"}
# The image by which Finder shows the bundle, shotnote's icon, which make-archive.sh renders.
THUMBNAIL = os.path.join("Contents", "QuickLook", "Thumbnail.png")
THUMBNAIL_SIZE = 512
PROGRAMS = ["shotnote", "shotnote-notify"]
PAGES = ["shotnote.1", "shotnote-notify.1"]
# Each language's catalogue, as the archive holds it below locale/ and install.sh installs it
# below share/locale.
CATALOGUE = os.path.join("LC_MESSAGES", "shotnote.mo")
QUARANTINE = "com.apple.quarantine"
# The item's name in each language, as macOS localizes a Service's item: a strings file in the
# bundle's folder of that language, its key the English name.
SERVICES_MENU = "ServicesMenu.strings"
RESOURCES = os.path.join("Contents", "Resources")
# Apple's language IDs of the languages whose gettext name is not Apple's with "-" for "_":
# Chinese by its script.
APPLE_CHINESE = {"zh_CN": "zh-Hans", "zh_TW": "zh-Hant"}


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def read_plist(path):
    try:
        with open(path, "rb") as file:
            return plistlib.load(file)
    except (OSError, plistlib.InvalidFileException, ValueError) as error:
        raise AssertionError(f"{path} is no property list: {error}") from error


def shell_action(bundle):
    """The Quick Action's shell command, once both property lists have been read as Finder
    (the service) and Automator (the workflow) read them."""
    info = read_plist(os.path.join(bundle, "Contents", "Info.plist"))
    services = info.get("NSServices")
    expect(isinstance(services, list) and len(services) == 1,
           f"Info.plist offers {services!r}, not one service")
    service = services[0]
    expect(service.get("NSMenuItem", {}).get("default") == ITEM,
           f"the service's item is {service.get('NSMenuItem')!r}, not {ITEM!r}")
    expect(service.get("NSMessage") == "runWorkflowAsService",
           f"the service's message is {service.get('NSMessage')!r}")
    context = service.get("NSRequiredContext", {})
    expect(context.get("NSApplicationIdentifier") == FINDER,
           f"the service is offered in {context!r}, not in Finder alone")
    types = set(service.get("NSSendFileTypes", []))
    expect(PHOTO_TYPES <= types, f"the service is not offered for {sorted(PHOTO_TYPES - types)}")

    workflow = read_plist(os.path.join(bundle, "Contents", "document.wflow"))
    metadata = workflow.get("workflowMetaData", {})
    expect(metadata.get("workflowTypeIdentifier") == "com.apple.Automator.servicesMenu",
           f"the workflow is a {metadata.get('workflowTypeIdentifier')!r}, not a Quick Action")
    expect(metadata.get("serviceApplicationBundleID") == FINDER,
           "the workflow does not receive its input from Finder")
    actions = workflow.get("actions", [])
    expect(len(actions) == 1, f"the workflow has {len(actions)} actions, not one")
    action = actions[0].get("action", {})
    expect(action.get("BundleIdentifier") == "com.apple.RunShellScript",
           f"the workflow's action is {action.get('BundleIdentifier')!r}, not Run Shell Script")
    parameters = action.get("ActionParameters", {})
    # Automator's "Pass input: as arguments"; 0 would pass the files on standard input.
    expect(parameters.get("inputMethod") == 1, "the shell action does not take its input as "
           f"arguments (inputMethod {parameters.get('inputMethod')!r})")
    expect(parameters.get("shell") == "/bin/bash",
           f"the shell action runs in {parameters.get('shell')!r}, not /bin/bash")
    command = parameters.get("COMMAND_STRING")
    expect(isinstance(command, str) and command, "the shell action has no command")
    return command


def check_thumbnail(bundle):
    """The bundle's Quick Look thumbnail: a PNG picture of THUMBNAIL_SIZE pixels square, as its
    header says."""
    path = os.path.join(bundle, THUMBNAIL)
    expect(os.path.isfile(path), f"the Quick Action has no {THUMBNAIL}")
    header = read_bytes(path)[:24]
    expect(header[:8] == b"\x89PNG\r\n\x1a\n" and header[12:16] == b"IHDR",
           f"{THUMBNAIL} is no PNG picture")
    width, height = struct.unpack(">II", header[16:24])
    expect((width, height) == (THUMBNAIL_SIZE, THUMBNAIL_SIZE),
           f"{THUMBNAIL} is {width} by {height} pixels, not {THUMBNAIL_SIZE} square")


def apple_language(language):
    """Apple's language ID, and name of the .lproj folder, of a gettext language."""
    return APPLE_CHINESE.get(language, language.replace("_", "-"))


# The escapes of a quoted string in the old-style strings syntax besides \U and octal digits.
STRINGS_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f",
                   "v": "\v", '"': '"', "\\": "\\", "'": "'"}
UNQUOTED = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$+/:.-")


def parse_strings(text, name):
    """The pairs of a strings file, `"key" = "value";` each, with comments (/* */ and //)
    between them, as a dictionary. A fault of the syntax or a key given twice raises
    AssertionError."""
    at = 0

    def skip_blanks():
        nonlocal at
        while at < len(text):
            if text[at].isspace():
                at += 1
            elif text.startswith("/*", at):
                end = text.find("*/", at + 2)
                expect(end >= 0, f"{name}: a comment that never ends")
                at = end + 2
            elif text.startswith("//", at):
                end = text.find("\n", at)
                at = len(text) if end < 0 else end + 1
            else:
                return

    def string():
        nonlocal at
        skip_blanks()
        expect(at < len(text), f"{name}: the text ends where a string should be")
        if text[at] != '"':
            start = at
            while at < len(text) and text[at] in UNQUOTED:
                at += 1
            expect(at > start, f"{name}: {text[at]!r} where a string should be, at {at}")
            return text[start:at]
        at += 1
        found = []
        while True:
            expect(at < len(text), f"{name}: a quoted string that never ends")
            character = text[at]
            at += 1
            if character == '"':
                return "".join(found)
            if character != "\\":
                found.append(character)
                continue
            expect(at < len(text), f"{name}: a backslash at the end")
            escape = text[at]
            at += 1
            if escape == "U":
                digits = text[at:at + 4]
                expect(len(digits) == 4 and all(c in "0123456789abcdefABCDEF" for c in digits),
                       f"{name}: \\U without four hexadecimal digits")
                found.append(chr(int(digits, 16)))
                at += 4
            elif escape in "01234567":
                end = at - 1
                while end < len(text) and end < at + 2 and text[end] in "01234567":
                    end += 1
                found.append(chr(int(text[at - 1:end], 8)))
                at = end
            else:
                expect(escape in STRINGS_ESCAPES, f"{name}: the unknown escape \\{escape}")
                found.append(STRINGS_ESCAPES[escape])

    def punctuation(mark):
        nonlocal at
        skip_blanks()
        expect(text.startswith(mark, at), f"{name}: no {mark!r} at {at}")
        at += 1

    pairs = {}
    skip_blanks()
    while at < len(text):
        key = string()
        punctuation("=")
        value = string()
        punctuation(";")
        expect(key not in pairs, f"{name}: the key {key!r} twice")
        pairs[key] = value
        skip_blanks()
    return pairs


def read_strings(path):
    """A strings file as macOS reads one: UTF-16 after its byte-order mark, which is how
    make-archive.sh writes them."""
    data = read_bytes(path)
    expect(data[:2] in (b"\xff\xfe", b"\xfe\xff"),
           f"{path} is not UTF-16 with a byte-order mark (it begins with {data[:4]!r})")
    try:
        text = data.decode("utf-16")
    except UnicodeDecodeError as error:
        raise AssertionError(f"{path} is no UTF-16 text: {error}") from error
    return parse_strings(text, path)


def check_localized_names(bundle, locale, languages):
    """The item's name in each language: one ServicesMenu.strings in <language>.lproj for each
    of the languages, and for no other, that gives for the item's English name (Info.plist's
    NSMenuItem default) exactly the translation of the language's catalogue below `locale`;
    and Info.plist names English as the bundle's own language and lists English and these
    among its localizations. Returns the names, by Apple's language ID."""
    info = read_plist(os.path.join(bundle, "Contents", "Info.plist"))
    item = info["NSServices"][0]["NSMenuItem"]["default"]
    expect(info.get("CFBundleDevelopmentRegion") == "en",
           f"the bundle's own language is {info.get('CFBundleDevelopmentRegion')!r}, not en")
    expected = {apple_language(language): language for language in languages}
    resources = os.path.join(bundle, RESOURCES)
    found = sorted(os.listdir(resources)) if os.path.isdir(resources) else []
    wanted = sorted(f"{apple}.lproj" for apple in expected)
    expect(found == wanted, f"the Quick Action's {RESOURCES} holds {found}, not {wanted}")
    localizations = info.get("CFBundleLocalizations")
    expect(isinstance(localizations, list) and localizations[:1] == ["en"] and
           sorted(localizations[1:]) == sorted(expected),
           f"the bundle's localizations are {localizations!r}, not en and {sorted(expected)}")
    names = {}
    for apple, language in expected.items():
        folder = os.path.join(resources, f"{apple}.lproj")
        files = sorted(os.listdir(folder))
        expect(files == [SERVICES_MENU], f"{folder} holds {files}, not {SERVICES_MENU}")
        pairs = read_strings(os.path.join(folder, SERVICES_MENU))
        with open(os.path.join(locale, language, CATALOGUE), "rb") as file:
            translation = gettext.GNUTranslations(file).gettext(item)
        expect(translation != item, f"the catalogue of {language} does not translate {item!r}")
        expect(pairs == {item: translation},
               f"{apple}.lproj/{SERVICES_MENU} gives {pairs!r}, not {{{item!r}: "
               f"{translation!r}}} from the catalogue of {language}")
        names[apple] = translation
    return names


def run_shell_action(command, arguments, environment):
    """Runs the shell action's command with bash as Automator does, the selected files as its
    arguments."""
    return subprocess.run(["bash", "-c", command, "bash", *arguments], env=environment,
                          capture_output=True, text=True, timeout=120)


def files_below(folder):
    """The files and links below a folder, relative to it, sorted."""
    found = []
    for root, _, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(root, name), folder) for name in names]
    return sorted(found)


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


class Installation:
    """The archive's folder, unpacked in `work`, installed into a prefix and a home there. The
    home and the prefix each hold a file of someone else's beforehand, which nothing may touch."""

    def __init__(self, unpacked, work):
        self.unpacked = unpacked
        self.prefix = os.path.join(work, "prefix")
        self.home = os.path.join(work, "home")
        self.services = os.path.join(self.home, "Library", "Services")
        self.bundle = os.path.join(self.services, BUNDLE)
        self.xattr_folder = os.path.join(work, "xattr")
        self.tools = os.path.join(work, "tools")
        for folder in [self.xattr_folder, self.tools, os.path.join(self.prefix, "bin"),
                       os.path.join(self.services, "Other.workflow", "Contents")]:
            os.makedirs(folder)
        os.symlink(os.path.join(HERE, "xattr_stand_in.py"), os.path.join(self.tools, "xattr"))
        self.bystanders = {os.path.join(self.prefix, "bin", "other-tool"): b"#!/bin/sh\n",
                           os.path.join(self.services, "Other.workflow", "Contents",
                                        "Info.plist"): b"<plist/>\n"}
        for path, content in self.bystanders.items():
            with open(path, "wb") as file:
                file.write(content)

    def environment(self, **changes):
        environment = dict(os.environ, HOME=self.home, XATTR_STANDIN_FOLDER=self.xattr_folder,
                           PATH=self.tools + os.pathsep + os.environ.get("PATH", ""))
        environment.pop("SUDO_USER", None)
        environment.update(changes)
        return environment

    def run(self, command, *options, **changes):
        """sh install.sh or sh remove.sh, with the prefix, as a user runs it in Terminal."""
        return subprocess.run(["sh", os.path.join(self.unpacked, command), "--prefix",
                               self.prefix, *options], env=self.environment(**changes),
                              capture_output=True, text=True, timeout=60)

    def languages(self):
        """The languages of the archive's catalogues."""
        folder = os.path.join(self.unpacked, "locale")
        return sorted(name for name in os.listdir(folder)
                      if os.path.isfile(os.path.join(folder, name, CATALOGUE)))

    def catalogues(self):
        """Each catalogue below the prefix, by the archive's file that it copies."""
        return {os.path.join("share", "locale", language, CATALOGUE):
                os.path.join("locale", language, CATALOGUE) for language in self.languages()}

    def installed(self):
        """Every path that the install writes: the programs, pages and catalogues below the
        prefix, and the bundle with each folder and file in it."""
        paths = [os.path.join(self.prefix, "bin", name) for name in PROGRAMS]
        paths += [os.path.join(self.prefix, "share", "man", "man1", name) for name in PAGES]
        paths += [os.path.join(self.prefix, name) for name in self.catalogues()]
        paths.append(self.bundle)
        for root, folders, names in os.walk(os.path.join(self.unpacked, BUNDLE)):
            relative = os.path.relpath(root, os.path.join(self.unpacked, BUNDLE))
            paths += [os.path.normpath(os.path.join(self.bundle, relative, name))
                      for name in folders + names]
        return sorted(paths)

    def xattr_calls(self):
        path = os.path.join(self.xattr_folder, "calls")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as lines:
            return [json.loads(line) for line in lines]

    def check_bystanders(self):
        for path, content in self.bystanders.items():
            expect(os.path.isfile(path) and read_bytes(path) == content,
                   f"{path}, which is not shotnote's, was changed")

    def check_installed(self, run):
        expect(run.returncode == 0, f"install.sh ended with {run.returncode}: {run.stderr}")
        below_prefix = files_below(self.prefix)
        expect(len(self.languages()) > 0, "the archive holds no catalogue")
        expected = sorted([os.path.join("bin", name) for name in PROGRAMS + ["other-tool"]] +
                          [os.path.join("share", "man", "man1", name) for name in PAGES] +
                          list(self.catalogues()))
        expect(below_prefix == expected, f"below the prefix: {below_prefix}")
        copies = [(os.path.join("bin", name), name, 0o755) for name in PROGRAMS]
        copies += [(os.path.join("share", "man", "man1", name), name, 0o644) for name in PAGES]
        copies += [(path, original, 0o644) for path, original in self.catalogues().items()]
        for path, original, mode in copies:
            installed = os.path.join(self.prefix, path)
            expect(read_bytes(installed) == read_bytes(os.path.join(self.unpacked, original)),
                   f"{installed} is not the archive's {original}")
            actual = os.stat(installed).st_mode & 0o777
            expect(actual == mode, f"{installed} has the mode {actual:o}, not {mode:o}")

        # The bundle as the archive holds it, its name in each language with it, but for the
        # path of shotnote-notify in its command.
        source = os.path.join(self.unpacked, BUNDLE)
        names = [os.path.join(RESOURCES, f"{apple_language(language)}.lproj", SERVICES_MENU)
                 for language in self.languages()]
        missing = sorted(set(names) - set(files_below(self.bundle)))
        expect(not missing, f"the installed Quick Action lacks {missing}")
        expect(files_below(self.bundle) == files_below(source),
               f"the installed Quick Action holds {files_below(self.bundle)}")
        for name in files_below(source):
            original = read_bytes(os.path.join(source, name))
            if name == os.path.join("Contents", "document.wflow"):
                original = original.replace(b"/usr/local/bin/shotnote-notify",
                                            os.path.join(self.prefix, "bin",
                                                         "shotnote-notify").encode())
            expect(read_bytes(os.path.join(self.bundle, name)) == original,
                   f"the installed Quick Action's {name} is not the archive's")
        command = shell_action(self.bundle)
        expect(os.path.join(self.prefix, "bin", "shotnote-notify") in command,
               f"the installed Quick Action does not name the installed program: {command}")
        self.check_bystanders()

        # The quarantine mark off each installed path, and no other path asked about.
        calls = self.xattr_calls()
        removed = sorted(arguments[2] for arguments in calls if arguments[0] == "-d")
        expect(removed == self.installed(),
               f"the quarantine mark was taken off {removed}, not off {self.installed()}")
        asked = {arguments[2] for arguments in calls}
        expect(asked <= set(self.installed()),
               f"xattr was asked about {sorted(asked - set(self.installed()))}")
        expect(all(arguments[1] == QUARANTINE for arguments in calls),
               f"xattr was asked about other attributes: {calls}")

    def check_removed(self, run):
        expect(run.returncode == 0, f"remove.sh ended with {run.returncode}: {run.stderr}")
        expect(files_below(self.prefix) == [os.path.join("bin", "other-tool")],
               f"below the prefix after remove.sh: {files_below(self.prefix)}")
        expect(not os.path.lexists(self.bundle), "the Quick Action is still there")
        expect(files_below(self.services) == [os.path.join("Other.workflow", "Contents",
                                                           "Info.plist")],
               f"in ~/Library/Services after remove.sh: {files_below(self.services)}")
        self.check_bystanders()


def unpack(archive, folder):
    """Unpacks the archive into `folder` with tar, as Finder's Archive Utility would, and
    returns the one folder it holds."""
    subprocess.run(["tar", "-xzf", archive, "-C", folder], check=True)
    entries = os.listdir(folder)
    expect(len(entries) == 1, f"the archive holds {entries}, not one folder")
    return os.path.join(folder, entries[0])


if __name__ == "__main__":
    print(__doc__)
    sys.exit(2)
