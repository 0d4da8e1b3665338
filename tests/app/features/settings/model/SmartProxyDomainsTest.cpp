/*
 * Checks how typed text becomes a list of smart proxy domains, how the list is turned back into
 * editor text and how it is summed up in one line. Parsing undoes the editor text, so opening and
 * saving a parsed list leaves it as it was.
 */
#include <gtest/gtest.h>

#include "features/settings/model/SmartProxyDomains.h"

namespace velqor {
namespace {

TEST(SmartProxyDomainsTest, ParsesWhitespaceAndCommasKeepingOrderAndRepeats) {
    const struct {
        QString text;
        QStringList domains;
    } cases[] = {
        {"Example.COM, mybank.com\n\n  news.ir", {"example.com", "mybank.com", "news.ir"}},
        {"a.com a.com", {"a.com", "a.com"}},
        {"", {}},
        {"  \n, ,\t", {}},
        {",,x.org,,\ty.org\r\n", {"x.org", "y.org"}},
        {"not a domain!", {"not", "a", "domain!"}},
    };
    // A run of spaces, line breaks and commas acts as one separator and yields no empty entries.
    // Letters are lowered, but words are not checked as domains, so "domain!" passes.
    for (const auto& c : cases) {
        EXPECT_EQ(SmartProxyDomains::parse(c.text), c.domains) << c.text.toStdString();
    }
}

TEST(SmartProxyDomainsTest, EditorTextIsOneDomainPerLineAndParsesBack) {
    const QStringList domains{"a.com", "b.org"};
    EXPECT_EQ(SmartProxyDomains::editorText(domains), "a.com\nb.org");
    EXPECT_EQ(SmartProxyDomains::parse(SmartProxyDomains::editorText(domains)), domains);
}

TEST(SmartProxyDomainsTest, SubtitleCountsBothLists) {
    const struct {
        int user;
        int server;
        QString text;
    } cases[] = {
        {0, 0, "Add your own sites to route via Iran in Smart mode"},
        {1, 0, "1 custom domain"},
        {3, 0, "3 custom domains"},
        {2, 5, "2 custom domains \u00B7 +5 added by Velqor"},
        {0, 12, "Add your own sites to route via Iran in Smart mode \u00B7 +12 added by Velqor"},
        {1, 1, "1 custom domain \u00B7 +1 added by Velqor"},
    };
    // The server part is appended when its count is above zero: 0 and 12 give the invitation
    // followed by +12, while 3 and 0 give the user count alone.
    for (const auto& c : cases) {
        EXPECT_EQ(SmartProxyDomains::subtitle(c.user, c.server), c.text);
    }
}

}  // namespace
}  // namespace velqor
