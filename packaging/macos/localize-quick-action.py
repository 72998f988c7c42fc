#!/usr/bin/env python3
"""Gives the Quick Action's name in Finder's menus in each language of the catalogues, as macOS
localizes a Service's item: Contents/Resources/<language>.lproj/ServicesMenu.strings in the
bundle, whose key is the item's English name (NSMenuItem's default in Info.plist) and whose
value is its translation, taken from the compiled catalogue. The bundle's Info.plist gets the
list of its localizations, English first (CFBundleLocalizations), so that a Mac in English
finds English among them and shows the default name, not one of the translations.

Usage: localize-quick-action.py BUNDLE LOCALE LINGUAS
  BUNDLE   the staged Copy shooting data.workflow, whose Info.plist it rewrites
  LOCALE   the folder of the catalogues, <language>/LC_MESSAGES/shotnote.mo
  LINGUAS  po/LINGUAS, the languages, one a line"""
import gettext
import os
import plistlib
import sys

DOMAIN = "shotnote"
DEVELOPMENT_LANGUAGE = "en"
# Apple names Chinese by its script (zh-Hans, zh-Hant), as Xcode names the folders and as
# macOS gives the preferred languages ("zh-Hans-CN"); gettext by the country.
SCRIPT_OF_CHINESE = {"zh_CN": "zh-Hans", "zh_TW": "zh-Hant"}


def apple_language(language):
    """Apple's language ID for a gettext language: de stays de, pt_BR becomes pt-BR, zh_CN
    zh-Hans."""
    if "@" in language or "." in language:
        raise ValueError(f"no Apple language ID is known for {language!r}")
    return SCRIPT_OF_CHINESE.get(language, language.replace("_", "-"))


def strings_literal(text):
    """A quoted string of the old-style strings syntax: backslash and quote escaped, and each
    control character as \\n, \\t or \\U followed by four hexadecimal digits."""
    escaped = {"\\": "\\\\", '"': '\\"', "\n": "\\n", "\t": "\\t", "\r": "\\r"}
    return '"' + "".join(escaped.get(character) or
                         (f"\\U{ord(character):04x}" if ord(character) < 0x20 else character)
                         for character in text) + '"'


def services_menu_strings(item, translation, source):
    """The text of a ServicesMenu.strings that gives the item's translation."""
    return (f"/* The name of the Quick Action in Finder's menus, from {source}. */\n"
            f"{strings_literal(item)} = {strings_literal(translation)};\n")


def read_languages(linguas):
    with open(linguas, encoding="utf-8") as lines:
        return [line.strip() for line in lines if line.strip() and not line.startswith("#")]


def localize(bundle, locale, languages):
    info_path = os.path.join(bundle, "Contents", "Info.plist")
    with open(info_path, "rb") as file:
        info = plistlib.load(file)
    item = info["NSServices"][0]["NSMenuItem"]["default"]
    localizations = [DEVELOPMENT_LANGUAGE]
    for language in languages:
        catalogue = os.path.join(locale, language, "LC_MESSAGES", f"{DOMAIN}.mo")
        with open(catalogue, "rb") as file:
            translation = gettext.GNUTranslations(file).gettext(item)
        if translation == item:
            raise SystemExit(f"localize-quick-action: {catalogue} does not translate {item!r}")
        apple = apple_language(language)
        folder = os.path.join(bundle, "Contents", "Resources", f"{apple}.lproj")
        os.makedirs(folder, mode=0o755, exist_ok=True)
        path = os.path.join(folder, "ServicesMenu.strings")
        # UTF-16 with its byte-order mark, the encoding in which Xcode puts a strings file into
        # the bundle it builds, and which every macOS reads.
        text = services_menu_strings(item, translation, f"po/{language}.po")
        with open(path, "wb") as file:
            file.write(b"\xff\xfe" + text.encode("utf-16-le"))
        os.chmod(path, 0o644)
        localizations.append(apple)
    info["CFBundleLocalizations"] = localizations
    with open(info_path, "wb") as file:
        plistlib.dump(info, file, sort_keys=False)


def main(arguments):
    if len(arguments) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    bundle, locale, linguas = arguments
    localize(bundle, locale, read_languages(linguas))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
