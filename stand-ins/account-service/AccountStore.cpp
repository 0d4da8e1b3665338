/*
 * Keeps accounts and sign-in tokens in memory and mirrors them to one JSON file. load() fills both
 * lists; after that, issueToken() and addToken() change them and rewrite the whole file, undoing
 * the change in memory if the write fails. Tokens are held as SHA-256 digests, so a lookup hashes
 * the token it is given and follows the account id to the e-mail. Accounts are matched by
 * EmailAddress::key() rather than by the spelling of the address.
 */
#include "AccountStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "EmailAddress.h"
#include "platform/json/BoundedJson.h"

namespace velqor::accountservice {

namespace {

// Uses the operating system's generator, because tokens and account ids made from these bytes must
// not be predictable.
QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

// Reads errno, so it must be called before any clean-up call that could overwrite it.
QString systemError(const QString& what) {
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

// Writes `content` to `path` through a new temporary file of mode 0600 that
// is flushed to disk and renamed over `path`.
tl::expected<void, QString> writeAtomically(const QString& path, const QByteArray& content) {
    const QByteArray target = QFile::encodeName(path);
    // The temporary file sits beside the target because rename() cannot cross file systems. The
    // process id and 12 random hex digits keep names apart, and O_EXCL makes the open fail rather
    // than reuse an existing file.
    const QByteArray temporary =
        target + ".tmp-" + QByteArray::number(::getpid()) + '-' + randomBytes(6).toHex();
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return tl::unexpected(systemError(QStringLiteral("cannot create %1").arg(path)));
    }
    qsizetype written = 0;
    // write() may take only part of the data: if 4096 of 10000 bytes go out, the next round sends
    // the remaining 5904. A call interrupted by a signal is simply repeated.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written,
                                  static_cast<size_t>(content.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // The message is built before close() and unlink(), which may change errno.
            const QString error = systemError(QStringLiteral("cannot write %1").arg(path));
            ::close(fd);
            ::unlink(temporary.constData());
            return tl::unexpected(error);
        }
        written += n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const QString error = systemError(QStringLiteral("cannot write %1").arg(path));
        ::unlink(temporary.constData());
        return tl::unexpected(error);
    }
    // The content has been flushed by now, so a crash around the rename leaves either the old file
    // or the complete new one.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const QString error = systemError(QStringLiteral("cannot replace %1").arg(path));
        ::unlink(temporary.constData());
        return tl::unexpected(error);
    }
    // Flushes the directory entry so that the rename itself survives a crash. Failure is ignored:
    // the new file is already in place.
    const int directory = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return {};
}

}  // namespace

AccountStore::AccountStore(QString directory) : directory_(std::move(directory)) {}

QString AccountStore::filePath() const {
    return QDir(directory_).filePath(QLatin1String(fileName));
}

