/*
 * Turns environment variables into test faults and appends recorded calls to a file; the build
 * switch chooses between these bodies and a set that does neither. Lookups go through variable(),
 * and the protobuf record() converts its message and hands it to the JSON one, which alone writes.
 */
#include "testing/TestHooks.h"

#include <google/protobuf/util/json_util.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace velqor::proxycore {

#ifdef VELQOR_CORE_WITH_TEST_SWITCHES

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so a test can clear a switch by setting it to an empty
    // text.
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::mutex& recordMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::optional<std::string> TestHooks::setupError() {
    return variable("VELQOR_CORE_TEST_SETUP_ERROR");
}

bool TestHooks::setupWithoutServer() {
    // Only the exact text "1" turns this on; "true" does not.
    return variable("VELQOR_CORE_TEST_SETUP_NO_SERVER").value_or("0") == "1";
}

bool TestHooks::scriptedEngine() {
    return variable("VELQOR_CORE_TEST_ENGINE").value_or("") == "scripted";
}

std::optional<int> TestHooks::mixedPort() {
    const auto value = variable("VELQOR_CORE_TEST_MIXED_PORT");
    if (!value) {
        return std::nullopt;
    }
    const int port = std::atoi(value->c_str());
    // atoi gives 0 for text that does not begin with a number, so "abc" is refused here just as 0
    // and 70000 are.
    return port >= 1 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

std::optional<TestHooks::StartFailure> TestHooks::startFailure() {
    const auto type = variable("VELQOR_CORE_TEST_START_FAIL_TYPE");
    if (!type) {
        return std::nullopt;
    }
    StartFailure failure;
    failure.message = variable("VELQOR_CORE_TEST_START_FAIL_MESSAGE").value_or("");
    tvcore::MessageType parsed = tvcore::EMPTY;
    // The enum's name is tried first. Other text is read as a number, and one the enum does not
    // hold becomes UNEXPECTED_ERROR.
    if (tvcore::MessageType_Parse(*type, &parsed)) {
        failure.type = parsed;
    } else {
        const int number = std::atoi(type->c_str());
        failure.type = tvcore::MessageType_IsValid(number)
                           ? static_cast<tvcore::MessageType>(number)
                           : tvcore::UNEXPECTED_ERROR;
    }
    return failure;
}

void TestHooks::record(const std::string& call, const nlohmann::ordered_json& request) {
    const auto path = variable("VELQOR_CORE_TEST_RECORD");
    if (!path) {
        return;
    }
    nlohmann::ordered_json line;
    line["call"] = call;
    line["request"] = request;
    // Declared before the stream, so it is released after the stream has flushed and closed; lines
    // from several threads do not mix.
    std::lock_guard lock(recordMutex());
    std::ofstream out(*path, std::ios::app | std::ios::binary);
    // The indent of -1 keeps the record on one line, and the replace handler substitutes bytes
    // that are not valid UTF-8 where dump() would otherwise throw.
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void TestHooks::record(const std::string& call, const google::protobuf::Message& request) {
    // Tested here too, which spares the conversion when nothing is recorded.
    if (!variable("VELQOR_CORE_TEST_RECORD")) {
        return;
    }
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    std::string text;
    // A message that cannot be converted is still recorded, with this empty object as its request.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (google::protobuf::util::MessageToJsonString(request, &text, options).ok()) {
        json = nlohmann::ordered_json::parse(text, nullptr, false);
    }
    record(call, json);
}

#else

// A build without the tests: the core answers no switch and records nothing.

std::optional<std::string> TestHooks::setupError() {
    return std::nullopt;
}

bool TestHooks::setupWithoutServer() {
    return false;
}

bool TestHooks::scriptedEngine() {
    return false;
}

std::optional<int> TestHooks::mixedPort() {
    return std::nullopt;
}

std::optional<TestHooks::StartFailure> TestHooks::startFailure() {
    return std::nullopt;
}

void TestHooks::record(const std::string&, const nlohmann::ordered_json&) {}

void TestHooks::record(const std::string&, const google::protobuf::Message&) {}

#endif

}  // namespace velqor::proxycore
