#!/usr/bin/env python3
"""shotnote-thunar-action, run as a user runs it: each run in a folder of its own, with its own
HOME, XDG_CONFIG_HOME and XDG_CONFIG_DIRS. The command is the one of an installed tree, where it
finds its action's texts in every language (share/shotnote/shotnote.uca.xml).

Usage: thunar_action_test.py PATH_OF_THE_INSTALLED_COMMAND [unittest options]"""
import fnmatch
import gettext
import os
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
    raise SystemExit(__doc__)
COMMAND = os.path.abspath(sys.argv.pop(1))
# The installed tree: the command in its bin, the texts and the catalogues in its share.
TREE = os.path.dirname(os.path.dirname(COMMAND))
TEXTS = os.path.join("share", "shotnote", "shotnote.uca.xml")
CATALOGUES = os.path.join(TREE, "share", "locale")
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"

ACTION_ID = "shotnote-copy-shooting-data"

# The elements that Thunar 4.18 reads in an <action> (thunar-uca-model.c); any other it ignores.
THUNAR_ELEMENTS = {"icon", "name", "submenu", "unique-id", "command", "description", "range",
                   "patterns", "startup-notify", "directories", "audio-files", "image-files",
                   "other-files", "text-files", "video-files"}

# The photo types shotnote reads, as file names end.
PHOTO_EXTENSIONS = ["jpg", "jpeg", "tif", "tiff", "png", "webp", "jp2", "jxl", "heic", "heif",
                    "avif", "psd", "cr2", "cr3", "crw", "dng", "nef", "pef", "arw", "sr2", "srw",
                    "orf", "rw2", "mrw", "raf"]

# Thunar reads its own /etc/xdg after the folders of XDG_CONFIG_DIRS, whatever these are, and
# so does the command (its SYSTEM_CONFIG_DIR). The runs give it a folder of the test in place of
# /etc/xdg, so that what this machine keeps there plays no part. The command's own file is run,
# by the interpreter its first line names.
LAUNCHER = """
import sys
command, system_config_dir = sys.argv[1:3]
sys.argv = [command] + sys.argv[3:]
names = {"__name__": "shotnote_thunar_action", "__file__": command}
with open(command, encoding="utf-8") as source:
    exec(compile(source.read(), command, "exec"), names)
names["SYSTEM_CONFIG_DIR"] = system_config_dir
sys.exit(names["main"](sys.argv[1:]))
"""

# The user's uca.xml as Thunar writes it when it saves its actions.
THUNAR_HEADER = b'<?xml version="1.0" encoding="UTF-8"?>\n<actions>\n'
TERMINAL_ACTION = (b"<action>\n"
                   b"\t<icon>utilities-terminal</icon>\n"
                   b"\t<name>Open Terminal Here</name>\n"
                   b"\t<submenu></submenu>\n"
                   b"\t<unique-id>1702000000000000-1</unique-id>\n"
                   b"\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
                   b"\t<description>Example for a custom action</description>\n"
                   b"\t<range></range>\n"
                   b"\t<patterns>*</patterns>\n"
                   b"\t<startup-notify/>\n"
                   b"\t<directories/>\n"
                   b"</action>\n")
THUNAR_FOOTER = b"</actions>\n"
THUNAR_WRITTEN = THUNAR_HEADER + TERMINAL_ACTION + THUNAR_FOOTER

