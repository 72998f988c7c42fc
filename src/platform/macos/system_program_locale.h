#pragma once

// macOS's own command-line programs read their input in the encoding that the locale names,
// and in the C locale's when the environment names none, as for a program started from Finder,
// launchd or cron: "©" would reach them as two other letters. The programs that shotnote starts
// there get this setting whatever the caller's own. LC_ALL outranks LC_CTYPE and LANG, and every
// Mac has the locale en_US.UTF-8.
inline const char* const systemProgramLocale = "LC_ALL=en_US.UTF-8";
