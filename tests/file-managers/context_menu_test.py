#!/usr/bin/python3
"""The "Copy shooting data" item of a real file manager's context menu, read from the running
program through the accessibility bus (AT-SPI), as a screen reader reads it, and what a
double-click on a photo opens there.

The file manager runs on a private X server and session bus, with a home of its own, and finds
shotnote's items in an installed tree (XDG_DATA_DIRS) and shotnote-notify on PATH. On a folder
of photos and a text file, the test selects files (through the accessibility bus, or with the
mouse where the view offers no selection there), opens the context menu (Shift+F10, or a
right-click), and reads the items that the menu shows:

- one photo, and two photos: the item is offered, once, on the menu itself, and never first;
- the text file, and a photo with the text file: it is not;
- on two photos, and on photos whose names a shell or a desktop entry would take apart, it
  chooses the item from the keyboard (Nautilus: through the item's action) and reads back what
  shotnote-notify was given and what the clipboard holds: every photo's path whole, and the
  lines in the file manager's order;
- a double-click on a JPEG photo opens the photo viewer, and one on a PNG photo, which no
  program on the machine is left to open, opens none; neither runs shotnote-notify;
- then in German and in Japanese, the file manager started anew in each language in the same
  session: on two photos, the item reads as shotnote's catalogue of the language says, and
  choosing it copies both lines.

What shotnote-notify is given is kept by a small script of the test's own, first on PATH, which
writes its arguments down and then runs the installed program with them.

Usage: context_menu_test.py FILE_MANAGER INSTALLED_PREFIX MAKE_PHOTOS SHOWN_WINDOWS
       [unittest options]
(FILE_MANAGER: nemo, dolphin, caja, thunar or nautilus; SHOWN_WINDOWS: the program that lists
the X server's shown windows; the installed tree's desktop entries are registered, as a
package's are, by update-desktop-database)"""
import gettext
import glob
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from gi.repository import GLib

ITEM = "Copy shooting data"
# The locales of the languages the menus are read in besides English, as a desktop session sets
# them; the tests name the folder of these locales in LOCPATH.
LOCALES = ("de_DE.UTF-8", "ja_JP.UTF-8")
CANON_LINE = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1"
NIKON_LINE = "NIKON D850 | ISO 400 | 1/250 s | 50.0 mm | F8"

# Names that a shell, or a desktop entry's field codes, would take apart, each of which a file
# manager must hand over whole: quotes; a command substitution, backticks and the shell's ; & |
# and >; the field codes of a desktop entry's Exec; names that read as shotnote-notify's
# options; letters beyond ASCII; 250 bytes, near the 255 that file systems allow a name; and
# newlines. Each is a copy of the Canon or the Nikon photo, in turn.
HOSTILE_NAMES = [
    "it's \"quoted\".jpg",
    "$(touch injected) `touch injected`; a & b | c > d.jpg",
    "%F %U %f.jpg",
    "-pat X.jpg",
    "--help.jpg",
    "Ünïcödé 写真 📷.jpg",
    "long " + "x" * 241 + ".jpg",
    "a\nb.jpg",
    "two\n\nnewlines\n.jpg",
]
HOSTILE_LINES = {name: (CANON_LINE, NIKON_LINE)[index % 2]
                 for index, name in enumerate(HOSTILE_NAMES)}

# The photo viewer of the double-click: Xfce's Ristretto, a program of its own that opens JPEG
# and PNG photos.
VIEWER = "org.xfce.ristretto.desktop"

if len(sys.argv) < 5:
    raise SystemExit(__doc__)
FILE_MANAGER, PREFIX, MAKE_PHOTOS, SHOWN_WINDOWS = sys.argv[1:5]
PREFIX = os.path.abspath(PREFIX)
del sys.argv[1:5]


class FileManager:
    """How one file manager is started, and where its files show in the accessibility tree."""

    def __init__(self, argv, file_roles, view_roles, environment=None, settings=None,
                 keeps_hidden_items=False, setup=(), places_on_screen=True,
                 activates_on_return=True, closed_menus_keep_the_pointer=False):
        self.argv = argv
        # Whether a menu that has closed may take the clicks where it was shown, until the
        # pointer has moved elsewhere.
        self.closed_menus_keep_the_pointer = closed_menus_keep_the_pointer
        # Whether Return reliably activates the menu item that has the focus; else the item is
        # activated through its Action interface, as a screen reader's command does.
        self.activates_on_return = activates_on_return
        # Whether the places of its accessibles are given on the screen, where a click can aim.
        # GTK 4 gives them in the program's window alone: 4.8 answers a question for the place
        # on the screen with the place in the window, 4.18 with 0, 0.
        self.places_on_screen = places_on_screen
        # Commands run in the session before it starts, as its user would have run them.
        self.setup = setup
        # GTK keeps the items that do not apply in the menu, hidden; Qt leaves them out, and
        # the states of its items that have a shortcut lack "visible" although they are shown.
        self.keeps_hidden_items = keeps_hidden_items
        self.environment = environment or {}
        # Files written to the configuration folder before it starts: {path: text}.
        self.settings = settings or {}
        # The role of a file's accessible, and those of the view that holds the files.
        self.file_roles = file_roles
        self.view_roles = view_roles


# A menu of every installed program, as the Desktop Menu rules write one.
APPLICATIONS_MENU = """<!DOCTYPE Menu>
<Menu>
  <Name>Applications</Name>
  <DefaultAppDirs/>
  <DefaultDirectoryDirs/>
  <Include><All/></Include>
</Menu>
"""

