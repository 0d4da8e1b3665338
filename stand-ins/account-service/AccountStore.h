#pragma once

#include <QString>
#include <QVector>
#include <optional>
#include <tl/expected.hpp>

namespace velqor::accountservice {

// The accounts and their issued tokens, kept in "accounts.json" in the data
// directory so that a signed-in app stays signed in when the service starts
// again. The file holds each token's SHA-256 digest, never the token, and is
// written whole to a temporary file of mode 0600 and renamed over the old
// one. An account is an e-mail address (looked up without regard to case)
// and a random account id, which names its subscription.
class AccountStore {
  public:
    static constexpr auto fileName = "accounts.json";
    // Tokens kept at most; the oldest are forgotten first.
    static constexpr qsizetype maxTokens = 1000;
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    explicit AccountStore(QString directory);

    // Creates the directory (mode 0700) when missing and reads the file,
    // when there is one; fails on a file it cannot read.
    tl::expected<void, QString> load();

    // A new token for `email`, its account made when new, both saved.
    tl::expected<QString, QString> issueToken(const QString& email);
    // Adds `token` (made elsewhere) to the account of `email`.
    tl::expected<void, QString> addToken(const QString& email, const QString& token);

    // The e-mail address of the account that `token` belongs to.
    std::optional<QString> emailOfToken(const QString& token) const;
    std::optional<QString> accountIdOf(const QString& email) const;
    std::optional<QString> emailOfAccount(const QString& accountId) const;

    QString filePath() const;

  private:
    struct Account {
        QString id;
        QString email;
    };
    struct Token {
        QString digest;
        QString accountId;
    };

    static QString digestOf(const QString& token);
    const Account* accountByEmail(const QString& email) const;
    tl::expected<void, QString> save() const;

    QString directory_;
    QVector<Account> accounts_;
    QVector<Token> tokens_;
};

}  // namespace velqor::accountservice
