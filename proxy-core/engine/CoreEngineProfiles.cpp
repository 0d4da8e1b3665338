/*
 * Turns profile text into configurations and generates WARP credentials. parse has two uses,
 * chosen by temppath: with it, that file is parsed and the result is written to configpath;
 * without it, a profile is expanded with the current options into a full configuration, returned
 * as text. Both methods must be called without mutex_ held, because log takes it.
 */
#include "engine/CoreEngine.h"

#include <filesystem>

#include "common/ConfigurationFile.h"
#include "engine/WarpGenerator.h"

namespace velqor::proxycore {

namespace {

tvcore::ParseResponse parseFailure(const std::string& message) {
    tvcore::ParseResponse out;
    out.set_responsecode(tvcommon::FAILED);
    out.set_message(message);
    return out;
}

}  // namespace

tvcore::ParseResponse CoreEngine::parse(const tvcore::ParseRequest& request) {
    if (!request.temppath().empty()) {
        // Check a new profile: parse the work file into the profile file.
        auto source = ConfigurationFile::read(request.temppath());
        if (!source.content) {
            log(tvcore::WARNING, "parse failed: " + source.error);
            return parseFailure(source.error);
        }
        // Checked before parsing, as there would be nowhere to store the result.
        if (request.configpath().empty()) {
            return parseFailure("config path is empty");
        }
        const auto parsed = ConfigParser::parseProfile(*source.content);
        source.content.reset();  // the body may be megabytes; the write needs only the result
        if (parsed.outcome != ConfigParser::Outcome::ok) {
            log(tvcore::WARNING, "parse failed: " + parsed.error);
            return parseFailure(parsed.error);
        }
        // An empty string means success; otherwise the text is the reason, which goes both to the
        // log and to the caller.
        if (const auto error =
                ConfigurationFile::writeAtomically(request.configpath(), parsed.config);
            !error.empty()) {
            log(tvcore::ERROR, error);
            return parseFailure(error);
        }
        log(tvcore::INFO, "parsed profile " +
                              std::filesystem::path(request.configpath()).filename().string() +
                              ": " + std::to_string(ConfigParser::proxiesOf(parsed.config).size()) +
                              " outbounds");
        // No content is set here: the result is in the file at configpath.
        tvcore::ParseResponse out;
        out.set_responsecode(tvcommon::OK);
        return out;
    }
    // Build the full configuration of a stored profile.
    std::string content = request.content();
    // Text in the request wins over the stored file, which is read only when content is empty.
    if (content.empty()) {
        const auto source = ConfigurationFile::read(request.configpath());
        if (!source.content) {
            log(tvcore::WARNING, "parse failed: " + source.error);
            return parseFailure(source.error);
        }
        content = *source.content;
    }
    const auto parsed = ConfigParser::parseProfile(content);
    if (parsed.outcome != ConfigParser::Outcome::ok) {
        log(tvcore::WARNING, "parse failed: " + parsed.error);
        return parseFailure(parsed.error);
    }
    nlohmann::ordered_json options;
    {
        // Held just for the copy, so building and printing a large configuration does not block
        // other callers.
        std::lock_guard lock(mutex_);
        options = options_;
    }
    tvcore::ParseResponse out;
    out.set_responsecode(tvcommon::OK);
    out.set_content(ConfigParser::fullConfiguration(parsed.config, options).dump(2));
    return out;
}

tvcore::WarpGenerationResponse CoreEngine::generateWarp(
    const tvcore::GenerateWarpConfigRequest& request) {
    auto generated = WarpGenerator::generate(request);
    // Names no credential, since log messages reach the log feeds and boxLog_.
    log(tvcore::INFO, "generated WARP credentials");
    return generated;
}

}  // namespace velqor::proxycore
