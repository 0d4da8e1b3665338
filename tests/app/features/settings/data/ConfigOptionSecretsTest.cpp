/*
 * Drives secret options through a first read, updates, a merged override, a failed override and a
 * reset, while it collects the log and the provider observers' lines. It then checks that no
 * collected line holds a secret or the document. Each secret is a distinct text, so a plain
 * substring search finds a leak.
 */
#include <gtest/gtest.h>

#include "app/features/settings/ConfigOptionsTestFixture.h"
#include "core/state/ProviderLogObserver.h"
#include "features/settings/data/ConfigOptionRepositoryProvider.h"
#include "support/LogCapture.h"

using namespace velqor;
using namespace velqor::testing;

namespace {

// Keeps every text that observers are given: the holder-change lines.
class RecordingObserver : public ProviderObserver {
  public:
    void didAddProvider(const QString& name, const std::optional<QString>& value) override {
        lines << name + QStringLiteral(" : ") + value.value_or(QString());
    }
    void didUpdateProvider(const QString& name, const std::optional<QString>& previous,
                           const std::optional<QString>& next) override {
        lines << name + QStringLiteral(" : ") + previous.value_or(QString()) +
                     QStringLiteral(" -> ") + next.value_or(QString());
    }
    QStringList lines;
};

class ConfigOptionSecretsTest : public ConfigOptionsTestFixture {};

TEST_F(ConfigOptionSecretsTest, NoLogOrHolderChangeLineCarriesASecretOrTheDocument) {
    RecordingObserver observer;
    const QStringList secrets{"SECRET-plain-licence", "SECRET-token-1", "SECRET-wg-1",
                              "SECRET-licence-2",     "SECRET-token-2", "SECRET-wg-2",
                              "SECRET-licence-1b",    "SECRET-override"};
    platform.plain->values.insert("warp-license-key",
                                  secrets[0]);  // moved on first read
    // Capturing starts before open(), so lines about opening the store and about moving the first
    // secret are collected too.
    LogCapture log;
    open();
    container().addObserver(&observer);
    // Debug output of this category must be on, or the lines of ProviderLogObserver might not
    // reach the capture and the search would prove less.
    QLoggingCategory::setFilterRules(QStringLiteral("velqor.providers.debug=true"));
    ProviderLogObserver logObserver;
    container().addObserver(&logObserver);

    QString documentText = document().toJsonText();
    update(ConfigOptions::warpAccessToken, secrets[1]);
    update(ConfigOptions::warpWireguardConfig, secrets[2]);
    update(ConfigOptions::warp2LicenseKey, secrets[3]);
    update(ConfigOptions::warp2AccessToken, secrets[4]);
    update(ConfigOptions::warp2WireguardConfig, secrets[5]);
    update(ConfigOptions::warpLicenseKey, secrets[6]);
    update(ConfigOptions::mixedPort, 2080);
    update(ConfigOptions::mixedPort, 0);  // refused, with a warning
    const auto repo = runTask(container().future(configOptionRepositoryProvider));
    const auto merged = repo->fullOptionsOverrided(
        QStringLiteral(R"({"warp":{"license-key":"%1"}})").arg(secrets[7]));
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->warp.licenseKey, secrets[7]);
    // An array stands where a text is expected, so the result is a failure; its message joins the
    // searched lines below because an error could quote the value.
    const auto failed = repo->fullOptionsOverrided(
        QStringLiteral(R"({"warp":{"license-key":["%1"]}})").arg(secrets[7]));
    ASSERT_FALSE(failed.has_value());
    runTask(ConfigOptions::resetPreferences(container()));
    documentText = document().toJsonText();
    // Both observers are locals while the container is a fixture member that outlives them, so
    // they are removed before the test body ends.
    container().removeObserver(&logObserver);
    container().removeObserver(&observer);
    QLoggingCategory::setFilterRules(QString());

    EXPECT_EQ(document().warp.licenseKey, QString());  // reset
    QStringList seen = observer.lines;
    seen << log.lines() << failed.error().toString();
    // These two checks guard against an empty search: without collected lines the loop below would
    // pass for nothing.
    ASSERT_FALSE(seen.filter(QStringLiteral("ConfigOptions.mixedPort")).isEmpty());
    ASSERT_FALSE(
        log.linesWith(QStringLiteral("updating preference [warp-access-token]")).isEmpty());
    for (const auto& line : seen) {
        for (const auto& secret : secrets) {
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        }
        // The document could show up as JSON or as a printed object, so one telling fragment of
        // each form is searched for.
        EXPECT_FALSE(line.contains(QStringLiteral("\"warp2\":{"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("SingboxConfigOption("))) << line.toStdString();
    }
}

}  // namespace