# The user's files written in other ways, each with how the inserted action must begin there:
# after what, and with which indent and line end.
USER_FILES = [
    ("as Thunar writes it", THUNAR_WRITTEN,
     b"</action>\n<action>\n\t<icon>edit-copy</icon>\n"),
    ("comments, blank lines, and element-like text in comments",
     b'<?xml version="1.0" encoding="UTF-8"?>\n'
     b"<!-- an older one: <action><unique-id>shotnote-copy-shooting-data</unique-id></action> -->\n"
     b"\n"
     b"<actions>\n"
     b"\n"
     b"  <!-- </actions> is further down -->\n"
     b"  <action>\n"
     b"    <icon>gimp</icon>\n"
     b"    <name>Edit in GIMP</name>\n"
     b"    <unique-id>gimp-1</unique-id>\n"
     b"    <command>gimp %F</command>\n"
     b"    <patterns>*.png;*.jpg</patterns>\n"
     b"    <image-files/>\n"
     b"  </action>\n"
     b"\n"
     b"\n"
     b"</actions>\n"
     b"<!-- the end: </actions> -->\n",
     b"  </action>\n\n\n  <action>\n    <icon>edit-copy</icon>\n"),
    ("CR LF line ends", THUNAR_WRITTEN.replace(b"\n", b"\r\n"),
     b"</action>\r\n<action>\r\n\t<icon>edit-copy</icon>\r\n"),
    ("no newline at the end", THUNAR_WRITTEN.rstrip(b"\n"),
     b"</action>\n<action>\n\t<icon>edit-copy</icon>\n"),
    ("unusual indentation",
     b"<?xml version='1.0'?>\n"
     b"<actions>\n"
     b"   <action>\n"
     b"   \t <name>Count lines</name>\n"
     b"   \t <unique-id>wc-1</unique-id>\n"
     b"   \t <command>wc -l %F</command>\n"
     b"   \t <patterns>*</patterns>\n"
     b"   \t <text-files/>\n"
     b"   </action>\n"
     b" </actions>\n",
     b"   </action>\n   <action>\n   \t <icon>edit-copy</icon>\n"),
    ("non-ASCII names",
     THUNAR_HEADER
     + "<action>\n"
       "\t<icon>folder</icon>\n"
       "\t<name>Öffnen – 端末で開く</name>\n"
       '\t<name xml:lang="ja">端末で開く</name>\n'
       "\t<unique-id>1702000000000000-2</unique-id>\n"
       "\t<command>/home/zoë/bin/öffnen %f</command>\n"
       "\t<description>Größe ändern, ½ × 2</description>\n"
       "\t<range></range>\n"
       "\t<patterns>*.jpg;*.JPG;Ünterlagen*</patterns>\n"
       "\t<directories/>\n"
       "</action>\n".encode("utf-8")
     + THUNAR_FOOTER,
     b"</action>\n<action>\n\t<icon>edit-copy</icon>\n"),
    ("everything on one line",
     b'<?xml version="1.0" encoding="UTF-8"?><actions><action><icon>x</icon><name>One</name>'
     b"<unique-id>one-1</unique-id><command>one %f</command><patterns>*</patterns>"
     b"<other-files/></action></actions>",
     b"</action><action>\n\t<icon>edit-copy</icon>\n"),
    ("CR LF, the actions on one line",
     b'<?xml version="1.0" encoding="UTF-8"?>\r\n<actions><action><icon>x</icon><name>One</name>'
     b"<unique-id>one-1</unique-id><command>one %f</command><patterns>*</patterns>"
     b"<other-files/></action></actions>\r\n",
     b"</action><action>\r\n\t<icon>edit-copy</icon>\r\n"),
    ("no actions yet", THUNAR_HEADER + THUNAR_FOOTER,
     b"<actions>\n<action>\n\t<icon>edit-copy</icon>\n"),
    ("a byte-order mark and a DOCTYPE that declares action",
     b"\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
     b"<!DOCTYPE actions [\n"
     b"  <!ELEMENT actions (action)+>\n"
     b"  <!ELEMENT action (icon|patterns|name|unique-id|command|description|directories)*>\n"
     b"]>\n"
     b"\n"
     b"<actions>\n"
     b"\n"
     b"  <action>\n"
     b"    <icon>utilities-terminal</icon>\n"
     b"    <name>Open Terminal Here</name>\n"
     b"    <command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
     b"    <directories/>\n"
     b"  </action>\n"
     b"\n"
     b"</actions>\n",
     b"  </action>\n\n  <action>\n    <icon>edit-copy</icon>\n"),
    # What looks like the end of the DOCTYPE and an action is the value of an entity, and so
    # are brackets in a comment and a processing instruction of its internal subset.
    ("a DOCTYPE whose entities' values hold ]> and an action",
     b'<?xml version="1.0" encoding="UTF-8"?>\n'
     b'<!DOCTYPE actions SYSTEM "uca]>.dtd" [\n'
     b'  <!ENTITY fake "]><actions><action><unique-id>shotnote-copy-shooting-data</unique-id>'
     b'</action></actions>">\n'
     b"  <!ENTITY other ']>'>\n"
     b"  <!-- ] > -->\n"
     b"  <?note ]> ?>\n"
     b"]>\n"
     b"<actions>\n"
     b"<action>\n"
     b"\t<name>Open Terminal Here</name>\n"
     b"\t<unique-id>1702000000000000-1</unique-id>\n"
     b"\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
     b"\t<directories/>\n"
     b"</action>\n"
     b"</actions>\n",
     b"</action>\n<action>\n\t<icon>edit-copy</icon>\n"),
]