FILE_MANAGERS = {
    "nemo": FileManager(["nemo", "--geometry=1000x700+0+0"], ("icon",), ("layered pane",),
                        keeps_hidden_items=True),
    # python-caja reads the extensions of the system from its own /usr/share alone, and each
    # user's from the user's data folder: the installed extension is linked there, where an
    # install into ~/.local puts it (again at each start, in each language). Caja's actions
    # extension (caja-actions) is installed too: it must not add a second item.
    "caja": FileManager(["caja", "--no-desktop"], ("icon",), ("layered pane",),
                        keeps_hidden_items=True,
                        setup=[["sh", "-c", 'mkdir -p "$XDG_DATA_HOME/caja-python/extensions" && '
                                'ln -sf "$0" "$XDG_DATA_HOME/caja-python/extensions/"',
                                f"{PREFIX}/share/caja-python/extensions/shotnote.py"]]),
    # Qt offers its accessibility tree only where asked to. Dolphin 22 (Qt 5) shows its files
    # as a table's cells, Dolphin 24 (Qt 6) as a list's items. Without Plasma's settings a
    # click would open the file, as KDE's single-click default does; users who select by
    # clicking turn that off, as here. KDE's list of programs, from which Dolphin takes the one
    # that opens a file, is built along the desktop's applications menu: KDE Frameworks 5 ship
    # theirs (kf5-applications.menu), 6 leave it to Plasma (plasma-workspace), which a menu of
    # the user's own stands for here.
    "dolphin": FileManager(["dolphin", "-geometry", "1000x760+0+0"], ("table cell", "list item"),
                           ("table", "list"),
                           {"QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                            "QT_QPA_PLATFORM": "xcb"},
                           {"kdeglobals": "[KDE]\nSingleClick=false\n",
                            "menus/applications.menu": APPLICATIONS_MENU}),
    # Thunar's custom actions are each user's own: its user adds shotnote's with the command
    # the package installs, which writes the action's name in every language. Thunar shows the
    # one of its language, and when it saves the actions (at its first start, giving the
    # actions it copied from /etc/xdg ids of their own) keeps that one alone: the action is
    # removed and added anew before each start, as a user does whose language changed.
    # Thunar's icon view shows no files on the accessibility bus; its details view (View >
    # Detailed View) shows each as a row of cells.
    "thunar": FileManager(["thunar"], ("table cell",), ("table", "tree table"),
                          keeps_hidden_items=True,
                          settings={"xfce4/xfconf/xfce-perchannel-xml/thunar.xml":
                                    '<?xml version="1.0" encoding="UTF-8"?>\n'
                                    '<channel name="thunar" version="1.0">\n'
                                    '  <property name="last-view" type="string"'
                                    ' value="ThunarDetailsView"/>\n'
                                    '  <property name="last-window-width" type="int"'
                                    ' value="1000"/>\n'
                                    '  <property name="last-window-height" type="int"'
                                    ' value="760"/>\n'
                                    '</channel>\n'},
                          setup=[["shotnote-thunar-action", "remove"],
                                 ["shotnote-thunar-action", "add"]]),
    # GTK 4 draws with OpenGL, which on Xvfb is Mesa's llvmpipe; now and then (about 1 start
    # in 20) a drawing thread of llvmpipe spun without end and Nautilus's main thread waited for
    # it, with the folder still "Loading". Cairo draws without OpenGL, as GTK 3 does. In 4 of
    # about 125 runs, Nautilus 43's popover lost the keyboard with "Copy shooting data" shown
    # focused: no widget had the focus, and a second Return did nothing either. Nautilus 43
    # rebuilds its menus' actions whenever a file of the folder changes, as when its thumbnail
    # is made, even while a menu is open; with the photos' thumbnails made before the menu
    # opened, Return worked in 80 runs of 80. So the item is activated through the
    # accessibility bus. GTK 4.8 on X11 leaves the window's pointer focus in a popover that
    # closed with the pointer on it: while the pointer lies where the popover was shown, GDK
    # gives the hidden popover a made-up motion whenever the window lays itself out, and a
    # press after such a motion goes to the hidden popover. Under load, in 10 of 100 runs, a
    # right-click on a file where the menu before had been opened no menu: a layout of the
    # window fell between the pointer's motion and its press. Its menus are closed by a click
    # beside them, and the pointer leaves a menu before its item is chosen.
    "nautilus": FileManager(["nautilus", "--new-window"], ("table cell",), ("table",),
                            {"GSK_RENDERER": "cairo"}, keeps_hidden_items=True,
                            places_on_screen=False, activates_on_return=False,
                            closed_menus_keep_the_pointer=True,
                            setup=[["gsettings", "set", "org.gnome.nautilus.window-state",
                                    "initial-size", "(1000, 760)"]]),
}


def wait_for(what, condition, seconds=30):
    """Waits until `condition` gives something true, which it returns; fails after `seconds`.
    Every wait is for a state that the programs reach by themselves, not for a time to pass."""
    deadline = time.monotonic() + seconds
    while True:
        # The accessibility bus's events are handled here, between the checks.
        while GLib.MainContext.default().iteration(False):
            pass
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.1)


def desktop_entries(data_folders):
    """The desktop entries of the data folders: {desktop file id: path}. Of two entries with one
    id, the one in the earlier folder is the one that counts."""
    entries = {}
    for folder in data_folders:
        applications = os.path.join(folder, "applications")
        for path in sorted(glob.glob(os.path.join(applications, "**", "*.desktop"),
                                     recursive=True)):
            entries.setdefault(os.path.relpath(path, applications).replace("/", "-"), path)
    return entries


