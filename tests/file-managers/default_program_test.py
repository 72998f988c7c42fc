#!/usr/bin/python3
"""The program that the desktops' own lookups choose to open a photo with, when the user has set
none, over the package's files: the tree that `cmake --install` writes, its desktop entries
registered as a package's are (update-desktop-database), beside a photo viewer's entry.

The lookups, each run as its own program with the data folders of the case:
- GLib's (`gio mime TYPE`), which GNOME Files, Nemo, Caja and Thunar ask on a double-click;
- `xdg-mime query default TYPE` on KDE, where it asks KDE's own lookup (ktraderclient) and so
  follows KDE's order of preference, and on Xfce, Cinnamon and MATE, where it reads the
  associations files and the desktop entries itself.
For JPEG, TIFF and a raw type (Canon's CR2, which the shared MIME database makes a kind of
TIFF), with shotnote's folder before the viewer's, with both entries in one folder, and with
shotnote's files alone: the viewer is chosen wherever it is, nothing where it is not, and never
shotnote's entry.

Usage: default_program_test.py INSTALLED_PREFIX [unittest options]"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

if len(sys.argv) < 2:
    raise SystemExit(__doc__)
PREFIX = os.path.abspath(sys.argv.pop(1))

PHOTO_TYPES = ["image/jpeg", "image/tiff", "image/x-canon-cr2"]
# A photo viewer as a package installs it. Its file name sorts after shotnote's, as those of
# xviewer, Shotwell's viewer and sxiv do: in one folder, GLib takes the entries in that order.
VIEWER = "viewer.desktop"
VIEWER_ENTRY = ("[Desktop Entry]\nType=Application\nName=Photo viewer\nExec=true %U\n"
                f"MimeType={';'.join(PHOTO_TYPES)};\n")
# XDG_CURRENT_DESKTOP of each desktop, as its session sets it.
DESKTOPS = {"KDE": "KDE", "Xfce": "XFCE", "Cinnamon": "X-Cinnamon", "MATE": "MATE"}


def kde_session_version():
    """The release of KDE's Frameworks that is installed, as a Plasma session of that release
    sets KDE_SESSION_VERSION. On 5, xdg-mime asks KDE's lookup through ktraderclient5; on 6,
    which has no such program, xdg-mime (1.2) reads the files itself, and Dolphin's double-click
    in the menu test is what shows KDE's own choice."""
    if shutil.which("kbuildsycoca6"):
        return "6"
    if shutil.which("kbuildsycoca5"):
        if not shutil.which("ktraderclient5"):
            raise AssertionError("KDE's lookup, ktraderclient5 (package kde-cli-tools), is "
                                 "missing")
        return "5"
    raise AssertionError("KDE's Frameworks (kbuildsycoca5 or kbuildsycoca6) are missing")


class DefaultProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="shotnote-default-program-")
        folder = lambda *names: os.path.join(cls.root, *names)
        # The shared MIME database, which every lookup reads for the photo types and their
        # parents, in a data folder without any program's entry.
        os.makedirs(folder("mime-only"))
        os.symlink("/usr/share/mime", folder("mime-only", "mime"))
        os.makedirs(folder("viewer", "applications"))
        with open(folder("viewer", "applications", VIEWER), "w") as entry:
            entry.write(VIEWER_ENTRY)
        shutil.copytree(os.path.join(PREFIX, "share"), folder("shared"), symlinks=True)
        shutil.copy(folder("viewer", "applications", VIEWER), folder("shared", "applications"))
        for registered in (folder("viewer"), folder("shared")):
            subprocess.run(["update-desktop-database", os.path.join(registered, "applications")],
                           check=True)
        share = os.path.join(PREFIX, "share")
        cls.layouts = {
            "shotnote's folder first": [share, folder("viewer"), folder("mime-only")],
            "shotnote and the viewer in one folder": [folder("shared"), folder("mime-only")],
            "shotnote alone": [share, folder("mime-only")],
        }
        # KDE builds its program lists by the menus of the system's configuration folder.
        os.makedirs(folder("config-dirs"))
        os.symlink("/etc/xdg/menus", folder("config-dirs", "menus"))
        cls.kde_session_version = kde_session_version()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def lookup(self, layout, argv, **environment):
        """Runs a lookup with the data folders of `layout` and a home, configuration and cache
        of the layout's own, with shotnote's programs on PATH; returns what it wrote."""
        home = os.path.join(self.root, "home", layout)
        for name in ("config", "data", "cache"):
            os.makedirs(os.path.join(home, name), exist_ok=True)
        run = subprocess.run(argv, capture_output=True, text=True, timeout=120, env={
            "PATH": f"{PREFIX}/bin:/usr/bin:/bin", "HOME": home, "LC_ALL": "C.UTF-8",
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_CONFIG_DIRS": os.path.join(self.root, "config-dirs"),
            "XDG_DATA_DIRS": ":".join(self.layouts[layout]), **environment})
        return run

    def glib_default(self, layout, photo_type):
        run = self.lookup(layout, ["gio", "mime", photo_type])
        first = run.stdout.splitlines()[0] if run.stdout else ""
        found = re.search(r": (\S+\.desktop)$", first)
        if found:
            return found.group(1)
        self.assertIn("No default applications", first, run)
        return ""

    def xdg_mime_default(self, layout, photo_type, desktop):
        environment = {"XDG_CURRENT_DESKTOP": DESKTOPS[desktop]}
        if desktop == "KDE":
            environment["KDE_SESSION_VERSION"] = self.kde_session_version
        run = self.lookup(layout, ["xdg-mime", "query", "default", photo_type], **environment)
        return run.stdout.strip()

    def test_the_viewer_is_chosen_never_shotnote(self):
        for layout, folders in self.layouts.items():
            expected = VIEWER if any(
                os.path.exists(os.path.join(folder, "applications", VIEWER))
                for folder in folders) else ""
            for photo_type in PHOTO_TYPES:
                with self.subTest(layout, lookup="GLib", type=photo_type):
                    self.assertEqual(self.glib_default(layout, photo_type), expected)
                for desktop in DESKTOPS:
                    with self.subTest(layout, lookup=f"xdg-mime on {desktop}", type=photo_type):
                        self.assertEqual(self.xdg_mime_default(layout, photo_type, desktop),
                                         expected)


if __name__ == "__main__":
    unittest.main()
