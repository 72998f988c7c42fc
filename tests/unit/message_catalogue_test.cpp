// shotnote's own reader of compiled catalogues, which the Windows program uses, against the C
// library's gettext on the same files: every message of every catalogue that the build
// compiles from po/, and the plural forms of every count up to 1000.
#include "catalogue_languages.h"
#include "fixtures.h"
#include "message_catalogue.h"

#include <gtest/gtest.h>

#include <libintl.h>
#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// GNU gettext's count of loaded catalogues: raised, it makes the C library look a message up
// anew after LANGUAGE changed (GNU gettext's manual, "Being a gettext grok").
extern "C" int _nl_msg_cat_cntr;

namespace {

const std::filesystem::path catalogues = SHOTNOTE_CATALOGUE_FOLDER;

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The originals of a catalogue as the format lays them out, read here on their own: the count
// at byte 8 and the table of lengths and offsets that byte 12 points to (little-endian, as
// msgfmt writes on this machine).
std::vector<std::string> originalsOf(const std::string& bytes) {
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]))
                     << (8 * i);
        }
        return value;
    };
    std::vector<std::string> originals;
    for (std::uint32_t i = 0; i < word(8); ++i) {
        const std::uint32_t entry = word(12) + i * 8;
        originals.emplace_back(bytes, word(entry + 4), word(entry));
    }
    return originals;
}

// The C library's translations of one language of the build's catalogues, with LANGUAGE naming
// the language before the messages locale of Swedish, which has no catalogue: the C library
// ignores LANGUAGE in the C locale, and newer releases in C.UTF-8 too. The tests' locales come
// from the test test_locales, through LOCPATH.
class SystemGettext {
public:
    explicit SystemGettext(const std::string& language)
        : locale_(::newlocale(LC_MESSAGES_MASK, "sv_SE.UTF-8", static_cast<locale_t>(0))),
          previous_(::uselocale(locale_)) {
        ::setenv("LANGUAGE", language.c_str(), 1);
        ++_nl_msg_cat_cntr;
        ::bindtextdomain("shotnote", catalogues.c_str());
        ::bind_textdomain_codeset("shotnote", "UTF-8");
    }
    ~SystemGettext() {
        ::unsetenv("LANGUAGE");
        ++_nl_msg_cat_cntr;
        ::uselocale(previous_);
        if (locale_ != static_cast<locale_t>(0)) {
            ::freelocale(locale_);
        }
    }
    bool ready() const { return locale_ != static_cast<locale_t>(0); }
    SystemGettext(const SystemGettext&) = delete;
    SystemGettext& operator=(const SystemGettext&) = delete;

    std::string find(const std::string& message) const {
        return ::dgettext("shotnote", message.c_str());
    }
    std::string findPlural(const std::string& singular, const std::string& plural,
                           unsigned long count) const {
        return ::dngettext("shotnote", singular.c_str(), plural.c_str(), count);
    }

private:
    locale_t locale_;
    locale_t previous_;
};

std::vector<std::string> builtLanguages() {
    std::vector<std::string> languages;
    for (const auto& folder : std::filesystem::directory_iterator(catalogues)) {
        languages.push_back(folder.path().filename().string());
    }
    return languages;
}

TEST(MessageCatalogue, FindsEveryTranslationAsTheCLibraryDoes) {
    const std::vector<std::string> languages = builtLanguages();
    ASSERT_FALSE(languages.empty()) << "no catalogue in " << catalogues;
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        const std::string bytes = fileBytes(catalogues / language / "LC_MESSAGES/shotnote.mo");
        const std::optional<MessageCatalogue> catalogue = MessageCatalogue::fromBytes(bytes);
        ASSERT_TRUE(catalogue);
        const SystemGettext system(language);
        ASSERT_TRUE(system.ready()) << "no locale sv_SE.UTF-8: LOCPATH names none of the tests'";
        for (const std::string& original : originalsOf(bytes)) {
            if (original.empty()) {
                continue; // the header
            }
            const std::string::size_type zero = original.find('\0');
            if (zero == std::string::npos) {
                const char* found = catalogue->find(original.c_str());
                ASSERT_NE(found, nullptr) << original;
                EXPECT_EQ(found, system.find(original)) << original;
                continue;
            }
            const std::string singular = original.substr(0, zero);
            const std::string plural = original.substr(zero + 1);
            for (unsigned long count = 0; count <= 1000; ++count) {
                const char* found = catalogue->findPlural(singular.c_str(), count);
                ASSERT_NE(found, nullptr) << singular << ", " << count;
                ASSERT_EQ(found, system.findPlural(singular, plural, count))
                    << singular << ", " << count;
            }
        }
        EXPECT_EQ(catalogue->find("a message that no catalogue has"), nullptr);
    }
}

