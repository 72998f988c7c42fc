/*
 * Plural rules are read from the header of a translation catalog and asked which form a count
 * takes. Valid rules go through ruleOf, which builds a header around the expression; the refusals
 * call fromHeader with header lines of their own. The remaining test covers the built-in English
 * rule, which ruleOf also falls back on.
 */
#include "plural_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The other header lines before and after make sure that the rule is found among them and that
// reading stops at the end of its line.
PluralRule ruleOf(const std::string& plural) {
    const std::optional<PluralRule> rule =
        PluralRule::fromHeader("Language: xx\nPlural-Forms: " + plural + "\nX-Other: y\n");
    if (!rule) {
        ADD_FAILURE() << "not read: " << plural;
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // a usable rule returned; the caller's checks can then run without dereferencing an empty
        // optional.
        return PluralRule::english();
    }
    return *rule;
}

struct RuleCase {
    const char* language;
    const char* plural;
    // The form of each count from 0 on.
    std::vector<unsigned long> forms;
    // And of some larger counts.
    std::vector<std::pair<unsigned long, unsigned long>> larger;
};

// The rules as the languages' teams write them (GNU gettext's manual, "Plural forms"), with
// each count's form as the language uses it.
TEST(PluralRule, PicksEachLanguagesFormLikeGettext) {
    // In Polish, 22 ends in 2 and 22 % 100 is at least 20, so it takes form 1; 12 also ends in 2,
    // but 12 is neither below 10 nor at least 20, so it takes form 2. The last row checks
    // precedence and order from left to right: for 20, 20 / 10 is 2 and 2 % 3 is 2, while 30 gives
    // 3 % 3, which is 0.
    const RuleCase cases[] = {
        {"ja", "nplurals=1; plural=0;", {0, 0, 0, 0}, {{1000001, 0}}},
        {"de", "nplurals=2; plural=(n != 1);", {1, 0, 1, 1}, {{101, 1}}},
        {"fr", "nplurals=2; plural=(n > 1);", {0, 0, 1, 1}, {{1000000, 1}}},
        {"pl",
         "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         {2, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 2},
         {{101, 2}, {102, 1}, {112, 2}, {122, 1}, {1000002, 1}}},
        {"ru",
         "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
         "n%100>=20) ? 1 : 2);",
         {2, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 1},
         {{111, 2}, {121, 0}}},
        {"ar",
         "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
         "n%100>=11 ? 4 : 5);",
         {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4},
         {{100, 5}, {102, 5}, {103, 3}, {111, 4}}},
        // Spaces anywhere, no parentheses around the whole, and ! as a negation.
        {"cs",
         "nplurals = 3 ; plural = (n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2 ;",
         {2, 0, 1, 1, 1, 2},
         {}},
        {"xx", "nplurals=2; plural=!(n == 1);", {1, 0, 1}, {}},
        {"xx",
         "nplurals=3; plural=n / 10 % 3 + 0 * 7 - 0;",
         {0, 0, 0},
         {{10, 1}, {20, 2}, {30, 0}}},
    };
    for (const RuleCase& rule : cases) {
        const PluralRule parsed = ruleOf(rule.plural);
        // The position in the list is the count itself, so a form left out would shift those after
        // it.
        for (unsigned long count = 0; count < rule.forms.size(); ++count) {
            EXPECT_EQ(parsed.formFor(count), rule.forms[count]) << rule.language << ", " << count;
        }
        for (const auto& [count, form] : rule.larger) {
            EXPECT_EQ(parsed.formFor(count), form) << rule.language << ", " << count;
        }
    }
}

TEST(PluralRule, TakesTheFirstFormWhereTheExpressionNamesOneBeyondTheForms) {
    // As GNU gettext does; a division by zero gives 0 there too, never a crash.
    const PluralRule rule = ruleOf("nplurals=2; plural=n;");
    EXPECT_EQ(rule.formFor(1), 1u);
    EXPECT_EQ(rule.formFor(2), 0u);
    EXPECT_EQ(ruleOf("nplurals=2; plural=n / 0 + n % 0;").formFor(5), 0u);
}

// Each header lacks one thing or breaks one rule: no plural line, no expression, no number of
// forms, zero forms, an open parenthesis, a ? without its :, a single =, a variable other than n,
// a leftover number, or an empty expression. Refusal is an empty optional, not an exception.
TEST(PluralRule, RefusesAHeaderThatItCannotRead) {
    for (const char* header : {
             "Language: de\n",
             "Plural-Forms: nplurals=2;\n",
             "Plural-Forms: plural=(n != 1);\n",
             "Plural-Forms: nplurals=0; plural=0;\n",
             "Plural-Forms: nplurals=2; plural=(n != 1;\n",
             "Plural-Forms: nplurals=2; plural=n ? 1;\n",
             "Plural-Forms: nplurals=2; plural=n = 1;\n",
             "Plural-Forms: nplurals=2; plural=m != 1;\n",
             "Plural-Forms: nplurals=2; plural=n != 1 1;\n",
             "Plural-Forms: nplurals=2; plural=;\n",
         }) {
        EXPECT_FALSE(PluralRule::fromHeader(header)) << header;
    }
}

TEST(PluralRule, OfEnglishTakesTheSingularForOneAlone) {
    const PluralRule english = PluralRule::english();
    // Zero takes the plural in English, unlike the French rule above, where 0 and 1 share the
    // first form.
    EXPECT_EQ(english.formFor(0), 1u);
    EXPECT_EQ(english.formFor(1), 0u);
    EXPECT_EQ(english.formFor(2), 1u);
}

} // namespace