// Call this before the other methods, since a later addToken() writes out just what is in memory
// and would replace an unread file. A file that is absent counts as a first run and succeeds.
tl::expected<void, QString> AccountStore::load() {
    if (!QDir(directory_).exists()) {
        // Owner-only permissions are set just on a directory created here; an existing one keeps
        // its own.
        if (!QDir().mkpath(directory_) ||
            !QFile::setPermissions(directory_,
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            return tl::unexpected(
                QStringLiteral("cannot create the data directory %1").arg(directory_));
        }
    }
    QFile file(filePath());
    if (!file.exists()) {
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return tl::unexpected(
            QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    }
    if (file.size() > maxFileBytes) {
        return tl::unexpected(QStringLiteral("%1 is too large").arg(file.fileName()));
    }
    const QByteArray text = file.read(maxFileBytes + 1);
    const auto parsed = platform::BoundedJson::parse(text.toStdString(), 8);
    const auto broken = [&] {
        return tl::unexpected(
            QStringLiteral("%1 is not an accounts file; move it away to start afresh")
                .arg(file.fileName()));
    };
    if (!parsed || !parsed->is_object()) {
        return broken();
    }
    accounts_.clear();
    tokens_.clear();
    // A missing list counts as empty, so "{}" loads as an empty store. A missing or wrongly typed
    // member inside an entry throws, and both lists are then cleared so that no half-read state
    // remains.
    try {
        for (const auto& account : parsed->value("accounts", nlohmann::json::array())) {
            accounts_.append({QString::fromStdString(account.at("id").get<std::string>()),
                              QString::fromStdString(account.at("email").get<std::string>())});
        }
        for (const auto& token : parsed->value("tokens", nlohmann::json::array())) {
            tokens_.append({QString::fromStdString(token.at("sha256").get<std::string>()),
                            QString::fromStdString(token.at("account").get<std::string>())});
        }
    } catch (const nlohmann::json::exception&) {
        accounts_.clear();
        tokens_.clear();
        return broken();
    }
    return {};
}

tl::expected<QString, QString> AccountStore::issueToken(const QString& email) {
    // 32 random bytes give 43 URL-safe characters once the trailing "=" is dropped.
    const QString token = QString::fromLatin1(
        randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    if (auto added = addToken(email, token); !added) {
        return tl::unexpected(added.error());
    }
    return token;
}

tl::expected<void, QString> AccountStore::addToken(const QString& email, const QString& token) {
    // Copies for undoing the change below if the file cannot be written.
    const auto accountsBefore = accounts_;
    const auto tokensBefore = tokens_;
    const Account* account = accountByEmail(email);
    if (account == nullptr) {
        accounts_.append({QString::fromLatin1(randomBytes(16).toHex()), email});
        // Taken after the append, which may move the list's elements. The new id is 16 random
        // bytes as 32 hex digits, and the e-mail is kept as it was spelt at this first use.
        account = &accounts_.last();
    }
    tokens_.append({digestOf(token), account->id});
    // New tokens go at the end, so the oldest are dropped from the front: with a limit of 3, a
    // fourth token would push out the first.
    if (tokens_.size() > maxTokens) {
        tokens_.remove(0, tokens_.size() - maxTokens);
    }
    auto saved = save();
    // Puts both lists back, so memory matches the file that is still on disk.
    if (!saved) {
        accounts_ = accountsBefore;
        tokens_ = tokensBefore;
    }
    return saved;
}

std::optional<QString> AccountStore::emailOfToken(const QString& token) const {
    const QString digest = digestOf(token);
    for (const auto& entry : tokens_) {
        if (entry.digest == digest) {
            // A token whose account is not in the list gives none, like an unknown token.
            return emailOfAccount(entry.accountId);
        }
    }
    return std::nullopt;
}

std::optional<QString> AccountStore::accountIdOf(const QString& email) const {
    const Account* account = accountByEmail(email);
    return account == nullptr ? std::nullopt : std::optional<QString>(account->id);
}

std::optional<QString> AccountStore::emailOfAccount(const QString& accountId) const {
    for (const auto& account : accounts_) {
        if (account.id == accountId) {
            return account.email;
        }
    }
    return std::nullopt;
}

// The result is 64 lowercase hex digits, the form stored under "sha256"; changing it would stop
// the stored tokens from matching.
QString AccountStore::digestOf(const QString& token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Both sides go through key(), so different spellings with the same key find one account. The
// pointer refers into accounts_ and is valid only until that list changes.
const AccountStore::Account* AccountStore::accountByEmail(const QString& email) const {
    const QString key = EmailAddress::key(email);
    for (const auto& account : accounts_) {
        if (EmailAddress::key(account.email) == key) {
            return &account;
        }
    }
    return nullptr;
}

// The member names must match those load() reads. The whole document is written each time, not
// just the change.
tl::expected<void, QString> AccountStore::save() const {
    nlohmann::ordered_json accounts = nlohmann::ordered_json::array();
    for (const auto& account : accounts_) {
        accounts.push_back(
            {{"id", account.id.toStdString()}, {"email", account.email.toStdString()}});
    }
    nlohmann::ordered_json tokens = nlohmann::ordered_json::array();
    for (const auto& token : tokens_) {
        tokens.push_back(
            {{"sha256", token.digest.toStdString()}, {"account", token.accountId.toStdString()}});
    }
    const nlohmann::ordered_json document{{"accounts", accounts}, {"tokens", tokens}};
    return writeAtomically(filePath(), QByteArray::fromStdString(document.dump(1)) + '\n');
}

}  // namespace velqor::accountservice
