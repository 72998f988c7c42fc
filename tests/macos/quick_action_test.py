#!/usr/bin/env python3
"""The macOS archive's Quick Action and its install and remove commands, on an archive that
packaging/macos/make-archive.sh makes of shotnote and shotnote-notify with the macOS layers,
built for Linux, whose pbcopy and osascript are stand-ins (tests/macos): the bundle read as
Finder reads it; installed into a home and a prefix of the test's own; the Quick Action's shell
command run with bash as Automator runs it, on photos as Finder passes them, their lines read
back from the stand-in's pasteboard and the notification from osascript's arguments; then
removed again.

Usage: quick_action_test.py PROGRAMS MAKE_PHOTOS VERSION TRANSLATIONS [unittest options]
  PROGRAMS      the folder of the two programs with the macOS layers
  MAKE_PHOTOS   the photo maker (tests/support/photos)
  TRANSLATIONS  the build folder that holds the catalogues and the examples (locale/, examples/)"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import quick_action  # noqa: E402

if len(sys.argv) < 5:
    print(__doc__)
    sys.exit(2)
PROGRAMS, MAKE_PHOTOS, VERSION, TRANSLATIONS = (os.path.abspath(sys.argv[1]),
                                                os.path.abspath(sys.argv[2]), sys.argv[3],
                                                os.path.abspath(sys.argv[4]))
del sys.argv[1:5]
MAKE_ARCHIVE = os.path.join(HERE, "..", "..", "packaging", "macos", "make-archive.sh")
LOCALIZE = os.path.join(HERE, "..", "..", "packaging", "macos", "localize-quick-action.py")

CANON_LINE = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1"
NIKON_LINE = "NIKON D850 | ISO 400 | 1/250 s | 50.0 mm | F8"
SEED_TEXT = "text that was there before"


class QuickActionOnTheMacOSLayers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The archive once, unpacked once: no test writes into the unpacked folder.
        cls.archive_folder = tempfile.TemporaryDirectory()
        archive_work = cls.archive_folder.name
        subprocess.run(["bash", MAKE_ARCHIVE, PROGRAMS, VERSION, archive_work, TRANSLATIONS],
                       check=True)
        os.mkdir(os.path.join(archive_work, "unpacked"))
        cls.unpacked = quick_action.unpack(
            os.path.join(archive_work, f"shotnote-{VERSION}-macos.tar.gz"),
            os.path.join(archive_work, "unpacked"))

    @classmethod
    def tearDownClass(cls):
        cls.archive_folder.cleanup()

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.work = folder.name
        self.installation = quick_action.Installation(self.unpacked,
                                                      os.path.join(self.work, "user"))

    def photos(self):
        """The Canon and Nikon photos and a text file, in a folder with blanks in its name."""
        folder = os.path.join(self.work, "Photos of a trip")
        os.mkdir(folder)
        subprocess.run([MAKE_PHOTOS, "tests", folder], check=True, capture_output=True)
        text = os.path.join(folder, "notes.jpg")
        with open(text, "w") as file:
            file.write("not a picture, just a line of text\n")
        return {name: os.path.join(folder, name) for name in ["canon.jpg", "nikon.jpg"]} | {
            "text": text}

    def stand_ins(self):
        """The stand-ins' folders, and the environment of a Service's shell: the minimal PATH
        that macOS gives it, the user's home, no locale."""
        pasteboard = os.path.join(self.work, "pbcopy")
        notifications = os.path.join(self.work, "osascript")
        os.mkdir(pasteboard)
        os.mkdir(notifications)
        with open(os.path.join(pasteboard, "pasteboard"), "w") as file:
            file.write(SEED_TEXT)
        environment = {"PATH": "/usr/bin:/bin:/usr/sbin:/sbin", "HOME": self.installation.home,
                       "PBCOPY_STANDIN_FOLDER": pasteboard,
                       "OSASCRIPT_STANDIN_FOLDER": notifications}
        return pasteboard, notifications, environment

    @staticmethod
    def notification_arguments(folder, number):
        """What the number'th run of osascript got after its script."""
        with open(os.path.join(folder, f"call-{number}"), "rb") as file:
            argv = file.read().decode().split("\0")[:-1]
        at = 1
        while at < len(argv) and argv[at] == "-e":
            at += 2
        return argv[at:]

    def test_bundle_is_read_as_finder_reads_it_and_runs_the_installed_program(self):
        bundle = os.path.join(self.unpacked, quick_action.BUNDLE)
        command = quick_action.shell_action(bundle)
        self.assertIn('/usr/local/bin/shotnote-notify "$@"', command)
        quick_action.check_thumbnail(bundle)
        names = quick_action.check_localized_names(
            bundle, os.path.join(self.unpacked, "locale"), self.installation.languages())
        self.assertEqual(names["de"], "Aufnahmedaten kopieren")

    def test_installed_quick_action_copies_the_photos_lines_and_is_removed(self):
        installation = self.installation
        installation.check_installed(installation.run("install.sh"))
        command = quick_action.shell_action(installation.bundle)
        # Its name in each language came along, and reads as the installed catalogues say.
        quick_action.check_localized_names(
            installation.bundle, os.path.join(installation.prefix, "share", "locale"),
            installation.languages())
        photos = self.photos()
        pasteboard, notifications, environment = self.stand_ins()

        run = quick_action.run_shell_action(command, [photos["nikon.jpg"], photos["canon.jpg"]],
                                            environment)
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "", ""))
        with open(os.path.join(pasteboard, "pasteboard")) as file:
            self.assertEqual(file.read(), NIKON_LINE + "\n" + CANON_LINE)
        self.assertEqual(self.notification_arguments(notifications, 1),
                         ["", "Copied: 2 photos", NIKON_LINE + "\n" + CANON_LINE])

        # A photo that gives no line is said in the notification; Automator is told of no
        # failure, which it would show again in an alert.
        run = quick_action.run_shell_action(command, [photos["text"], photos["canon.jpg"]],
                                            environment)
        message = photos["text"] + ": The file contains data of an unknown image type"
        self.assertEqual((run.returncode, run.stdout, run.stderr),
                         (0, f"Error '{message}'\n", ""))
        with open(os.path.join(pasteboard, "pasteboard")) as file:
            self.assertEqual(file.read(), CANON_LINE)
        self.assertEqual(self.notification_arguments(notifications, 2),
                         ["Basso", "Copied: 1 of 2 photos",
                          "notes.jpg: The file contains data of an unknown image type\n" +
                          CANON_LINE])

        # On a Mac whose first language is German, from the catalogues that install.sh put
        # below the prefix (the stand-in for CoreFoundation gives the preferred languages).
        run = quick_action.run_shell_action(command, [photos["nikon.jpg"], photos["canon.jpg"]],
                                            dict(environment,
                                                 COREFOUNDATION_STANDIN_LANGUAGES="de-DE,en-US"))
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "", ""))
        self.assertEqual(self.notification_arguments(notifications, 3),
                         ["", "Kopiert: 2 Fotos", NIKON_LINE + "\n" + CANON_LINE])

        installation.check_removed(installation.run("remove.sh"))
        # Without the program, the Quick Action fails, and Automator shows why.
        run = quick_action.run_shell_action(command, [photos["canon.jpg"]], environment)
        self.assertEqual(run.returncode, 127, run)
        self.assertIn("No such file or directory", run.stderr)

    def localize(self, translations):
        """localize-quick-action.py on a copy of the archive's bundle, with catalogues that
        msgfmt compiles from a .po of each language's one translation of the item."""
        bundle = os.path.join(self.work, quick_action.BUNDLE)
        shutil.copytree(os.path.join(self.unpacked, quick_action.BUNDLE), bundle)
        shutil.rmtree(os.path.join(bundle, quick_action.RESOURCES))
        locale = os.path.join(self.work, "locale")
        for language, translation in translations.items():
            folder = os.path.join(locale, language, "LC_MESSAGES")
            os.makedirs(folder)
            po = os.path.join(self.work, f"{language}.po")
            with open(po, "w", encoding="utf-8") as file:
                file.write('msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n'
                           f'msgid "{quick_action.ITEM}"\nmsgstr "{translation}"\n')
            subprocess.run(["msgfmt", "-o", os.path.join(folder, "shotnote.mo"), po], check=True)
        linguas = os.path.join(self.work, "LINGUAS")
        with open(linguas, "w") as file:
            file.write("# the test's languages\n" + "\n".join(translations) + "\n")
        run = subprocess.run([sys.executable, LOCALIZE, bundle, locale, linguas],
                             capture_output=True, text=True)
        return bundle, locale, run

    def test_names_with_quotes_backslashes_and_lines_are_escaped(self):
        # The .po's escapes: a quote, a backslash, a line break and a tab in the names.
        bundle, locale, run = self.localize({"de": 'Daten \\"kopieren\\" \\\\ neu',
                                             "zh_TW": "複製\\n拍攝\\t參數"})
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        names = quick_action.check_localized_names(bundle, locale, ["de", "zh_TW"])
        self.assertEqual(names, {"de": 'Daten "kopieren" \\ neu', "zh-Hant": "複製\n拍攝\t參數"})

    def test_a_catalogue_without_the_name_fails_the_build(self):
        _, _, run = self.localize({"de": ""})
        self.assertEqual(run.returncode, 1, run)
        self.assertIn("does not translate 'Copy shooting data'", run.stderr)

    def test_install_under_sudo_is_refused(self):
        run = self.installation.run("install.sh", SUDO_USER="someone")
        self.assertEqual(run.returncode, 1)
        self.assertIn("run it as yourself, without sudo", run.stderr)
        self.assertEqual(quick_action.files_below(self.installation.prefix),
                         [os.path.join("bin", "other-tool")])
        self.assertFalse(os.path.lexists(self.installation.bundle))

    def test_a_prefix_that_the_shell_command_cannot_hold_is_refused(self):
        for prefix in ["/opt/my programs", "/opt/a&b", "relative/folder"]:
            with self.subTest(prefix=prefix):
                run = subprocess.run(["sh", os.path.join(self.unpacked, "install.sh"), "--prefix",
                                      prefix], env=self.installation.environment(),
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, 1, run)
                self.assertIn(prefix, run.stderr)
                self.assertFalse(os.path.lexists(self.installation.bundle))


if __name__ == "__main__":
    unittest.main()