// A catalogue written by msgfmt here, from a .po file of the test's own.
std::string compiled(const fixtures::TempDir& folder, const std::string& po,
                     const std::string& options = "") {
    fixtures::writeFileBytes(folder.path("test.po"), po);
    const std::string command =
        "msgfmt " + options + " -o " + folder.path("test.mo") + " " + folder.path("test.po");
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "msgfmt failed: " << command;
    }
    return fileBytes(folder.path("test.mo"));
}

const std::string polishPo = "msgid \"\"\n"
                             "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                             "\"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && "
                             "n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n\n"
                             "msgid \"Copied\"\nmsgstr \"Skopiowano\"\n\n"
                             "msgid \"{n} photo\"\nmsgid_plural \"{n} photos\"\n"
                             "msgstr[0] \"{n} zdj\xc4\x99"
                             "cie\"\n"
                             "msgstr[1] \"{n} zdj\xc4\x99"
                             "cia\"\n"
                             "msgstr[2] \"{n} zdj\xc4\x99\xc4\x87\"\n\n"
                             "msgid \"Untranslated\"\nmsgstr \"\"\n";

TEST(MessageCatalogue, ReadsEitherByteOrder) {
    const fixtures::TempDir folder;
    for (const char* order : {"--endianness=little", "--endianness=big"}) {
        const std::optional<MessageCatalogue> catalogue =
            MessageCatalogue::fromBytes(compiled(folder, polishPo, order));
        ASSERT_TRUE(catalogue) << order;
        EXPECT_STREQ(catalogue->find("Copied"), "Skopiowano") << order;
        EXPECT_STREQ(catalogue->findPlural("{n} photo", 22), "{n} zdj\xc4\x99"
                                                             "cia")
            << order;
        EXPECT_STREQ(catalogue->findPlural("{n} photo", 25), "{n} zdj\xc4\x99\xc4\x87") << order;
        // msgfmt leaves a message without a translation out.
        EXPECT_EQ(catalogue->find("Untranslated"), nullptr) << order;
    }
}

TEST(MessageCatalogue, RefusesWhatIsNoCatalogueOrPointsOutsideItself) {
    const fixtures::TempDir folder;
    const std::string good = compiled(folder, polishPo);
    ASSERT_TRUE(MessageCatalogue::fromBytes(good));
    std::vector<std::pair<std::string, std::string>> damaged = {
        {"empty", ""},
        {"the header alone, cut", good.substr(0, 19)},
        {"cut before its texts end", good.substr(0, good.size() - 3)},
        {"another magic number", "\x12" + good.substr(1)},
        {"a revision of another major number", good.substr(0, 6) + "\x02" + good.substr(7)},
    };
    std::string tooMany = good;
    tooMany[11] = '\x7f';
    damaged.emplace_back("a count beyond the file", tooMany);
    std::string farTable = good;
    farTable[15] = '\x7f';
    damaged.emplace_back("a table beyond the file", farTable);
    for (const auto& [name, bytes] : damaged) {
        EXPECT_FALSE(MessageCatalogue::fromBytes(bytes)) << name;
    }
    EXPECT_FALSE(MessageCatalogue::fromFile(folder.path("no such file.mo")));
}