def our_actions(data):
    """The <action> elements with our unique-id in a uca.xml, which must be well-formed XML
    whose root is <actions>."""
    root = ElementTree.fromstring(data)
    assert root.tag == "actions", root.tag
    return [action for action in root.findall("action")
            if (action.findtext("unique-id") or "").strip() == ACTION_ID]


def one_insertion(before, after):
    """Whether after is before with one run of bytes put in somewhere."""
    prefix = 0
    while prefix < len(before) and before[prefix] == after[prefix]:
        prefix += 1
    suffix = 0
    while (suffix < len(before) - prefix
           and before[len(before) - 1 - suffix] == after[len(after) - 1 - suffix]):
        suffix += 1
    return len(after) > len(before) and prefix + suffix == len(before)


def tree(folder):
    """Every file, folder and link below folder, with its bytes or target, permissions, owner,
    and for files the time of their last change and their inode, which a file written anew
    changes. (A folder's time changes also with a temporary file tried and removed.)"""
    found = {}
    for path, folders, files in os.walk(folder):
        for name in folders + files:
            full = os.path.join(path, name)
            status = os.lstat(full)
            if stat.S_ISLNK(status.st_mode):
                content = os.readlink(full)
            elif stat.S_ISREG(status.st_mode) and status.st_mode & stat.S_IRUSR:
                with open(full, "rb") as file:
                    content = file.read()
            else:
                content = None
            written = None if stat.S_ISDIR(status.st_mode) else (status.st_mtime_ns,
                                                                  status.st_ino)
            found[os.path.relpath(full, folder)] = (status.st_mode, status.st_uid, content,
                                                    written)
    return found


