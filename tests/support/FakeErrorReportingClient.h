/*
 * Models a client that is either enabled or disabled: a successful init enables it, a successful
 * close disables it, and both empty the breadcrumb list. While enabled, breadcrumbs pile up and
 * each captured event takes a copy of the list as it stands; while disabled, new breadcrumbs and
 * events are dropped.
 */
#pragma once

#include <QList>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/reporting/ErrorReportingClient.h"

namespace velqor::testing {

// Records what it is asked to report; init and close can be made to fail.
// Each captured event is kept as given, with the breadcrumbs it would carry.
class FakeErrorReportingClient : public platform::ErrorReportingClient {
  public:
    struct Captured {
        nlohmann::ordered_json event;
        std::vector<nlohmann::ordered_json> breadcrumbs;
    };

    QCoro::Task<tl::expected<void, QString>> init(
        platform::ErrorReportingOptions options) override {
        ++inits;
        // A failed init still counts in `inits`, but its options go unrecorded and the enabled
        // state and breadcrumbs stay as they were.
        if (failInit) {
            co_return tl::unexpected(QStringLiteral("the reporting client did not start"));
        }
        initOptions.append(options);
        enabled = true;
        breadcrumbs.clear();
        co_return tl::expected<void, QString>{};
    }

    QCoro::Task<tl::expected<void, QString>> close() override {
        ++closes;
        if (failClose) {
            co_return tl::unexpected(QStringLiteral("the reporting client did not stop"));
        }
        enabled = false;
        breadcrumbs.clear();
        co_return tl::expected<void, QString>{};
    }

    bool isEnabled() const override { return enabled; }

    QCoro::Task<QString> captureEvent(nlohmann::ordered_json event) override {
        if (!enabled) {
            co_return QString();
        }
        // The breadcrumbs are copied, not moved, so the next event carries them too and later
        // additions leave this record unchanged.
        events.push_back({std::move(event), breadcrumbs});
        // The size is read after the push, so the first capture answers "event-1".
        co_return QStringLiteral("event-%1").arg(events.size());
    }

    void addBreadcrumb(nlohmann::ordered_json breadcrumb) override {
        if (enabled) {
            breadcrumbs.push_back(std::move(breadcrumb));
        }
    }

    bool enabled = false;
    bool failInit = false;
    bool failClose = false;
    int inits = 0;
    int closes = 0;
    QList<platform::ErrorReportingOptions> initOptions;
    std::vector<Captured> events;
    std::vector<nlohmann::ordered_json> breadcrumbs;
};

}  // namespace velqor::testing
