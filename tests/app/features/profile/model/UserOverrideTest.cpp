/*
 * Checks how a stored profile override is read from JSON text and written back. Reading yields two
 * layers: an error or a result, and inside the result either an override or none, which is how
 * absent text differs from broken text. Accepted texts are compared with their complete written
 * form and then read once more, while rejected ones need only give an error. The last test covers
 * the readable form, equality and hashing.
 */
#include <gtest/gtest.h>

#include "features/profile/model/UserOverride.h"

namespace velqor {
namespace {

// Reading stored texts: what they read as, written back in the full form.
TEST(UserOverrideTest, ReadsAndWritesBackTheFullForm) {
    struct Case {
        const char* stored;
        const char* writtenBack;
    };
    // Missing keys take defaults, unknown ones such as extra are dropped, and the version is
    // written as 1 even when 3 was read. A fractional interval is cut toward zero: 12.7 gives 12
    // and -3.9 gives -3. The largest qint64 must survive digit for digit, which a detour through
    // double would break, since it rounds to 9223372036854775808.
    for (
        const auto& c : {
            Case{
                R"({"version":3,"name":"A"})",
                R"({"version":1,"name":"A","isAutoUpdateDisable":false,"updateInterval":null,"enableWarp":null,"enableFragment":null})"},
            Case{
                R"({})",
                R"({"version":1,"name":null,"isAutoUpdateDisable":false,"updateInterval":null,"enableWarp":null,"enableFragment":null})"},
            Case{
                R"({"version":null,"updateInterval":12.7,"enableWarp":true})",
                R"({"version":1,"name":null,"isAutoUpdateDisable":false,"updateInterval":12,"enableWarp":true,"enableFragment":null})"},
            Case{
                R"({"enableFragment":false,"updateInterval":-3.9,"isAutoUpdateDisable":true,"name":"Ä","extra":[1]})",
                R"({"version":1,"name":"Ä","isAutoUpdateDisable":true,"updateInterval":-3,"enableWarp":null,"enableFragment":false})"},
            Case{
                R"({"updateInterval":9223372036854775807})",
                R"({"version":1,"name":null,"isAutoUpdateDisable":false,"updateInterval":9223372036854775807,"enableWarp":null,"enableFragment":null})"},
        }) {
        SCOPED_TRACE(c.stored);
        const auto read = UserOverride::fromStr(QString::fromUtf8(c.stored));
        ASSERT_TRUE(read) << read.error().toStdString();
        ASSERT_TRUE(read->has_value());
        EXPECT_EQ((*read)->toStr().toStdString(), c.writtenBack);
        // The written form reads back as the same value.
        const auto again = UserOverride::fromStr((*read)->toStr());
        ASSERT_TRUE(again && again->has_value());
        EXPECT_EQ(**again, **read);
    }
}

TEST(UserOverrideTest, AbsentTextIsNoOverride) {
    const auto read = UserOverride::fromStr(std::nullopt);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->has_value());
}

TEST(UserOverrideTest, RejectsWhatIsNotAnOverride) {
    // 600 arrays inside one another with every bracket closed, so the text cannot be refused
    // merely for being cut short.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    // A fraction is refused for version although updateInterval accepts one. Intervals outside the
    // qint64 range are errors and are not clamped: 9223372036854775808 is just one above the
    // largest value.
    for (const std::string& text : {
             std::string(R"({"version":"x"})"),
             std::string(R"({"version":1.5})"),
             std::string(R"({"updateInterval":1e300})"),
             std::string(R"({"updateInterval":-1e300})"),
             std::string(R"({"updateInterval":9223372036854775808})"),
             std::string(R"({"updateInterval":"12"})"),
             std::string(R"({"name":5})"),
             std::string(R"({"isAutoUpdateDisable":"yes"})"),
             std::string(R"({"enableWarp":1})"),
             std::string(R"({"enableFragment":{}})"),
             std::string(R"([1,2])"),
             std::string(R"("text")"),
             std::string(R"({"version":1)"),
             std::string(""),
             R"({"name":)" + deep + "}",
         }) {
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_FALSE(UserOverride::fromStr(QString::fromStdString(text)));
    }
}

TEST(UserOverrideTest, TextFormAndEquality) {
    UserOverride value;
    value.name = QStringLiteral("A");
    value.updateInterval = 6;
    EXPECT_EQ(value.toString(),
              "UserOverride(version: 1, name: A, isAutoUpdateDisable: false, updateInterval: 6, "
              "enableWarp: null, enableFragment: null)");
    UserOverride other = value;
    EXPECT_EQ(other, value);
    EXPECT_EQ(qHash(other), qHash(value));
    // A set false differs from the unset state that value still has.
    other.enableWarp = false;
    EXPECT_NE(other, value);
}

}  // namespace
}  // namespace velqor
