#include "catalogue_languages.h"
#include "translation_platform.h"
#include "user_languages.h"

namespace {

// The catalogue is found and read at the first message, once: a run that shows no
// notification reads none.
const MessageCatalogue* userCatalogue() {
    static const std::optional<MessageCatalogue> catalogue = openPreferredCatalogue(
        platform::catalogueFolder(), "shotnote", platform::preferredLanguages());
    return catalogue ? &*catalogue : nullptr;
}

} // namespace

namespace platform {

const char* translate(const char* message) {
    const MessageCatalogue* catalogue = userCatalogue();
    const char* translation = catalogue ? catalogue->find(message) : nullptr;
    return translation ? translation : message;
}

const char* translatePlural(const char* singular, const char* plural, unsigned long count) {
    const MessageCatalogue* catalogue = userCatalogue();
    const char* translation = catalogue ? catalogue->findPlural(singular, count) : nullptr;
    if (translation) {
        return translation;
    }
    return count == 1 ? singular : plural;
}

} // namespace platform
