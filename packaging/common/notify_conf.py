#!/usr/bin/env python3
"""Writes the example of shotnote-notify's settings file, notify.conf, in one language: its
comments translated through shotnote's compiled catalogues (po/), its settings as they are. The
build writes it for English and for each language of po/LINGUAS (cmake/translations.cmake), and
the packages carry them as examples; the Windows setup program copies the one of its language.

Each comment is one message, its lines broken where the translation breaks them.

Usage: notify_conf.py CATALOGUE_FOLDER LANGUAGE OUTPUT
  CATALOGUE_FOLDER  holds <language>/LC_MESSAGES/shotnote.mo
  LANGUAGE          a language of po/LINGUAS, or "en" for the comments as written here"""
import gettext
import sys

# The options, each with what it does; the first column as wide as its longest.
OPTION_WIDTH = len("-pat LETTERS")


def example(_):
    def comment(text):
        return [("# " + line).rstrip() for line in text.split("\n")]

    def option(name, text):
        first, *rest = text.split("\n")
        lines = [f"#   {name:<{OPTION_WIDTH}}  {first}"]
        lines += [f"#   {'':<{OPTION_WIDTH}}  {line}" for line in rest]
        return lines

    lines = comment(_("Settings of shotnote-notify, the program of the right-click entry \"Copy "
                      "shooting data\"."))
    lines += ["#"]
    # TRANSLATORS: "shotnote settings" is the name of the Start-menu entry, translated as its
    # own message; keep each line within 95 characters (a CJK letter counts as two).
    lines += comment(_("Copy this file to ~/.config/shotnote/notify.conf (on Windows, "
                       "%APPDATA%\\shotnote\\notify.conf;\n"
                       "the Start-menu entry \"shotnote settings\" opens it in Notepad; on a "
                       "Mac,\n"
                       "~/Library/Application Support/shotnote/notify.conf) and remove the # "
                       "before the lines you\n"
                       "want. It holds shotnote's options as a command line gives them, each "
                       "followed by\n"
                       "its value on the same line:"))
    lines += ["#"]
    # TRANSLATORS: the pattern letters M, I, E, L and F stay as they are.
    lines += option("-pat LETTERS", _("the items: M camera model, I ISO, E exposure time, L "
                                      "focal length,\nF f-number (default MIELF)"))
    lines += option("-sep TEXT", _("between two items, with a blank on each side (default |)"))
    lines += option("-pre TEXT", _("before the first item (default empty)"))
    lines += option("-post TEXT", _("after the last item (default empty)"))
    lines += ["#"]
    lines += comment(_("Quotes keep blanks in a value, and \"\" is an empty value. A word that "
                       "begins with # starts a\n"
                       "comment, so a # of your own goes in quotes: -sep \"#\". Options on the "
                       "command line win over\n"
                       "this file. The file is UTF-8 text. See the manual page "
                       "shotnote-notify(1)."))
    lines += [""]
    lines += comment(_("The exposure alone, as 1/250 s / F8:"))
    lines += ["#-pat EF -sep /", ""]
    lines += comment(_("Every item, with a middle dot between them and a frame around the line:"))
    lines += ['#-sep "·" -pre "[" -post "]"']
    return "\n".join(lines) + "\n"


def main(arguments):
    if len(arguments) != 3:
        sys.exit(__doc__)
    folder, language, output = arguments
    if language == "en":
        translation = gettext.NullTranslations()
    else:
        # A language without its catalogue is an error of the build, never English in disguise.
        translation = gettext.translation("shotnote", folder, [language])
    with open(output, "w", encoding="utf-8", newline="\n") as file:
        file.write(example(translation.gettext))


if __name__ == "__main__":
    main(sys.argv[1:])
