#pragma once

#include <QString>
#include <QStringList>

namespace velqor {

// The user's smart-proxy domain list as the routing page shows and edits it.
class SmartProxyDomains {
  public:
    // The editor's text: one domain per line.
    static QString editorText(const QStringList& domains);

    // Splits at every run of white space or commas, trims and lower-cases each
    // piece and drops empty ones; order and repeats stay. Nothing checks that
    // a piece is a domain name.
    static QStringList parse(const QString& text);

    // The tile's subtitle from the sizes of the user's and the provisioned
    // list: "<n> custom domain(s)" or the invitation when the user has none,
    // then " · +<m> added by Velqor" when m > 0.
    static QString subtitle(qsizetype userCount, qsizetype serverCount);
};

}  // namespace velqor
