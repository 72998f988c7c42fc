#include "translation_platform.h"

#include <libintl.h>
#include <locale.h>
#include <unistd.h>

#include <string>

// The C library's gettext, which reads the language as every program of the desktop does:
// LANGUAGE (a list of languages, honoured unless the locale is C), else the locale's messages
// category; a region falls back to its language (de_CH to de), and a language without a
// catalogue to the messages as written.
//
// The process never takes the user's locale (it never calls setlocale): the library's messages
// and those of the C library for an errno, which the error lines carry, are then translated
// too (Exiv2 has catalogues of its own), and numbers could be written with a decimal comma. A
// locale object of the user's messages category alone is made instead, and the thread that
// looks up one of shotnote's messages uses it for that lookup only.

namespace {

constexpr const char* domain = "shotnote";

// The catalogues' folder, relative to the program's own (cmake/translations.cmake), so that a
// tree installed under any prefix finds its own.
std::string catalogueFolder() {
    std::string program(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= program.size()) {
        return {};
    }
    program.resize(static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1) + SHOTNOTE_CATALOGUES_FROM_PROGRAM;
}

// The locale of the environment's messages category; none where the environment names a
// locale that the system lacks, as setlocale would then leave the C locale, or where the
// program's folder is not known.
locale_t openUserMessages() {
    const std::string folder = catalogueFolder();
    if (folder.empty()) {
        return static_cast<locale_t>(0);
    }
    const locale_t messages = ::newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(0));
    if (messages != static_cast<locale_t>(0)) {
        ::bindtextdomain(domain, folder.c_str());
        // The texts go to D-Bus, which carries UTF-8, whatever the locale's character set.
        ::bind_textdomain_codeset(domain, "UTF-8");
    }
    return messages;
}

locale_t userMessages() {
    static const locale_t messages = openUserMessages();
    return messages;
}

// The user's messages locale on this thread for as long as it lives.
class InUserMessages {
public:
    explicit InUserMessages(locale_t messages) : previous_(::uselocale(messages)) {}
    ~InUserMessages() { ::uselocale(previous_); }
    InUserMessages(const InUserMessages&) = delete;
    InUserMessages& operator=(const InUserMessages&) = delete;

private:
    locale_t previous_;
};

} // namespace

namespace platform {

const char* translate(const char* message) {
    const locale_t messages = userMessages();
    if (messages == static_cast<locale_t>(0)) {
        return message;
    }
    const InUserMessages inUserMessages(messages);
    return ::dgettext(domain, message);
}

const char* translatePlural(const char* singular, const char* plural, unsigned long count) {
    const locale_t messages = userMessages();
    if (messages == static_cast<locale_t>(0)) {
        return count == 1 ? singular : plural;
    }
    const InUserMessages inUserMessages(messages);
    return ::dngettext(domain, singular, plural, count);
}

} // namespace platform
