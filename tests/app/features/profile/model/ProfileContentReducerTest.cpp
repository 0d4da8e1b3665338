#include <gtest/gtest.h>

#include <string>

#include "features/profile/model/ProfileContentReducer.h"

namespace velqor {
namespace {

std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// What the details page shows of a stored configuration: the user's
// outbounds and the endpoints, in exactly one text form.
TEST(ProfileContentReducerTest, KeepsTheUserOutboundsAndTheEndpoints) {
    struct Case {
        const char* what;
        std::string content;
        const char* reduced;
    };
    for (
        const auto& c : {
            Case{"generated outbounds and other sections go",
                 R"({"outbounds":[{"type":"selector","tag":"s"},{"type":"direct","tag":"direct"},)"
                 R"({"type":"vless","tag":"p"}],"route":{}})",
                 R"({"outbounds": [{"type":"vless","tag":"p"}],"endpoints":[] })"},
            Case{"every generated type and tag",
                 R"({"outbounds":[{"type":"urltest","tag":"a"},{"type":"dns","tag":"b"},)"
                 R"({"type":"block","tag":"c"},{"type":"vmess","tag":"bypass"},)"
                 R"({"type":"vmess","tag":"direct-fragment"},{"type":"trojan","tag":"t"}]})",
                 R"({"outbounds": [{"type":"trojan","tag":"t"}],"endpoints":[] })"},
            Case{
                "non-objects and elements without a type go, in order otherwise",
                R"({"outbounds":[1,"x",null,[],{"tag":"no-type"},{"type":null,"tag":"n"},)"
                R"({"type":"vless","tag":"b"},{"type":"trojan"}],"endpoints":[{"type":"wireguard"}]})",
                R"({"outbounds": [{"type":"vless","tag":"b"},{"type":"trojan"}],"endpoints":[{"type":"wireguard"}] })"},
            Case{"a type or tag that is not text is no generated one",
                 R"({"outbounds":[{"type":7,"tag":"direct"},{"type":"vless","tag":["direct"]}]})",
                 R"({"outbounds": [{"type":"vless","tag":["direct"]}],"endpoints":[] })"},
            Case{"absent outbounds", R"({"endpoints":[1]})",
                 R"({"outbounds": [],"endpoints":[1] })"},
            Case{"outbounds that are no list", R"({"outbounds":{"type":"vless"}})",
                 R"({"outbounds": [],"endpoints":[] })"},
            Case{"member order and text kept",
                 R"({"outbounds":[{"tag":"Ä ü","type":"vless","n":1.5}]})",
                 R"({"outbounds": [{"tag":"Ä ü","type":"vless","n":1.5}],"endpoints":[] })"},
        }) {
        SCOPED_TRACE(c.what);
        const auto reduced = ProfileContentReducer::reduce(QString::fromStdString(c.content));
        ASSERT_TRUE(reduced) << reduced.error().toStdString();
        EXPECT_EQ(reduced->toStdString(), c.reduced);
        // The reduced form is a fixed point.
        EXPECT_EQ(ProfileContentReducer::reduce(*reduced), reduced);
    }
}

// Content the page cannot reduce stays as it was; the failure text never
// quotes it (it carries server credentials).
TEST(ProfileContentReducerTest, RefusesContentItCannotReduceWithoutQuotingIt) {
    struct Case {
        const char* what;
        std::string content;
        bool decodes;
    };
    for (const auto& c : {
             Case{"not JSON", "vless://secret-uuid@a.example:443#A", false},
             Case{"not an object", R"(["secret-uuid"])", true},
             Case{"endpoints no list", R"({"outbounds":[],"endpoints":{"secret-uuid":1}})", true},
             Case{"endpoints null", R"({"endpoints":null,"x":"secret-uuid"})", true},
             Case{"empty", "", false},
             Case{"deeper than the editor takes", R"({"secret-uuid":)" + nested(600) + "}", false},
         }) {
        SCOPED_TRACE(c.what);
        const QString content = QString::fromStdString(c.content);
        const auto reduced = ProfileContentReducer::reduce(content);
        ASSERT_FALSE(reduced);
        EXPECT_FALSE(reduced.error().contains(QStringLiteral("secret")))
            << reduced.error().toStdString();
        EXPECT_EQ(ProfileContentReducer::decodes(content), c.decodes);
    }
    EXPECT_TRUE(ProfileContentReducer::decodes(QString::fromStdString(nested(500))));
}

}  // namespace
}  // namespace velqor