def entry_values(path):
    """The keys of an entry's [Desktop Entry] group: {key: value}."""
    values, group = {}, None
    with open(path, encoding="utf-8", errors="replace") as entry:
        for line in entry:
            line = line.strip()
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                values.setdefault(key.strip(), value.strip())
    return values


class Session:
    """A private X server and session bus, a home and a folder of photos, and everything that
    they start, which the session ends by the mark that each of its processes carries in its
    environment."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="shotnote-file-manager-")
        self.mark = f"SHOTNOTE_FILE_MANAGER_TEST={self.root}"
        self.processes = []
        folders = {name: os.path.join(self.root, name)
                   for name in ("home", "config", "data", "cache", "runtime", "photos")}
        for folder in folders.values():
            os.makedirs(folder, mode=0o700)
        self.photos = folders["photos"]
        subprocess.run([MAKE_PHOTOS, "tests", self.photos], check=True, stdout=subprocess.DEVNULL)
        # The photos that the tests choose, few enough for every view to show them at once.
        for name in os.listdir(self.photos):
            if name not in ("canon.jpg", "canon.png", "nikon.jpg"):
                os.remove(os.path.join(self.photos, name))
        with open(os.path.join(self.photos, "notes.txt"), "w") as notes:
            notes.write("Not a photo.\n")
        for name, line in HOSTILE_LINES.items():
            shutil.copyfile(os.path.join(self.photos, "canon.jpg" if line == CANON_LINE
                                         else "nikon.jpg"), os.path.join(self.photos, name))
        programs = os.path.join(self.root, "bin")
        self.notify_runs_folder = os.path.join(self.root, "runs")
        os.makedirs(programs)
        os.makedirs(self.notify_runs_folder)
        self.write_notify_recorder(os.path.join(programs, "shotnote-notify"))

        self.environment = {
            key: value for key, value in os.environ.items()
            if key not in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
                           "NO_AT_BRIDGE", "GTK_MODULES", "XDG_CURRENT_DESKTOP", "LANGUAGE",
                           "LC_MESSAGES")}
        self.environment.update({
            "SHOTNOTE_FILE_MANAGER_TEST": self.root,
            "HOME": folders["home"], "XDG_CONFIG_HOME": folders["config"],
            "XDG_DATA_HOME": folders["data"], "XDG_CACHE_HOME": folders["cache"],
            "XDG_RUNTIME_DIR": folders["runtime"],
            "XDG_DATA_DIRS": f"{PREFIX}/share:/usr/local/share:/usr/share",
            "PATH": f"{programs}:{PREFIX}/bin:/usr/local/bin:/usr/bin:/bin",
            "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
        })
        self.viewer = self.leave_one_photo_viewer(folders["config"])
        # -noreset: a server resets whenever its last client leaves, and refuses a client that
        # connects meanwhile. The accessibility library opens and closes the display while the
        # file manager starts, which made the file manager fail now and then.
        x_server = self.start(["Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset",
                               "-screen", "0", "1280x800x24"], stdout=subprocess.PIPE)
        display_number = x_server.stdout.readline().strip()
        if not display_number:
            raise AssertionError("Xvfb ended without reporting its display number")
        self.environment["DISPLAY"] = ":" + display_number
        # The session bus of a desktop: it starts the services that the file managers ask for
        # (the accessibility bus, dconf, gvfs) on demand.
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE)
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        # The test's own calls to the accessibility bus go through the same session.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.environment["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = self.environment["DISPLAY"]

    def write_notify_recorder(self, path):
        """shotnote-notify as the file manager finds it on PATH: a script that writes down its
        arguments, each ended by a NUL byte, in a file of its own per run, named by the time
        the run began, and then runs the installed program with them."""
        runs, program = (shlex.quote(folder) for folder in (self.notify_runs_folder,
                                                            f"{PREFIX}/bin/shotnote-notify"))
        with open(path, "w") as script:
            script.write("#!/bin/sh\n"
                         f"run={runs}/$(date +%s%N).$$\n"
                         "printf '%s\\0' \"$@\" >\"$run.part\" && mv \"$run.part\" \"$run\"\n"
                         f'exec {program} "$@"\n')
        os.chmod(path, 0o755)

    def notify_runs(self):
        """The arguments of each run of shotnote-notify so far, in the order the runs began."""
        runs = []
        for name in sorted((name for name in os.listdir(self.notify_runs_folder)
                            if not name.endswith(".part")),
                           key=lambda name: int(name.split(".")[0])):
            with open(os.path.join(self.notify_runs_folder, name), "rb") as run:
                runs.append([os.fsdecode(argument) for argument in run.read().split(b"\0")[:-1]])
        return runs

    def forget_notify_runs(self):
        for name in os.listdir(self.notify_runs_folder):
            os.remove(os.path.join(self.notify_runs_folder, name))

    def leave_one_photo_viewer(self, config_home):
        """Leaves the photo viewer alone to open JPEG photos, and no program to open PNG
        photos, whatever this machine has installed: the user's mimeapps.list removes every
        other program's association with JPEG, and every program's with PNG, as the MIME
        Applications Associations rules let a user say that a program does not open a type
        (GLib and KDE read them). shotnote's own files are left as they are. Returns the
        viewer's program, as a path."""
        data_folders = self.environment["XDG_DATA_DIRS"].split(":")
        entries = desktop_entries(data_folders)
        if VIEWER not in entries:
            raise AssertionError(f"the photo viewer {VIEWER} is missing (package ristretto)")
        removed = {"image/jpeg": [], "image/png": []}
        for desktop_id, path in entries.items():
            if path.startswith(PREFIX + "/"):
                continue
            types = entry_values(path).get("MimeType", "").split(";")
            for photo_type, programs in removed.items():
                kept = photo_type == "image/jpeg" and desktop_id == VIEWER
                if photo_type in types and not kept:
                    programs.append(desktop_id)
        with open(os.path.join(config_home, "mimeapps.list"), "w") as associations:
            associations.write("[Removed Associations]\n" + "".join(
                f"{photo_type}={';'.join(programs)};\n"
                for photo_type, programs in removed.items() if programs))
        program = shlex.split(entry_values(entries[VIEWER])["Exec"])[0]
        return os.path.realpath(shutil.which(program, path=self.environment["PATH"]))

    def start(self, argv, environment=None, **options):
        # From the home, as a desktop starts programs: where they start matters to a file
        # manager's extension that looks for a program relative to it.
        process = subprocess.Popen(argv, env={**self.environment, **(environment or {})},
                                   cwd=self.environment["HOME"],
                                   stdin=subprocess.DEVNULL, start_new_session=True, text=True,
                                   stderr=options.pop("stderr", subprocess.DEVNULL), **options)
        self.processes.append(process)
        return process

    def run(self, argv):
        return subprocess.run(argv, env=self.environment, check=True, capture_output=True,
                              text=True).stdout

    def seed_clipboard(self, text):
        # xclip stays behind to serve the text, with output of its own.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text, text=True,
                       env=self.environment, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        wait_for("the seeded clipboard", lambda: self.clipboard() == text)

    def clipboard(self):
        try:
            read = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                                  env=self.environment, capture_output=True, text=True,
                                  timeout=10)
        except subprocess.TimeoutExpired:
            # xclip waits without end for the owner's answer: what the session's processes are
            # doing then tells which of them kept it.
            raise AssertionError("the CLIPBOARD's owner gave xclip no answer in 10 s; the "
                                 "session's processes:\n" + self.process_states()) from None
        return read.stdout if read.returncode == 0 else None

    def process_states(self):
        """One line per process of the session: its id, parent, state, where it waits, and its
        command."""
        lines = []
        for pid in self.marked_processes():
            try:
                with open(f"/proc/{pid}/stat") as stat, open(f"/proc/{pid}/wchan") as wchan, \
                        open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                    fields = stat.read().rsplit(")", 1)[1].split()
                    command = cmdline.read().replace(b"\0", b" ").decode(errors="replace")
                    lines.append(f"{pid} parent {fields[1]} {fields[0]} {wchan.read() or '-'}: "
                                 f"{command[:160]}")
            except OSError:
                pass  # a process that has ended meanwhile
        return "\n".join(lines)

    def shown_windows(self):
        """The windows shown on the X server at its top level, where a menu opens its own:
        {id: (x, y, width, height, process id or 0)}."""
        return {fields[0]: tuple(map(int, fields[1:])) for fields in
                (line.split() for line in self.run([SHOWN_WINDOWS]).splitlines())}

    def show_log(self):
        """What the file manager wrote, for a test that failed."""
        try:
            with open(os.path.join(self.root, "file-manager.log")) as log:
                sys.stderr.write("The file manager's output:\n" + log.read()[-4000:])
        except OSError:
            pass

    def programs_started(self, program):
        """The processes of the session that run `program` (a path): {pid: arguments}."""
        started = {}
        for pid in self.marked_processes():
            try:
                if os.path.realpath(f"/proc/{pid}/exe") == program:
                    with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                        started[pid] = [os.fsdecode(argument)
                                        for argument in cmdline.read().split(b"\0")[:-1]]
            except OSError:
                pass  # a process that has ended meanwhile
        return started

    def marked_processes(self):
        marked = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if self.mark.encode() in environ.read().split(b"\0"):
                        marked.append(int(entry))
            except OSError:
                pass
        return marked

    def end(self):
        # The processes that the bus started on demand, shotnote's clipboard holder and the
        # file manager's helpers all carry the mark. A process that ends may make the bus start
        # another on demand while the others are ended, so the search is repeated until it
        # finds none.
        for _ in range(50):
            marked = self.marked_processes()
            if not marked:
                break
            for pid in marked:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            for process in self.processes:
                if process.pid in marked:
                    process.wait()
            time.sleep(0.1)
        else:
            sys.stderr.write(f"processes left running: {self.marked_processes()}\n")
        shutil.rmtree(self.root, ignore_errors=True)


