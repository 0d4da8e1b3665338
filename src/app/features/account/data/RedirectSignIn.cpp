/*
 * Builds the outgoing address of a browser sign-in and interprets the request that comes back.
 * Outgoing fields are form-encoded into a query; the returning target is split and decoded by the
 * reverse rules. The wait installs a responder on the listener and then suspends until one of two
 * things completes a shared result: the page of a matching callback was sent, or the time limit
 * passed. The responder can outlive the wait, so it holds copies of what it needs instead of
 * references to the waiting coroutine.
 */
#include "features/account/data/RedirectSignIn.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include "core/async/Completer.h"

namespace velqor {

namespace {

// Plain ASCII ranges, independent of the locale: no byte of a multi-byte UTF-8 character passes,
// so those are always escaped.
bool isUnreservedByte(char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Works on UTF-8 bytes, not characters: "é" is the bytes C3 A9 and becomes "%C3%A9", while "a b"
// becomes "a+b".
QByteArray formEncodeOne(const QString& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray encoded;
    for (const char byte : text.toUtf8()) {
        if (isUnreservedByte(byte)) {
            encoded += byte;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            // A plain char may be signed, and a byte such as C3 would then give a negative index
            // into the digits.
            const auto value = static_cast<unsigned char>(byte);
            encoded += '%';
            encoded += hex[value >> 4];
            encoded += hex[value & 0x0F];
        }
    }
    return encoded;
}

QString formDecodeOne(QByteArray encoded) {
    // Plus signs are replaced before the escapes are decoded, so an escaped plus survives:
    // "a+b%2Bc" gives "a b+c". The other order would turn both into spaces.
    encoded.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
}

}  // namespace

// A repeated name gives none here although has() is true for it, which lets a caller tell "sent
// twice" from "not sent".
std::optional<QString> RedirectSignIn::Callback::parameter(const QString& name) const {
    const auto it = parameters.constFind(name);
    if (it == parameters.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

QString RedirectSignIn::randomUrlSafe(int length) {
    QString text;
    text.reserve(length);
    QRandomGenerator* generator = QRandomGenerator::system();
    while (text.size() < length) {
        const quint32 bits = generator->generate();
        // Seven bits at a time give a uniform 0 to 127; values past the
        // alphabet are thrown away rather than folded back onto it, which
        // would favour its first characters.
        for (int shift = 0; shift < 32 && text.size() < length; shift += 8) {
            // One 32-bit draw gives up to four candidates, one from each byte with its top bit
            // dropped. Byte C1 gives 65, the last character "~"; byte 42 gives 66 and is skipped.
            const int index = static_cast<int>((bits >> shift) & 0x7F);
            if (index < alphabetSize) {
                text += QLatin1Char(alphabet[index]);
            }
        }
    }
    return text;
}

// The 32 hash bytes give 43 characters once the padding is left off. Latin-1 loses nothing for a
// verifier drawn from the alphabet, which is plain ASCII.
QString RedirectSignIn::codeChallenge(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray RedirectSignIn::formEncode(const Fields& fields) {
    QByteArray encoded;
    for (const auto& [name, value] : fields) {
        // Each written pair holds at least "=", so an empty result means that this is the first
        // pair, even when its name is empty.
        if (!encoded.isEmpty()) {
            encoded += '&';
        }
        encoded += formEncodeOne(name) + '=' + formEncodeOne(value);
    }
    return encoded;
}

QUrl RedirectSignIn::address(const QUrl& origin, const QString& path, const Fields& fields) {
    QUrl url = origin;
    url.setPath(path);
    // The fields are already encoded, so the query is set in strict mode, which does not try to
    // repair the text. Any path, query or fragment of the origin is replaced.
    url.setQuery(QString::fromLatin1(formEncode(fields)), QUrl::StrictMode);
    url.setFragment(QString());
    return url;
}

QList<QPair<QString, QString>> RedirectSignIn::queryOf(const QByteArray& target) {
    QList<QPair<QString, QString>> parameters;
    const auto mark = target.indexOf('?');
    if (mark < 0) {
        return parameters;
    }
    QByteArray query = target.mid(mark + 1);
    if (const auto hash = query.indexOf('#'); hash >= 0) {
        query.truncate(hash);
    }
    // Splitting comes before decoding, so an escaped "&" or "=" stays inside its value. Only the
    // first "=" separates: "a=b=c" gives "a" with "b=c", and "a" alone gives an empty value.
    for (const QByteArray& pair : query.split('&')) {
        if (pair.isEmpty()) {
            continue;
        }
        const auto equals = pair.indexOf('=');
        if (equals < 0) {
            parameters.append({formDecodeOne(pair), QString()});
        } else {
            parameters.append(
                {formDecodeOne(pair.left(equals)), formDecodeOne(pair.mid(equals + 1))});
        }
    }
    return parameters;
}

QString RedirectSignIn::outsideText(const QString& text) {
    // Cutting comes first and each replacement is one for one, so the limit still holds
    // afterwards. Format characters go too, since they can reorder or hide the text around them.
    QString shown = text.left(maxOutsideTextLength);
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    return shown;
}

QByteArray RedirectSignIn::resultPage(bool success) {
    // Both messages are fixed texts; nothing from the request gets into the page, so nothing needs
    // HTML escaping.
    const QByteArray message =
        success
            ? QByteArrayLiteral("Sign-in complete. You can close this tab and return to the app.")
            : QByteArrayLiteral("Sign-in failed. Return to the app and try again.");
    return QByteArrayLiteral(
               "<!DOCTYPE html>\n"
               "<html>\n"
               "<head>\n"
               "<meta charset=\"utf-8\">\n"
               "<title>Velqor</title>\n"
               "<style>\n"
               "body { font-family: system-ui, -apple-system, BlinkMacSystemFont, \"Segoe UI\", "
               "sans-serif; text-align: center; margin: 64px 16px 0; color: #1E3A5F; "
               "background: #f5f7fb; }\n"
               "p { color: #334; }\n"
               "</style>\n"
               "</head>\n"
               "<body>\n"
               "<h2>Velqor</h2>\n"
               "<p>") +
           message + QByteArrayLiteral("</p>\n</body>\n</html>\n");
}

QCoro::Task<std::optional<RedirectSignIn::Callback>> RedirectSignIn::awaitCallback(
    LoopbackRedirectListener& listener, QString expectedState, TimerScheduler& scheduler,
    std::chrono::milliseconds limit) {
    using Answer = LoopbackRedirectListener::Answer;
    Completer<std::optional<Callback>> done;
    // The last callback whose state did not match: it ends nothing (anyone
    // on this machine can send one), and is the outcome only when the limit
    // passes without the real one.
    auto refused = std::make_shared<std::optional<Callback>>();
    listener.serve([done, expectedState, refused](const QByteArray& method,
                                                  const QByteArray& target) -> Answer {
        Callback callback;
        for (const auto& [name, value] : queryOf(target)) {
            if (callback.repeated.contains(name)) {
                continue;
            }
            // The second occurrence removes the first value and the third is skipped above:
            // "code=a&code=b&code=c" leaves no value for "code" and lists it once as repeated.
            if (callback.parameters.contains(name)) {
                callback.parameters.remove(name);
                callback.repeated.append(name);
                continue;
            }
            callback.parameters.insert(name, value);
        }
        // A repeated "code" still counts as a callback, so it ends in the failure page instead of
        // a 404, for example when a browser asks for an icon.
        const bool isCallback = method == "GET" && (callback.has(QStringLiteral("code")) ||
                                                    callback.has(QStringLiteral("error")));
        if (!isCallback) {
            logger().debug(QStringLiteral("answered a request that is not the sign-in redirect"));
            return Answer::notFound();
        }
        const auto state = callback.parameter(QStringLiteral("state"));
        const auto code = callback.parameter(QStringLiteral("code"));
        callback.stateMatched = state && *state == expectedState;
        callback.success = !callback.has(QStringLiteral("error")) && code && !code->isEmpty() &&
                           callback.stateMatched;
        if (!callback.stateMatched) {
            logger().warning(QStringLiteral(
                "a sign-in callback without the expected state, still waiting for the browser"));
            // Its parameters came from whoever sent it: none is kept.
            *refused = Callback{};
            return Answer::html(resultPage(false));
        }
        logger().info(
            QStringLiteral("the browser came back (%1)")
                .arg(callback.success ? QStringLiteral("success") : QStringLiteral("failure")));
        // Completing from the sent hook keeps the caller from closing the listener before the
        // browser has its page. If the connection fails first, the hook does not run and the wait
        // goes on.
        return Answer::html(resultPage(callback.success),
                            [done, callback] { done.complete(std::optional<Callback>(callback)); });
    });
    // The shared value is read when the timer fires, not now: none if no callback was refused by
    // then, otherwise an empty failed one.
    auto timer =
        scheduler.schedule(limit, [done, refused] { done.complete(std::optional(*refused)); });
    auto outcome = co_await done.future();
    if (!outcome || !outcome->stateMatched) {
        logger().info(QStringLiteral("the browser did not come back within [%1s]")
                          .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
    }
    co_return outcome;
}

}  // namespace velqor
