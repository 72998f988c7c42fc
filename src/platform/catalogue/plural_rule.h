#pragma once

#include <optional>
#include <string>
#include <string_view>

// The rule by which a language picks the form of a message that names a count, as a
// catalogue's header gives it: "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 &&
// n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);". The expression is C's, over the count n:
// numbers, n, parentheses, ! and the binary operators * / % + - < > <= >= == != && || and
// ?:, with C's precedence, evaluated in unsigned arithmetic as GNU gettext does.
class PluralRule {
public:
    // The rule of a catalogue's header entry; none where the header gives no Plural-Forms line
    // or one that cannot be read.
    static std::optional<PluralRule> fromHeader(std::string_view header);
    // The rule of English and of a catalogue without one: the first form for 1, the second for
    // every other count.
    static PluralRule english();

    // The index of the form for `count`: 0 where the expression names a form beyond the
    // language's number of forms, as GNU gettext takes it.
    unsigned long formFor(unsigned long count) const;

private:
    PluralRule(std::string expression, unsigned long formCount)
        : expression_(std::move(expression)), formCount_(formCount) {}

    std::string expression_;
    unsigned long formCount_;
};