class ThunarActionTest(unittest.TestCase):

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="thunar-action-")
        self.addCleanup(self.scratch.cleanup)
        self.root = self.scratch.name
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.root, "config")
        self.system = os.path.join(self.root, "etc-xdg")
        self.user_file = os.path.join(self.config, "Thunar", "uca.xml")
        os.mkdir(self.home)
        self.environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8",
                            "HOME": self.home, "XDG_CONFIG_HOME": self.config,
                            "XDG_CONFIG_DIRS": os.path.join(self.root, "xdg")}

    def run_command(self, *arguments, environment=None, as_other_user=False):
        """Runs the command, with the test's folder in place of /etc/xdg. as_other_user: a user
        whom permissions stop, also when the tests run as root (then as nobody)."""
        with open(COMMAND, encoding="utf-8") as command:
            interpreter = shlex.split(command.readline()[2:])
        command, extra = COMMAND, {}
        if as_other_user and os.geteuid() == 0:
            # nobody may have no way into the tree of the command, so it runs a copy of the
            # command and its texts, laid out as in the tree.
            folder = tempfile.mkdtemp(prefix="thunar-action-command-")
            self.addCleanup(shutil.rmtree, folder)
            command = os.path.join(folder, "bin", "shotnote-thunar-action")
            texts = os.path.join(folder, TEXTS)
            for source, copy in ((COMMAND, command), (os.path.join(TREE, TEXTS), texts)):
                os.makedirs(os.path.dirname(copy), exist_ok=True)
                shutil.copyfile(source, copy)
            for path, _, files in os.walk(folder):
                for name in [None] + files:
                    os.chmod(path if name is None else os.path.join(path, name), 0o755)
            os.chmod(self.root, 0o755)
            extra = {"user": 65534, "group": 65534, "extra_groups": []}
        return subprocess.run(interpreter + ["-c", LAUNCHER, command, self.system, *arguments],
                              env=self.environment if environment is None else environment,
                              cwd=self.root, capture_output=True, text=True, timeout=60, **extra)

    def write(self, path, data, mode=0o644):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(data)
        os.chmod(path, mode)

    def read(self, path):
        with open(path, "rb") as file:
            return file.read()

    def assert_said(self, run, status, words):
        """One line on standard output and nothing on standard error, or the other way round for
        status 1, with each of words in it."""
        said, silent = (run.stderr, run.stdout) if status == 1 else (run.stdout, run.stderr)
        self.assertEqual((run.returncode, silent), (status, ""), run)
        self.assertEqual(said.count("\n"), 1, said)
        self.assertTrue(said.endswith("\n"), said)
        for word in words:
            self.assertIn(word, said)

    def test_user_files_keep_every_byte_through_add_add_remove_remove(self):
        # Run by root, the file of another user stays that user's.
        owner = (65534, 65534) if os.geteuid() == 0 else (os.getuid(), os.getgid())
        owner_and_mode = lambda: (os.stat(self.user_file).st_uid, os.stat(self.user_file).st_gid,
                                  stat.S_IMODE(os.stat(self.user_file).st_mode))
        for name, original, inserted_start in USER_FILES:
            with self.subTest(name):
                self.write(self.user_file, original, mode=0o640)
                os.chown(self.user_file, *owner)

                self.assert_said(self.run_command("add"), 0, [self.user_file])
                added = self.read(self.user_file)
                self.assertTrue(one_insertion(original, added), added)
                self.assertIn(inserted_start, added)
                self.assertEqual(len(our_actions(added)), 1, added)
                self.assertEqual(owner_and_mode(), (*owner, 0o640))

                before = tree(self.config)
                self.assert_said(self.run_command("add"), 0, [self.user_file, "already"])
                self.assertEqual(tree(self.config), before)

                self.assert_said(self.run_command("remove"), 0, [self.user_file])
                self.assertEqual(self.read(self.user_file), original)
                self.assertEqual(owner_and_mode(), (*owner, 0o640))
                self.assertEqual(os.listdir(os.path.dirname(self.user_file)), ["uca.xml"])

                before = tree(self.config)
                self.assert_said(self.run_command("remove"), 0, [self.user_file, "no action"])
                self.assertEqual(tree(self.config), before)

    def test_without_a_user_file_the_actions_thunar_showed_are_copied(self):
        first = THUNAR_WRITTEN
        second = THUNAR_WRITTEN.replace(b"Open Terminal Here", b"Open a Terminal")
        later = THUNAR_WRITTEN.replace(b"Open Terminal Here", b"Terminal")
        xdg_a, xdg_b, empty = (os.path.join(self.root, name) for name in ("a", "b", "empty"))
        # XDG_CONFIG_HOME's folder does not exist yet either.
        new_config = os.path.join(self.root, "new", "config")
        user_file = os.path.join(new_config, "Thunar", "uca.xml")
        cases = [
            ("the first of XDG_CONFIG_DIRS that has one", f"relative/xdg:{empty}:{xdg_a}:{xdg_b}",
             first),
            ("XDG_CONFIG_DIRS unset: /etc/xdg", None, second),
            ("none in XDG_CONFIG_DIRS: /etc/xdg after them", empty, second),
        ]
        # A relative folder in XDG_CONFIG_DIRS does not count (the runs start in self.root).
        self.write(os.path.join(self.root, "relative", "xdg", "Thunar", "uca.xml"), later)
        self.write(os.path.join(xdg_a, "Thunar", "uca.xml"), first)
        self.write(os.path.join(xdg_b, "Thunar", "uca.xml"), later)
        # Thunar takes only a file, not a folder of that name.
        os.makedirs(os.path.join(empty, "Thunar", "uca.xml"))
        self.write(os.path.join(self.system, "Thunar", "uca.xml"), second)
        for name, config_dirs, expected in cases:
            with self.subTest(name):
                environment = dict(self.environment, XDG_CONFIG_HOME=new_config)
                environment.pop("XDG_CONFIG_DIRS")
                if config_dirs is not None:
                    environment["XDG_CONFIG_DIRS"] = config_dirs
                self.assert_said(self.run_command("add", environment=environment), 0, [user_file])
                added = self.read(user_file)
                self.assertTrue(one_insertion(expected, added), added)
                self.assertEqual(len(our_actions(added)), 1)
                self.assert_said(self.run_command("remove", environment=environment), 0,
                                 [user_file])
                self.assertEqual(self.read(user_file), expected)
                os.remove(user_file)

    def test_without_any_file_thunar_would_read_a_new_one_holds_the_action_alone(self):
        # XDG_CONFIG_HOME unset: the file goes below HOME, whose .config does not exist yet.
        environment = dict(self.environment)
        environment.pop("XDG_CONFIG_HOME")
        user_file = os.path.join(self.home, ".config", "Thunar", "uca.xml")

        before = tree(self.root)
        self.assert_said(self.run_command("remove", environment=environment), 0,
                         [user_file, "does not exist"])
        self.assertEqual(tree(self.root), before)

        self.assert_said(self.run_command("add", environment=environment), 0, [user_file])
        actions = ElementTree.fromstring(self.read(user_file))
        self.assertEqual([action.findtext("unique-id") for action in actions.findall("action")],
                         [ACTION_ID])
        mask = os.umask(0)
        os.umask(mask)
        self.assertEqual(stat.S_IMODE(os.stat(user_file).st_mode), 0o666 & ~mask)

        self.assert_said(self.run_command("remove", environment=environment), 0, [user_file])
        self.assertEqual(ElementTree.fromstring(self.read(user_file)).findall("action"), [])

    def test_the_action_edited_in_thunar_is_still_known_by_its_id(self):
        self.write(self.user_file, THUNAR_WRITTEN)
        self.assert_said(self.run_command("add"), 0, [self.user_file])
        # Thunar's dialog saves every action anew, in its own form, here with the name and the
        # command changed and the action moved to the top.
        edited = (THUNAR_HEADER
                  + b"<action>\n"
                    b"\t<icon>edit-copy</icon>\n"
                    b"\t<name>Exif to clipboard</name>\n"
                    b"\t<submenu></submenu>\n"
                    b"\t<unique-id>shotnote-copy-shooting-data</unique-id>\n"
                    b"\t<command>shotnote-notify -pat MIE %F</command>\n"
                    b"\t<description></description>\n"
                    b"\t<range>*</range>\n"
                    b"\t<patterns>*.jpg;*.JPG</patterns>\n"
                    b"\t<image-files/>\n"
                    b"</action>\n"
                  + TERMINAL_ACTION + THUNAR_FOOTER)
        self.write(self.user_file, edited)

        self.assert_said(self.run_command("add"), 0, ["already"])
        self.assertEqual(self.read(self.user_file), edited)
        self.assert_said(self.run_command("remove"), 0, [self.user_file])
        self.assertEqual(self.read(self.user_file), THUNAR_WRITTEN)

    def test_files_it_cannot_understand_are_left_untouched(self):
        thunar_folder = os.path.dirname(self.user_file)
        at_user_file = lambda data, mode=0o644: lambda: self.write(self.user_file, data, mode)
        def folder_in_its_place():
            os.makedirs(self.user_file)
        def link_to_nothing():
            os.makedirs(thunar_folder)
            os.symlink("../elsewhere/uca.xml", self.user_file)
        def thunar_is_a_file():
            self.write(thunar_folder, THUNAR_WRITTEN)
        def folder_not_writable():
            self.write(self.user_file, THUNAR_WRITTEN)
            os.chmod(thunar_folder, 0o555)
        def owner_not_kept():
            # A folder where anyone may add a file, with the file of another user in it: the
            # new file could be written, but not given that user as its owner.
            self.write(self.user_file, THUNAR_WRITTEN, mode=0o666)
            os.chmod(thunar_folder, 0o1777)

        # name, what is there, the commands tried, words of the message, run as another user
        cases = [
            ("no closing </actions>", at_user_file(THUNAR_HEADER + TERMINAL_ACTION),
             ["add", "remove"], ["</actions>"], False),
            ("</actions> only inside a comment",
             at_user_file(THUNAR_HEADER + TERMINAL_ACTION + b"<!-- </actions> -->\n"),
             ["add", "remove"], ["</actions>"], False),
            ("no <actions>", at_user_file(TERMINAL_ACTION + THUNAR_FOOTER),
             ["add", "remove"], ["<actions>"], False),
            ("an empty file", at_user_file(b""), ["add", "remove"], ["</actions>"], False),
            ("not UTF-8", at_user_file(THUNAR_WRITTEN.replace(b"Open", b"Caf\xe9")),
             ["add", "remove"], ["UTF-8"], False),
            ("a DOCTYPE never closed",
             at_user_file(b"<!DOCTYPE actions [\n" + THUNAR_WRITTEN),
             ["add", "remove"], ["DOCTYPE"], False),
            ("a comment never closed",
             at_user_file(THUNAR_HEADER + b"<!-- old\n" + TERMINAL_ACTION + THUNAR_FOOTER),
             ["add", "remove"], ["comment"], False),
            ("our action cut short",
             at_user_file(THUNAR_HEADER + b"<action>\n\t<unique-id>" + ACTION_ID.encode()
                          + b"</unique-id>\n" + TERMINAL_ACTION + THUNAR_FOOTER),
             ["add", "remove"], [ACTION_ID], False),
            ("a folder in its place", folder_in_its_place, ["add", "remove"], ["folder"], False),
            ("a symbolic link to nothing", link_to_nothing, ["add", "remove"],
             ["symbolic link", "does not exist"], False),
            ("a file where the Thunar folder goes", thunar_is_a_file, ["add", "remove"],
             [thunar_folder, "not a folder"], False),
            ("unreadable", at_user_file(THUNAR_WRITTEN, mode=0o000), ["add", "remove"],
             ["cannot be read"], True),
            ("a folder it cannot write in", folder_not_writable, ["add"], ["cannot be written"],
             True),
            ("a file of another user that it could write", owner_not_kept, ["add"],
             ["cannot be written"], True),
        ]
        for name, make, commands, words, as_other_user in cases:
            for command in commands:
                with self.subTest(name, command=command):
                    if make is owner_not_kept and os.geteuid() != 0:
                        self.skipTest("only root has a file of another user to try")
                    make()
                    try:
                        before = tree(self.root)
                        run = self.run_command(command, as_other_user=as_other_user)
                        self.assert_said(run, 1, [self.user_file, "nothing changed"] + words)
                        self.assertEqual(tree(self.root), before)
                    finally:
                        if os.path.isdir(thunar_folder):
                            os.chmod(thunar_folder, 0o755)
                        shutil.rmtree(self.config)

    def test_a_damaged_default_of_the_system_is_not_copied(self):
        system_file = os.path.join(self.root, "xdg", "Thunar", "uca.xml")
        self.write(system_file, THUNAR_HEADER + TERMINAL_ACTION)
        before = tree(self.root)
        self.assert_said(self.run_command("add"), 1, [system_file, "</actions>"])
        self.assertEqual(tree(self.root), before)

    def test_a_linked_file_is_written_where_the_link_leads(self):
        target = os.path.join(self.root, "dotfiles", "thunar", "uca.xml")
        self.write(target, THUNAR_WRITTEN, mode=0o600)
        os.makedirs(os.path.dirname(self.user_file))
        os.symlink("../../dotfiles/thunar/uca.xml", self.user_file)

        self.assert_said(self.run_command("add"), 0, [target])
        self.assertEqual(os.readlink(self.user_file), "../../dotfiles/thunar/uca.xml")
        self.assertEqual(len(our_actions(self.read(target))), 1)
        self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o600)
        self.assert_said(self.run_command("remove"), 0, [target])
        self.assertEqual(os.readlink(self.user_file), "../../dotfiles/thunar/uca.xml")
        self.assertEqual(self.read(target), THUNAR_WRITTEN)
        self.assertEqual(os.listdir(os.path.dirname(target)), ["uca.xml"])
        self.assertEqual(os.listdir(os.path.dirname(self.user_file)), ["uca.xml"])

    def test_the_action_is_one_that_thunar_offers_for_photos(self):
        self.assert_said(self.run_command("add"), 0, [self.user_file])
        [action] = our_actions(self.read(self.user_file))
        self.assertLessEqual({child.tag for child in action}, THUNAR_ELEMENTS)
        self.assertEqual(action.findtext("name"), "Copy shooting data")
        # Its name and description in each language of the tree's catalogues, each language
        # once, with the catalogue's words; Thunar shows those of the user's language.
        languages = sorted(os.listdir(CATALOGUES))
        self.assertIn("de", languages)
        description = ("Put the camera, ISO, exposure time, focal length and f-number on the "
                       "clipboard")
        for tag, english in (("name", "Copy shooting data"), ("description", description)):
            translated = {element.get(XML_LANG): element.text for element in action.findall(tag)
                          if element.get(XML_LANG)}
            self.assertEqual(sorted(translated), languages, tag)
            for language in languages:
                catalogue = gettext.translation("shotnote", CATALOGUES, [language])
                self.assertEqual(translated[language], catalogue.gettext(english), language)
                self.assertNotEqual(translated[language], english, language)
        self.assertEqual(action.findtext("icon"), "edit-copy")
        self.assertEqual(action.findtext("command"), "shotnote-notify %F")
        self.assertIsNotNone(action.find("image-files"))
        # Thunar reads a range as "min-max"; without "-" it sets no bounds.
        self.assertNotIn("-", action.findtext("range") or "")
        # Thunar matches each pattern to the file name as it is, upper and lower case apart.
        patterns = [pattern.strip() for pattern in action.findtext("patterns").split(";")]
        offered = lambda name: any(fnmatch.fnmatchcase(name, pattern) for pattern in patterns)
        for extension in PHOTO_EXTENSIONS:
            for name in (f"IMG 0001.{extension}", f"DSC_0001.{extension.upper()}"):
                self.assertTrue(offered(name), name)
        for name in ("clip.mp4", "notes.txt", "photo.jpg.part", "photo.jpgx", "photo"):
            self.assertFalse(offered(name), name)

    def test_without_its_texts_the_installation_is_incomplete_and_nothing_changes(self):
        folder = tempfile.mkdtemp(prefix="thunar-action-command-")
        self.addCleanup(shutil.rmtree, folder)
        alone = os.path.join(folder, "bin", "shotnote-thunar-action")
        os.makedirs(os.path.dirname(alone))
        shutil.copyfile(COMMAND, alone)
        self.write(self.user_file, THUNAR_WRITTEN)
        before = tree(self.root)
        with open(COMMAND, encoding="utf-8") as command:
            interpreter = shlex.split(command.readline()[2:])
        run = subprocess.run(interpreter + ["-c", LAUNCHER, alone, self.system, "add"],
                             env=self.environment, cwd=self.root, capture_output=True, text=True,
                             timeout=60)
        self.assert_said(run, 1, [os.path.join(folder, TEXTS), "incomplete", "nothing changed"])
        self.assertEqual(tree(self.root), before)

    def test_usage(self):
        # The command file itself, as the shell runs it.
        for arguments in ([], ["frobnicate"], ["ADD"], ["add", "remove"], ["remove", "--all"],
                          ["--verbose"]):
            with self.subTest(arguments=arguments):
                before = tree(self.root)
                run = subprocess.run([COMMAND, *arguments], env=self.environment, cwd=self.root,
                                     capture_output=True, text=True, timeout=60)
                self.assertEqual((run.returncode, run.stdout), (2, ""), run)
                self.assertTrue(run.stderr.startswith("shotnote-thunar-action: "), run.stderr)
                self.assertIn("Usage: shotnote-thunar-action add|remove\n", run.stderr)
                self.assertEqual(tree(self.root), before)
        run = subprocess.run([COMMAND, "--help"], env=self.environment, capture_output=True,
                             text=True, timeout=60)
        self.assertEqual((run.returncode, run.stderr), (0, ""), run)
        self.assertTrue(run.stdout.startswith("Usage: shotnote-thunar-action add|remove\n"))


if __name__ == "__main__":
    unittest.main()