TEST(MessageCatalogue, WithoutAPluralRuleTakesThatOfEnglish) {
    const fixtures::TempDir folder;
    const std::optional<MessageCatalogue> catalogue = MessageCatalogue::fromBytes(
        compiled(folder, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                         "msgid \"{n} photo\"\nmsgid_plural \"{n} photos\"\n"
                         "msgstr[0] \"{n} Foto\"\nmsgstr[1] \"{n} Fotos\"\n"));
    ASSERT_TRUE(catalogue);
    EXPECT_STREQ(catalogue->findPlural("{n} photo", 1), "{n} Foto");
    EXPECT_STREQ(catalogue->findPlural("{n} photo", 0), "{n} Fotos");
}

struct NamesCase {
    const char* tag;
    std::vector<std::string> names;
};

TEST(CatalogueNames, TakeTheRegionThenTheLanguageAsGettextDoes) {
    const NamesCase cases[] = {
        {"de-DE", {"de_DE", "de"}},
        {"de-CH", {"de_CH", "de"}},
        {"de", {"de"}},
        {"pt-BR", {"pt_BR", "pt"}},
        {"pt_BR", {"pt_BR", "pt"}},
        {"ja-JP", {"ja_JP", "ja"}},
        {"zh-CN", {"zh_CN", "zh"}},
        // macOS's tags name the writing: Simplified Chinese is the catalogue of zh_CN.
        {"zh-Hans-CN", {"zh_CN", "zh"}},
        {"zh-Hans", {"zh_CN", "zh"}},
        {"zh-Hant-TW", {"zh_TW", "zh"}},
        {"sr-Latn-RS", {"sr_RS", "sr"}},
        {"es-419", {"es_419", "es"}},
        {"fr-FR-u-ca-gregory", {"fr_FR", "fr"}},
        {"EN-us", {}},
        {"en", {}},
        {"", {}},
        {"12-34", {}},
    };
    for (const NamesCase& names : cases) {
        EXPECT_EQ(catalogueNames(names.tag), names.names) << names.tag;
    }
}

TEST(PreferredCatalogue, IsThatOfTheFirstLanguageWithOneUnlessEnglishComesFirst) {
    const fixtures::TempDir folder;
    const std::string german =
        compiled(folder, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                         "msgid \"Nothing copied\"\nmsgstr \"Nichts kopiert\"\n");
    const std::string chinese = compiled(
        folder, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                "msgid \"Nothing copied\"\nmsgstr \"\xe6\x9c\xaa\xe5\xa4\x8d\xe5\x88\xb6\"\n");
    for (const auto& [name, bytes] : {std::pair{"de", german}, std::pair{"zh_CN", chinese}}) {
        std::filesystem::create_directories(
            folder.path(std::string("locale/") + name + "/LC_MESSAGES"));
        fixtures::writeFileBytes(
            folder.path(std::string("locale/") + name + "/LC_MESSAGES/shotnote.mo"), bytes);
    }
    // A folder of the language with something else than a catalogue in it is passed over.
    std::filesystem::create_directories(folder.path("locale/fr/LC_MESSAGES"));
    fixtures::writeFileBytes(folder.path("locale/fr/LC_MESSAGES/shotnote.mo"), "not a catalogue");

    const struct {
        std::vector<std::string> languages;
        const char* found;
    } cases[] = {
        {{"de-CH"}, "Nichts kopiert"},
        {{"sv-SE", "fr-FR", "de-DE"}, "Nichts kopiert"},
        {{"zh-Hans-CN"}, "\xe6\x9c\xaa\xe5\xa4\x8d\xe5\x88\xb6"},
        {{"en-US", "de-DE"}, nullptr},
        {{"sv-SE"}, nullptr},
        {{}, nullptr},
    };
    for (const auto& preferred : cases) {
        const std::optional<MessageCatalogue> catalogue =
            openPreferredCatalogue(folder.path("locale"), "shotnote", preferred.languages);
        const std::string languages = ::testing::PrintToString(preferred.languages);
        if (preferred.found == nullptr) {
            EXPECT_FALSE(catalogue) << languages;
            continue;
        }
        EXPECT_TRUE(catalogue) << languages;
        if (catalogue) {
            EXPECT_STREQ(catalogue->find("Nothing copied"), preferred.found) << languages;
        }
    }
}

} // namespace
