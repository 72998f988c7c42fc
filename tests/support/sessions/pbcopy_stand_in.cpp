#include "pbcopy_stand_in.h"

#include <filesystem>

namespace testsupport {

std::vector<std::string> zeroEndedEntries(const std::string& bytes) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
        entries.push_back(bytes.substr(start, end - start));
    }
    return entries;
}

std::string PbcopyStandIn::program() {
    return PBCOPY_STANDIN_BINARY;
}

std::string PbcopyStandIn::shotnote() {
    return SHOTNOTE_MACOS_LAYER_BINARY;
}

std::string PbcopyStandIn::shotnoteCopy() {
    return SHOTNOTE_MACOS_LAYER_SHORT_LIMITS_BINARY;
}

RunResult PbcopyStandIn::runShotnote(const std::vector<std::string>& arguments,
                                     const EnvironmentChanges& changes,
                                     const std::string& program) const {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunOptions options;
    options.environment = {folderVariable()};
    options.environment.insert(options.environment.end(), changes.begin(), changes.end());
    // The layer gives pbcopy 2 s before it ends it; this is far beyond that.
    options.timeout = std::chrono::seconds(30);
    return runProcess(argv, options);
}

std::string PbcopyStandIn::folderVariable() const {
    return "PBCOPY_STANDIN_FOLDER=" + folder_.root();
}

void PbcopyStandIn::seedPasteboard(const std::string& text) const {
    fixtures::writeFileBytes(folder_.path("pasteboard"), text);
}

std::optional<std::string> PbcopyStandIn::pasteboard() const {
    return readRecord("pasteboard");
}

std::optional<std::vector<std::string>> PbcopyStandIn::arguments() const {
    const std::optional<std::string> bytes = readRecord("arguments");
    return bytes ? std::optional(zeroEndedEntries(*bytes)) : std::nullopt;
}

std::optional<std::vector<std::string>> PbcopyStandIn::environment() const {
    const std::optional<std::string> bytes = readRecord("environment");
    return bytes ? std::optional(zeroEndedEntries(*bytes)) : std::nullopt;
}

std::optional<std::string> PbcopyStandIn::input() const {
    return readRecord("input");
}

std::optional<std::string> PbcopyStandIn::readRecord(const std::string& name) const {
    const std::string path = folder_.path(name);
    if (!std::filesystem::exists(path)) {
        return std::nullopt;
    }
    return fixtures::readFileBytes(path);
}

} // namespace testsupport
