#pragma once

// The texts that a user of the right-click entry reads, in the user's language: the messages
// of the domain "shotnote", translated in po/ and installed as compiled catalogues beside the
// programs. The usage texts, the error lines and the copied line are never translated: they
// are the same in every locale, as scripts compare them. Each platform implements this in a
// source file of its own and chooses the language as the platform does:
// - linux/translation_linux.cpp: the C library's gettext, by LANGUAGE and the locale of the
//   environment's messages (LC_ALL, LC_MESSAGES, LANG), a region falling back to its language;
// - catalogue/catalogue_translation.cpp, where the C library has no gettext: shotnote's own
//   reader of the catalogues, for the languages that the platform's file of
//   catalogue/user_languages.h names (windows/user_languages_win.cpp: the user's interface
//   languages; macos/user_languages_macos.cpp: the preferred languages of System Settings).
// Where the user's language is English or has no catalogue, each message is its own text.
namespace platform {

// The translation of `message`.
const char* translate(const char* message);

// The translation of a message that names a count, in the form for `count`: `singular` or
// `plural` by the rule of English where there is none.
const char* translatePlural(const char* singular, const char* plural, unsigned long count);

} // namespace platform
