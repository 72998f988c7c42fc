#pragma once

// What the tables of cases that run on every platform share: a platform as the tests see it,
// the fixture that starts its session, the tests' names, and the placeholders of the cases'
// texts. A table is a test suite whose parameter is a platform and a case; each platform's
// instance of it is named after the platform first (X11/TheLine.ReachesTheClipboard/Default),
// so that ctest can label each platform's tests on its own.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace testsupport {

// A platform of a table: its name, and how its session (PlatformSession, NotifySession)
// starts.
template <typename Session> struct Platform {
    const char* name;
    std::unique_ptr<Session> (*start)();
    // The program as this machine's file system holds it, where a table's texts name it.
    const char* program = nullptr;
};

template <typename Session> void PrintTo(const Platform<Session>& platform, std::ostream* stream) {
    *stream << platform.name;
}

// A test of a table: the platform's session, started afresh for each test, and a fresh folder
// for its photos. `Case` names its test with a member `name`.
template <typename SessionType, typename CaseType>
class OnEveryPlatform
    : public ::testing::TestWithParam<std::tuple<Platform<SessionType>, CaseType>> {
public:
    using Session = SessionType;
    using Case = CaseType;

protected:
    void SetUp() override {
        try {
            session_ = platform().start();
        } catch (const std::exception& error) {
            FAIL() << "cannot start the " << platform().name << " session: " << error.what();
        }
    }

    const Platform<Session>& platform() const { return std::get<0>(this->GetParam()); }
    const Case& testCase() const { return std::get<1>(this->GetParam()); }
    Session& session() const { return *session_; }

    // Puts `text` on the clipboard through another program of the platform; a failure of that
    // set-up is reported as one, apart from any failure of the program under test, which is
    // then not run.
    bool seedClipboard(const std::string& text) const {
        try {
            session().seedClipboard(text);
            return true;
        } catch (const std::exception& error) {
            ADD_FAILURE() << "set-up failed, the program was not run: " << error.what();
            return false;
        }
    }

    fixtures::TempDir folder_;

private:
    std::unique_ptr<Session> session_;
};

// The name of a table's test: its case's.
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const {
        return std::get<1>(info.param).name;
    }
};

// Runs the table `suite`, an OnEveryPlatform, on one platform, with its tests named after
// `prefix` first.
#define ON_PLATFORM(prefix, platform, suite, cases)                                                \
    INSTANTIATE_TEST_SUITE_P(prefix, suite,                                                        \
                             ::testing::Combine(::testing::Values(platform), cases),               \
                             ::testsupport::CaseName())

// `text` with each placeholder ("{path}") replaced by its value, wherever it stands.
inline std::string filledIn(std::string text,
                            std::initializer_list<std::pair<std::string, std::string>> values) {
    for (const auto& [placeholder, value] : values) {
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size())) {
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

// `text` with "{path1}", "{path2}"... standing for the photos' paths.
inline std::string withPaths(std::string text, const std::vector<std::string>& paths) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        text = filledIn(text, {{"{path" + std::to_string(i + 1) + "}", paths[i]}});
    }
    return text;
}

// The error lines that a run on `paths` prints for `messages` ("{path1}"... as above), each
// ended by `lineEnd`.
inline std::string errorLines(const std::vector<std::string>& messages,
                              const std::vector<std::string>& paths, const std::string& lineEnd) {
    std::string out;
    for (const std::string& message : messages) {
        out += "Error '" + withPaths(message, paths) + "'" + lineEnd;
    }
    return out;
}

// `lines` one after the other, with `lineEnd` between two, as the clipboard holds a run's lines.
inline std::string joinedLines(const std::vector<std::string>& lines, const std::string& lineEnd) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i == 0 ? "" : lineEnd) + lines[i];
    }
    return text;
}

} // namespace testsupport
