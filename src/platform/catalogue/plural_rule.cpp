#include "plural_rule.h"

#include <cctype>
#include <cstddef>

namespace {

// Reads and evaluates the expression in one pass, by descent through C's precedence levels.
// Both sides of every operator are read whatever the value of the first, so that a pass over
// any count tells whether the whole expression is well formed.
class Evaluation {
public:
    Evaluation(std::string_view expression, unsigned long count)
        : text_(expression), count_(count) {}

    // The value, or none for an expression that is not well formed.
    std::optional<unsigned long> value() {
        const unsigned long result = conditional();
        skipBlanks();
        if (failed_ || at_ != text_.size()) {
            return std::nullopt;
        }
        return result;
    }

private:
    unsigned long conditional() {
        const unsigned long condition = logicalOr();
        if (!take("?")) {
            return condition;
        }
        const unsigned long whenTrue = conditional();
        if (!take(":")) {
            failed_ = true;
            return 0;
        }
        const unsigned long whenFalse = conditional();
        return condition != 0 ? whenTrue : whenFalse;
    }

    unsigned long logicalOr() {
        unsigned long result = logicalAnd();
        while (take("||")) {
            const unsigned long right = logicalAnd();
            result = (result != 0 || right != 0) ? 1 : 0;
        }
        return result;
    }

    unsigned long logicalAnd() {
        unsigned long result = equality();
        while (take("&&")) {
            const unsigned long right = equality();
            result = (result != 0 && right != 0) ? 1 : 0;
        }
        return result;
    }

    unsigned long equality() {
        unsigned long result = relation();
        for (;;) {
            if (take("==")) {
                result = result == relation() ? 1 : 0;
            } else if (take("!=")) {
                result = result != relation() ? 1 : 0;
            } else {
                return result;
            }
        }
    }

    unsigned long relation() {
        unsigned long result = sum();
        for (;;) {
            if (take("<=")) {
                result = result <= sum() ? 1 : 0;
            } else if (take(">=")) {
                result = result >= sum() ? 1 : 0;
            } else if (take("<")) {
                result = result < sum() ? 1 : 0;
            } else if (take(">")) {
                result = result > sum() ? 1 : 0;
            } else {
                return result;
            }
        }
    }

    unsigned long sum() {
        unsigned long result = product();
        for (;;) {
            if (take("+")) {
                result += product();
            } else if (take("-")) {
                result -= product();
            } else {
                return result;
            }
        }
    }

    unsigned long product() {
        unsigned long result = unary();
        for (;;) {
            if (take("*")) {
                result *= unary();
            } else if (take("/")) {
                const unsigned long divisor = unary();
                result = divisor == 0 ? 0 : result / divisor;
            } else if (take("%")) {
                const unsigned long divisor = unary();
                result = divisor == 0 ? 0 : result % divisor;
            } else {
                return result;
            }
        }
    }

    unsigned long unary() {
        if (take("!")) {
            return unary() == 0 ? 1 : 0;
        }
        return primary();
    }

    unsigned long primary() {
        skipBlanks();
        if (take("(")) {
            const unsigned long result = conditional();
            if (!take(")")) {
                failed_ = true;
            }
            return result;
        }
        if (take("n")) {
            return count_;
        }
        if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            unsigned long number = 0;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
                number = number * 10 + static_cast<unsigned long>(text_[at_] - '0');
                ++at_;
            }
            return number;
        }
        failed_ = true;
        return 0;
    }

    void skipBlanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
            ++at_;
        }
    }

    bool startsWith(std::string_view token) {
        skipBlanks();
        return text_.substr(at_, token.size()) == token;
    }

    // Takes `token` where it comes next; a one-letter operator is not taken where it begins a
    // two-letter one, such as the "<" of "<=" or the "!" of "!=".
    bool take(std::string_view token) {
        if (!startsWith(token)) {
            return false;
        }
        if (token.size() == 1 && at_ + 1 < text_.size()) {
            const std::string_view pair = text_.substr(at_, 2);
            if (pair == "<=" || pair == ">=" || pair == "==" || pair == "!=" || pair == "&&" ||
                pair == "||") {
                return false;
            }
        }
        at_ += token.size();
        return true;
    }

    std::string_view text_;
    unsigned long count_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// The value after `name=` in the Plural-Forms line, up to its semicolon.
std::optional<std::string_view> field(std::string_view line, std::string_view name) {
    for (std::size_t at = line.find(name); at != std::string_view::npos;
         at = line.find(name, at + 1)) {
        const bool startsAWord = at == 0 || line[at - 1] == ' ' || line[at - 1] == ';' ||
                                 line[at - 1] == ':' || line[at - 1] == '\t';
        std::size_t after = at + name.size();
        while (after < line.size() && line[after] == ' ') {
            ++after;
        }
        if (startsAWord && after < line.size() && line[after] == '=') {
            const std::size_t start = after + 1;
            const std::size_t end = line.find(';', start);
            return line.substr(start, end == std::string_view::npos ? end : end - start);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<PluralRule> PluralRule::fromHeader(std::string_view header) {
    const std::string_view key = "Plural-Forms:";
    std::size_t start = header.find(key);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    start += key.size();
    const std::size_t end = header.find('\n', start);
    const std::string_view line =
        header.substr(start, end == std::string_view::npos ? end : end - start);
    const std::optional<std::string_view> formCount = field(line, "nplurals");
    const std::optional<std::string_view> expression = field(line, "plural");
    if (!formCount || !expression) {
        return std::nullopt;
    }
    const std::optional<unsigned long> count = Evaluation(*formCount, 0).value();
    if (!count || *count == 0) {
        return std::nullopt;
    }
    // A well-formed expression reads the same for every count.
    if (!Evaluation(*expression, 0).value()) {
        return std::nullopt;
    }
    return PluralRule(std::string(*expression), *count);
}

PluralRule PluralRule::english() {
    return PluralRule("n != 1", 2);
}

unsigned long PluralRule::formFor(unsigned long count) const {
    const unsigned long form = Evaluation(expression_, count).value().value_or(0);
    return form < formCount_ ? form : 0;
}
