/*
 * Hands out the same two streams on each watch call, so the test reaches subscribers by feeding
 * `groups` or `activeGroups`. Selecting a proxy or running a URL test only logs the arguments and
 * returns the preset result. Neither one sends anything into the streams, so a test that needs an
 * update to follow a command must send it itself.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "features/proxy/data/ProxyRepository.h"

namespace velqor::testing {

// A proxy repository whose streams the test feeds and whose commands answer
// the scripted results at once, recording each call.
class FakeProxyRepository : public ProxyRepository {
  public:
    StreamPtr<GroupResult> watchProxies() override {
        ++watchProxiesCalls;
        return groups;
    }
    StreamPtr<GroupListResult> watchActiveProxies() override {
        ++watchActiveProxiesCalls;
        return activeGroups;
    }
    QCoro::Task<Result<void, ProxyFailure>> selectProxy(QString groupTag,
                                                        QString outboundTag) override {
        // Logged whatever `selectResult` holds, with the group tag first and the outbound tag
        // second.
        selections.emplace_back(groupTag, outboundTag);
        co_return selectResult;
    }
    QCoro::Task<Result<void, ProxyFailure>> urlTest(QString groupTag) override {
        urlTests << groupTag;
        co_return urlTestResult;
    }

    // Replacing this pointer later does not move a watcher that already holds the earlier stream.
    StreamPtr<GroupResult> groups = Stream<GroupResult>::create();
    StreamPtr<GroupListResult> activeGroups = Stream<GroupListResult>::create();
    int watchProxiesCalls = 0;
    int watchActiveProxiesCalls = 0;
    std::vector<std::pair<QString, QString>> selections;
    QStringList urlTests;
    Result<void, ProxyFailure> selectResult{};
    Result<void, ProxyFailure> urlTestResult{};
};

}  // namespace velqor::testing