class AccessibleFileManager:
    """The running file manager as the accessibility bus shows it."""

    def __init__(self, session, manager, locale="C.UTF-8"):
        import pyatspi  # only once the session's bus is the one to use
        self.pyatspi = pyatspi
        self.session = session
        self.manager = manager
        for name, text in manager.settings.items():
            path = os.path.join(session.environment["XDG_CONFIG_HOME"], name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as file:
                file.write(text)
        for command in manager.setup:
            session.run(command)
        # A desktop starts the accessibility bus, and its registry, before its programs. Qt
        # looks for the bus as it starts, then waits for the bus's name to appear: with the bus
        # started on demand while Dolphin started, 0.1 s after it, Dolphin never joined the bus
        # in 2 of 30 runs on two loaded cores.
        pyatspi.Registry.getDesktop(0).childCount
        self.log = open(os.path.join(session.root, "file-manager.log"), "w")
        self.process = session.start(manager.argv + [session.photos],
                                     {**manager.environment, "LANG": locale, "LC_ALL": locale},
                                     stderr=self.log, stdout=self.log)
        try:
            self.application = wait_for("the file manager on the accessibility bus",
                                        self.find_application, 60)
        except AssertionError:
            raise AssertionError(
                f"process {self.process.pid} ({self.process.poll()=}) is not among the "
                f"applications on the accessibility bus: {self.applications()}") from None
        self.view = None
        self.view = wait_for("the folder's files in the file manager", self.find_view, 60)
        self.focused_item = None
        self.menu_opened = False
        self.click_side = 8
        # Listening to every change of state also keeps the states that the accessibility
        # library caches true: Qt sends only the events that someone listens to.
        pyatspi.Registry.registerEventListener(self.on_state_change, "object:state-changed")

    def end(self):
        """Ends the file manager alone, and waits until it has left the accessibility bus, so
        that another can start in the same session: a second one started meanwhile would hand
        its folder to the first one, as GTK's and Qt's single programs do."""
        self.close_menu()
        self.pyatspi.Registry.deregisterEventListener(self.on_state_change, "object:state-changed")
        self.process.kill()
        self.process.wait()
        wait_for("the file manager to leave the accessibility bus",
                 lambda: self.find_application() is None)
        self.log.close()

    def find_application(self):
        for application in self.pyatspi.Registry.getDesktop(0):
            try:
                if application is not None and application.get_process_id() == self.process.pid:
                    return application
            except Exception:
                pass
        return None

    def applications(self):
        found = []
        for application in self.pyatspi.Registry.getDesktop(0):
            try:
                found.append((application.name, application.get_process_id()))
            except Exception:
                pass
        return found

    def descendants(self, condition, start=None, max_depth=40):
        found = []

        def walk(accessible, depth):
            # An accessible may go away while the tree is walked, as a program builds its
            # windows: what is gone is skipped.
            try:
                count = accessible.childCount
                if condition(accessible):
                    found.append(accessible)
                children = list(accessible) if count <= 1000 and depth < max_depth else []
            except Exception:
                return
            for child in children:
                if child is not None:
                    walk(child, depth + 1)

        walk(start or self.application, 0)
        return found

    def files(self):
        """The accessibles of the folder's files, by name, once the view is found. A file's
        accessible may sit inside an item of the view that holds its icon and its name."""
        found = {}
        for accessible in self.descendants(lambda a: a.getRoleName() in self.manager.file_roles,
                                           self.view, max_depth=3):
            found.setdefault(accessible.name, accessible)
        return found

    def find_view(self):
        """The view that holds the folder's files: the nearest of the text file's holders that
        has a view's role."""
        for notes in self.descendants(lambda a: a.name == "notes.txt"
                                      and a.getRoleName() in self.manager.file_roles):
            holder = notes.parent
            while holder is not None and holder.getRoleName() not in self.manager.view_roles:
                holder = holder.parent
            if holder is not None:
                return holder
        return None

    def item_of(self, file):
        """The view's child that holds `file` (or is it)."""
        while file.parent.path != self.view.path:
            file = file.parent
        return file

    def select_and_right_click(self, names):
        """Selects the files `names`, through the view's Selection interface where the view
        takes a selection there, else as a user does with the mouse: Ctrl and a click on each
        file whose selection is to change. Then opens their context menu: a right-click on the
        last of them where the files have places (Component), else Shift+F10 in the view, as
        for Nemo's icons."""
        files = self.files()
        if not self.select_through_the_view(files, names):
            self.select_with_the_mouse(files, names)
        if "Component" in files[names[-1]].get_interfaces():
            self.click(files[names[-1]], button="3")
        else:
            self.view.queryComponent().grabFocus()
            self.session.run(["xdotool", "key", "shift+F10"])

    def select_through_the_view(self, files, names):
        # A view may have the interface and still refuse it, as GTK 3's tree view of several
        # columns does.
        if "Selection" not in self.view.get_interfaces():
            return False
        selection = self.view.querySelection()
        selection.clearSelection()
        for name in names:
            if not selection.selectChild(self.item_of(files[name]).getIndexInParent()):
                return False
        wait_for(f"{names} selected", lambda: selection.nSelectedChildren == len(names))
        return True

    def select_with_the_mouse(self, files, names):
        # The folder's files alone: the other cells of a selected file's row are selected too.
        folder = set(os.listdir(self.session.photos))
        selected = lambda: {name for name, accessible in self.files().items() if name in folder
                            and accessible.getState().contains(self.pyatspi.STATE_SELECTED)}
        for name in sorted(selected() ^ set(names)):
            self.click(files[name], "ctrl")
        try:
            wait_for(f"{names} selected", lambda: selected() == set(names))
        except AssertionError as error:
            raise AssertionError(f"{error}; selected: {sorted(selected())}") from None

    def click(self, file, modifier=None, button="1", repeat=1):
        # On the name, at the foot of the file's cell: without an icon theme, the icon above it
        # is not drawn and takes no clicks. Each click aims 8 px left or right of the middle, in
        # turn, as a hand never comes back to the same pixel: GTK counts a press within the
        # double-click time and distance (5 px) of the one before as a second press, and
        # Nautilus 48 opens a context menu on a first press only. The presses of one
        # double-click fall on one place, 80 ms apart.
        self.click_side = -self.click_side
        x, y, width, height = self.place_on_screen(file)
        keys = (["keydown", modifier], ["keyup", modifier]) if modifier else ([], [])
        self.session.run(["xdotool", "mousemove", str(x + width // 2 + self.click_side),
                          str(y + height - 12)]
                         + keys[0] + ["click", "--repeat", str(repeat), "--delay", "80", button]
                         + keys[1])

    def place_on_screen(self, accessible):
        """Where `accessible` lies on the screen: x, y, width, height."""
        if self.manager.places_on_screen:
            return accessible.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        x, y, width, height = accessible.queryComponent().getExtents(self.pyatspi.WINDOW_COORDS)
        left, top = self.window_origin()
        return x + left, y + top, width, height

    def point_beside(self, menu_place):
        """A corner of the view where no file is, outside `menu_place` (x, y, width, height),
        where a menu is or was shown."""
        def inside(point, place):
            x, y, width, height = place
            return x <= point[0] < x + width and y <= point[1] < y + height

        x, y, width, height = self.place_on_screen(self.view)
        taken = [menu_place] + [self.place_on_screen(file) for file in self.files().values()]
        corners = [(x + 8, y + 8), (x + 8, y + height - 9), (x + width - 9, y + 8),
                   (x + width - 9, y + height - 9)]
        point = next((corner for corner in corners
                      if not any(inside(corner, place) for place in taken)), None)
        if point is None:
            raise AssertionError(f"every corner of the view {x, y, width, height} is under a "
                                 f"file or the menu {menu_place}")
        return [str(point[0]), str(point[1])]

    def double_click(self, name):
        """Opens the file `name` as its user does: a double-click, or, where the view gives its
        files no places (Nemo's icons), Return on the file selected alone, which opens it in
        the same way."""
        files = self.files()
        if "Component" in files[name].get_interfaces():
            self.click(files[name], repeat=2)
        else:
            if not self.select_through_the_view(files, [name]):
                self.select_with_the_mouse(files, [name])
            self.view.queryComponent().grabFocus()
            self.session.run(["xdotool", "key", "Return"])

    def dialogs(self):
        """The file manager's dialogs that are shown, such as one that asks which program
        should open a file: windows of their own, or, as libadwaita 1.7 shows them, inside the
        window (Nautilus 48: the window, a panel, the dialog). The walk goes no deeper, as each
        accessible it reads is a call on the bus."""
        return self.descendants(lambda accessible: accessible.getRoleName() in ("dialog", "alert")
                                and accessible.getState().contains(self.pyatspi.STATE_VISIBLE),
                                max_depth=3)

    def close_dialogs(self, windows_before):
        """Closes the dialogs that the file manager opened since `windows_before` were shown,
        as its user does: Escape, in the dialog's window, or in the file manager's own where the
        dialog is inside it."""
        windows = {window: geometry for window, geometry in self.session.shown_windows().items()
                   if geometry[4] == self.process.pid}
        new = [window for window in windows if window not in windows_before]
        largest = max(windows, key=lambda window: windows[window][2] * windows[window][3])
        for window in new or [largest]:
            self.session.run(["xdotool", "windowfocus", "--sync", window, "key", "Escape"])
        wait_for("the dialogs to close", lambda: not self.dialogs())

    def window_origin(self):
        """Where the file manager's window lies on the screen: the largest window it shows."""
        geometries = [geometry for geometry in self.session.shown_windows().values()
                      if geometry[4] == self.process.pid]
        x, y, _, _, _ = max(geometries, key=lambda geometry: geometry[2] * geometry[3])
        return x, y

    def on_state_change(self, event):
        # The item that the keyboard is on: Qt and GTK 4 say it has the focus, GTK 3 that it
        # is selected (and, for an item that opens a submenu, gives the focus to the menu that
        # holds it).
        try:
            if event.type in ("object:state-changed:focused", "object:state-changed:selected") \
                    and event.detail1 == 1 \
                    and event.source.getRoleName() in ("menu item", "menu") \
                    and self.menu_holding(event.source) is not None:
                self.focused_item = event.source
        except Exception:
            pass  # an accessible that is already gone

    @staticmethod
    def menu_holding(item):
        """The nearest menu that holds `item`: its parent in GTK 3 and Qt, while GTK 4 puts
        a popover's boxes, stack and scrolled pane (ten of them in Nautilus 43) between a
        popover menu and its items."""
        holder = item.parent
        for _ in range(20):
            if holder is None or holder.getRoleName() in ("menu", "popup menu"):
                return holder
            holder = holder.parent
        return None

    def open_context_menu(self, names, last_item=None):
        """The items of the context menu for the files `names`. A popup menu need not be in
        the tree of the program's windows (Qt keeps it out), so it is found as a screen reader
        finds it: by the item that takes the focus when the user moves down into the menu.
        It is complete once it holds Properties, the last item of every such menu in English
        (Thunar's "Properties..."), or the item named `last_item`."""
        self.focused_item = None
        self.menu_opened, self.menu_window = True, None
        windows = self.session.shown_windows().keys()
        self.select_and_right_click(names)
        # Down goes to the menu only once it is open; before, it would move the selection.
        # Toolkits also map windows of their own out of sight (GTK's 10 by 10 at -100, -100).
        wait_for("the context menu's window", lambda: [
            window for window, (x, y, width, height, _) in self.session.shown_windows().items()
            if window not in windows and x + width > 0 and y + height > 0])

        shown = []

        def complete_menu():
            if self.focused_item is None:
                self.session.run(["xdotool", "key", "Down"])
                return None
            self.menu = self.menu_holding(self.focused_item)
            items = self.items_of(self.menu)
            shown[:] = [self.name_of(item) for item in items]
            complete = (last_item in shown if last_item is not None
                        else any(name.rstrip(".") == "Properties" for name in shown))
            return items if complete else None

        try:
            items = wait_for("the context menu", complete_menu)
        except AssertionError as error:
            raise AssertionError(f"{error}; the menu shows {shown}") from None

        def window_around_the_menu():
            # The smallest of the new windows that the menu fits in. GTK 4 gives places
            # relative to the program's window, not the screen, so sizes alone are compared.
            _, _, width, height = self.menu.queryComponent().getExtents(
                self.pyatspi.DESKTOP_COORDS)
            sizes = {window: geometry[2:4]
                     for window, geometry in self.session.shown_windows().items()
                     if window not in windows}
            fitting = [window for window, (window_width, window_height) in sizes.items()
                       if window_width >= width and window_height >= height]
            return min(fitting, key=lambda window: sizes[window][0] * sizes[window][1],
                       default=None)

        # The menu is closed once this window is: a GTK 4 popover's accessible stays visible
        # when it is closed, and a tooltip may be shown and hidden meanwhile.
        self.menu_window = wait_for("the window around the context menu", window_around_the_menu)
        return items

    def items_of(self, menu):
        """The items that `menu` and its submenus show (an item that opens a submenu has the
        role "menu"; GTK 4 holds items in boxes). GTK keeps the items that do not apply in the
        menu, hidden; Qt leaves them out."""
        items = []
        for child in menu:
            if child is None or (self.manager.keeps_hidden_items
                                 and not child.getState().contains(self.pyatspi.STATE_VISIBLE)):
                continue
            if child.getRoleName() == "menu item":
                items.append(child)
            elif child.getRoleName() != "separator":
                items.extend(self.items_of(child))
        return items

    def name_of(self, item):
        """The text of a menu item. GTK 4.18 names an item by the label it is labelled by,
        whose text alone holds the words."""
        if item.name:
            return item.name
        for relation in item.getRelationSet():
            if relation.getRelationType() == self.pyatspi.RELATION_LABELLED_BY:
                label = relation.getTarget(0)
                if label.name:
                    return label.name
                if "Text" in label.get_interfaces():
                    return label.queryText().getText(0, -1)
        return ""

    def choose(self, item):
        """Chooses `item` of the open menu from the keyboard, as its user would: Down until the
        item, or the submenu that holds it, has the focus, Right into a submenu, and Return
        (or the item's action, where Return is not reliable)."""
        path = [item]
        holder = self.menu_holding(item)
        while holder is not None and holder.path != self.menu.path:
            path.insert(0, holder)
            holder = self.menu_holding(holder)
        for step in path:
            for _ in range(100):
                if self.focused_item.path == step.path:
                    break
                self.press_and_wait_for_focus("Down")
            else:
                raise AssertionError(f"{step.name} never took the focus")
            if step is not item:
                self.press_and_wait_for_focus("Right")
        if self.manager.closed_menus_keep_the_pointer:
            # Moved away first, the pointer is never where the menu was once it has closed.
            self.session.run(["xdotool", "mousemove"] + self.point_beside(
                self.session.shown_windows()[self.menu_window][:4]))
        if self.manager.activates_on_return:
            self.session.run(["xdotool", "key", "Return"])
        else:
            item.queryAction().doAction(0)
        wait_for("the context menu to close", self.menu_closed)
        self.menu_opened = False

    def press_and_wait_for_focus(self, key):
        previous = self.focused_item
        self.session.run(["xdotool", "key", key])
        wait_for(f"the focus to move ({key})", lambda: self.focused_item is not previous)

    def on_the_menu_itself(self, item):
        """Whether `item` is on the context menu itself, not in a submenu of it."""
        return self.menu_holding(item).path == self.menu.path

    def menu_closed(self):
        return self.menu_window not in self.session.shown_windows()

    def close_menu(self):
        """Closes the context menu that was opened last, if it is still open (a test that
        failed may have left it so), as its user would: Escape, or a click beside it."""
        if not self.menu_opened:
            return
        self.menu_opened = False
        menu_place = self.session.shown_windows().get(self.menu_window)
        if self.manager.closed_menus_keep_the_pointer and menu_place is not None:
            # A click beside an open popover closes it and goes no further; that it closed
            # shows that the window has had the pointer's motion there, and so the focus.
            self.session.run(["xdotool", "mousemove"] + self.point_beside(menu_place[:4])
                             + ["click", "1"])
        else:
            self.session.run(["xdotool", "key", "Escape"])
        if self.menu_window is not None:
            wait_for("the context menu to close", self.menu_closed)


# One session for every test of the file manager: the X server and the bus start once.
SESSION = None


def setUpModule():
    global SESSION
    SESSION = Session()


def tearDownModule():
    SESSION.end()


def start_file_manager(locale="C.UTF-8"):
    try:
        return AccessibleFileManager(SESSION, FILE_MANAGERS[FILE_MANAGER], locale)
    except BaseException:
        SESSION.show_log()
        raise


class ContextMenu(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = SESSION
        cls.manager = start_file_manager()

    @classmethod
    def tearDownClass(cls):
        cls.manager.end()

    def test_offered_for_photos_only(self):
        # Offered: once, on the menu itself. Never the menu's first item, where a file
        # manager puts the program that opens the file (Dolphin: "Open with ...").
        cases = [
            (["canon.jpg"], True),
            (["canon.jpg", "nikon.jpg"], True),
            (["notes.txt"], False),
            (["canon.jpg", "notes.txt"], False),
        ]
        for names, offered in cases:
            with self.subTest(names=names):
                try:
                    items = self.manager.open_context_menu(names)
                    shown = [self.manager.name_of(item) for item in items]
                    ours = [item for item in items if self.manager.name_of(item) == ITEM]
                    on_the_menu = [self.manager.on_the_menu_itself(item) for item in ours]
                finally:
                    self.manager.close_menu()
                self.assertEqual(on_the_menu, [True] if offered else [],
                                 f"the menu shows {shown}")
                self.assertNotIn(ITEM, shown[0], f"the menu shows {shown}")

    def choose_our_item(self, names):
        self.addCleanup(self.manager.close_menu)
        items = self.manager.open_context_menu(names)
        item = next((item for item in items if self.manager.name_of(item) == ITEM), None)
        self.assertIsNotNone(item, f"the menu shows {list(map(self.manager.name_of, items))}")
        self.manager.choose(item)

    def test_copies_the_lines_of_two_photos(self):
        self.session.seed_clipboard("seeded")
        self.choose_our_item(["canon.jpg", "nikon.jpg"])
        expected = CANON_LINE + "\n" + NIKON_LINE
        wait_for("the lines on the clipboard", lambda: self.session.clipboard() == expected)

    def test_hands_over_each_name_whole(self):
        # Chosen on all of them at once: every path reaches shotnote-notify as one argument,
        # byte for byte, nothing else runs, and each photo's line is on the clipboard, in the
        # order of the arguments.
        self.session.forget_notify_runs()
        self.session.seed_clipboard("seeded")
        self.choose_our_item(HOSTILE_NAMES)
        runs = wait_for("shotnote-notify to run", self.session.notify_runs)
        paths = {os.path.join(self.session.photos, name): line
                 for name, line in HOSTILE_LINES.items()}
        self.assertEqual(len(runs), 1, runs)
        self.assertEqual(sorted(runs[0]), sorted(paths))
        expected = "\n".join(paths[path] for path in runs[0])
        try:
            wait_for("the lines on the clipboard", lambda: self.session.clipboard() == expected)
        except AssertionError as error:
            raise AssertionError(f"{error}; it holds {self.session.clipboard()!r}") from None
        injected = [folder for folder, _, files in os.walk(self.session.root)
                    if "injected" in files]
        self.assertEqual(injected, [], "a shell ran the command in a file's name")

    def test_double_click_opens_the_photo_in_the_viewer(self):
        opened = self.open_by_double_click("canon.jpg")
        path = os.path.join(self.session.photos, "canon.jpg")
        viewers = opened["viewers"]
        self.assertEqual(opened["clipboard"], "seeded")
        self.assertEqual(opened["notify runs"], [])
        self.assertEqual(len(viewers), 1, f"{self.session.viewer}: {viewers}")
        arguments = list(viewers.values())[0]
        self.assertTrue(path in arguments or GLib.filename_to_uri(path) in arguments,
                        f"the viewer runs with {arguments}")

    def test_double_click_without_a_viewer_opens_nothing(self):
        # The file manager says that no program opens the photo, or asks for one.
        opened = self.open_by_double_click("canon.png")
        self.assertEqual(opened["clipboard"], "seeded")
        self.assertEqual(opened["notify runs"], [])
        self.assertEqual(opened["viewers"], {})
        self.assertNotEqual(opened["dialogs"], [])

    def open_by_double_click(self, name):
        """Double-clicks the photo `name` and waits until the viewer runs, the file manager
        shows a dialog, shotnote-notify runs or the clipboard changes. What then is: viewers,
        dialogs, notify runs and clipboard. The viewer is ended and the dialogs closed."""
        self.session.forget_notify_runs()
        self.session.seed_clipboard("seeded")
        windows = self.session.shown_windows()
        self.manager.double_click(name)

        def opened():
            state = {"viewers": self.session.programs_started(self.session.viewer),
                     "dialogs": [dialog.name for dialog in self.manager.dialogs()],
                     "notify runs": self.session.notify_runs(),
                     "clipboard": self.session.clipboard()}
            return state if (state["viewers"] or state["dialogs"] or state["notify runs"]
                             or state["clipboard"] != "seeded") else None

        state = wait_for(f"what a double-click on {name} opens", opened)
        for pid in state["viewers"]:
            os.kill(pid, signal.SIGTERM)
        wait_for("the viewer to end",
                 lambda: not self.session.programs_started(self.session.viewer))
        self.manager.close_dialogs(windows)
        return state


class InTheUsersLanguage(unittest.TestCase):
    """The file manager started anew in each language, in the session of the English tests."""

    def test_the_item_speaks_it_and_copies_the_lines_of_two_photos(self):
        for locale in LOCALES:
            with self.subTest(locale):
                catalogue = gettext.translation("shotnote", os.path.join(PREFIX, "share", "locale"),
                                                [locale.split(".")[0]])
                label = catalogue.gettext(ITEM)
                self.assertNotEqual(label, ITEM)
                manager = start_file_manager(locale)
                try:
                    SESSION.seed_clipboard("seeded")
                    items = manager.open_context_menu(["canon.jpg", "nikon.jpg"], last_item=label)
                    names = [manager.name_of(item) for item in items]
                    self.assertNotIn(ITEM, names)
                    manager.choose(next(item for item in items if manager.name_of(item) == label))
                    expected = CANON_LINE + "\n" + NIKON_LINE
                    wait_for("the lines on the clipboard", lambda: SESSION.clipboard() == expected)
                except BaseException:
                    SESSION.show_log()
                    raise
                finally:
                    manager.end()


if __name__ == "__main__":
    unittest.main()
