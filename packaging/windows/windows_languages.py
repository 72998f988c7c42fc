#!/usr/bin/env python3
"""Writes what the Windows programs and the setup program need of each language of po/LINGUAS,
from shotnote's compiled catalogues (cmake/translations.cmake), at build time:

- the resource script of shotnote-notify's string table: the names that Explorer shows for the
  verb, the Send to entry and the Start-menu entry, one block per language. The installer
  registers them as indirect strings ("@...\\shotnote-notify.exe,-101"), which Explorer reads
  in the user's interface language whenever it shows them, as it does Windows's own entries;
- the setup program's languages (NSIS ships the translations of its pages) and the example of
  the settings file that it copies in its language.

Usage: windows_languages.py CATALOGUE_FOLDER RESOURCE_SCRIPT NSIS_INCLUDE LANGUAGE..."""
import gettext
import sys

# Each language of po/LINGUAS as Windows and NSIS name it: the language and sublanguage of a
# resource block, and the language file of NSIS. A catalogue for the language alone is the
# block of its neutral sublanguage, which Windows takes for every region of the language.
WINDOWS_LANGUAGES = {
    "de": ("LANG_GERMAN", "SUBLANG_NEUTRAL", "German"),
    "es": ("LANG_SPANISH", "SUBLANG_NEUTRAL", "Spanish"),
    "fr": ("LANG_FRENCH", "SUBLANG_NEUTRAL", "French"),
    "it": ("LANG_ITALIAN", "SUBLANG_NEUTRAL", "Italian"),
    "ja": ("LANG_JAPANESE", "SUBLANG_NEUTRAL", "Japanese"),
    "nl": ("LANG_DUTCH", "SUBLANG_NEUTRAL", "Dutch"),
    "pl": ("LANG_POLISH", "SUBLANG_NEUTRAL", "Polish"),
    "pt_BR": ("LANG_PORTUGUESE", "SUBLANG_PORTUGUESE_BRAZILIAN", "PortugueseBR"),
    "zh_CN": ("LANG_CHINESE", "SUBLANG_CHINESE_SIMPLIFIED", "SimpChinese"),
}
ENGLISH = ("LANG_ENGLISH", "SUBLANG_ENGLISH_US", "English")

# The strings of shotnote-notify.exe that the installer names by number (NSIS.template.in).
SHELL_NAMES = (
    (101, lambda _: _("Copy shooting data")),
    # TRANSLATORS: the Start-menu entry that opens the settings file in Notepad.
    (102, lambda _: _("shotnote settings")),
)


def resource_string(text):
    # A resource script's string: quotes doubled; the file is UTF-8 (code page 65001).
    return '"' + text.replace('"', '""') + '"'


def string_table(language, translate):
    primary, sublanguage, _ = WINDOWS_LANGUAGES.get(language, ENGLISH)
    lines = [f"LANGUAGE {primary}, {sublanguage}", "STRINGTABLE", "BEGIN"]
    lines += [f"    {number}, {resource_string(name(translate))}" for number, name in SHELL_NAMES]
    return lines + ["END", ""]


def main(arguments):
    if len(arguments) < 3:
        sys.exit(__doc__)
    folder, resource_script, nsis_include, *languages = arguments
    unknown = [language for language in languages if language not in WINDOWS_LANGUAGES]
    if unknown:
        sys.exit(f"windows_languages.py: no Windows language is known for {', '.join(unknown)}: "
                 "add it to WINDOWS_LANGUAGES")

    script = ["// shotnote-notify's names in Explorer, in every language (windows_languages.py).",
              "#pragma code_page(65001)", "#include <windows.h>", ""]
    script += string_table("en", gettext.NullTranslations().gettext)
    for language in languages:
        translation = gettext.translation("shotnote", folder, [language])
        script += string_table(language, translation.gettext)
    with open(resource_script, "w", encoding="utf-8", newline="\n") as file:
        file.write("\n".join(script))

    # The setup program takes the language of the user's interface among these, English where
    # it has none of them.
    include = ["; The setup program's languages and its example settings (windows_languages.py).",
               "!macro ShotnoteLanguages"]
    include += [f'  !insertmacro MUI_LANGUAGE "{name}"'
                for _, _, name in [ENGLISH] + [WINDOWS_LANGUAGES[code] for code in languages]]
    include += ["!macroend", "",
                "; $0: the example of the settings file in the setup program's language,",
                "; below the installation folder.",
                "!macro ExampleSettingsOfTheSetupLanguage",
                '  StrCpy $0 "examples\\notify.conf"']
    for language in languages:
        name = WINDOWS_LANGUAGES[language][2]
        include += [f"  StrCmp $LANGUAGE ${{LANG_{name.upper()}}} 0 +2",
                    f'  StrCpy $0 "examples\\{language}\\notify.conf"']
    include += ["!macroend", ""]
    with open(nsis_include, "w", encoding="utf-8", newline="\n") as file:
        file.write("\n".join(include))


if __name__ == "__main__":
    main(sys.argv[1:])
