#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tvcore.pb.h"

namespace velqor::proxycore {

// Faults and records that tests drive through the environment. Every hook is
// read again on each call, because the library stays loaded for the whole
// test process. Only a build with the tests reads them
// (VELQOR_CORE_WITH_TEST_SWITCHES); elsewhere, as in the release build, each
// answers nothing and no switch's name is in the library.
//
//   VELQOR_CORE_TEST_RECORD=<file>          append each call as one JSON line
//   VELQOR_CORE_TEST_SETUP_ERROR=<text>     `setup` returns this error text
//   VELQOR_CORE_TEST_SETUP_NO_SERVER=1      `setup` returns "" without serving
//   VELQOR_CORE_TEST_START_FAIL_TYPE=<name> Start and Restart fail with this
//                                           message type (name or number)...
//   VELQOR_CORE_TEST_START_FAIL_MESSAGE=<t> ...and this message
//   VELQOR_CORE_TEST_ENGINE=scripted        starts carry no traffic and report
//                                           fixed delays (no v2ray child)
//   VELQOR_CORE_TEST_MIXED_PORT=<port>      the local proxy listens here
//                                           instead of the options' port
struct TestHooks {
    static bool scriptedEngine();
    static std::optional<int> mixedPort();

    static std::optional<std::string> setupError();
    static bool setupWithoutServer();

    struct StartFailure {
        tvcore::MessageType type = tvcore::EMPTY;
        std::string message;
    };
    static std::optional<StartFailure> startFailure();

    // Appends {"call": <name>, "request": <request>} to the record file, if
    // one is set. Callers never put the set-up secret into `request`.
    static void record(const std::string& call, const nlohmann::ordered_json& request);
    static void record(const std::string& call, const google::protobuf::Message& request);
};

}  // namespace velqor::proxycore
