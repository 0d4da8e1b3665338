#pragma once

#include <QString>
#include <memory>

namespace velqor {

class ReportingHub;
struct ReportingOptions;

// A part of the application that feeds the reporting client; registered by
// ReportingHub::init.
class ReportingIntegration {
  public:
    virtual ~ReportingIntegration() = default;
    virtual QString integrationName() const = 0;
    // Keeps `hub` and adds the integration's name to `options.integrations`.
    virtual void registerWith(const std::shared_ptr<ReportingHub>& hub,
                              ReportingOptions& options) = 0;
};

}  // namespace velqor
