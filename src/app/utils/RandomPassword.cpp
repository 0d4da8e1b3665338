#include "utils/RandomPassword.h"

#include <QRandomGenerator>

namespace velqor {

namespace {
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr unsigned kAlphabetSize = sizeof(kAlphabet) - 1;
// The largest multiple of 62 that fits in a byte: bytes from here on are
// drawn again, so that every character is equally likely.
constexpr unsigned kAcceptBelow = 256 - 256 % kAlphabetSize;
}  // namespace

QByteArray RandomPassword::generate(int length) {
    QByteArray password;
    password.reserve(length);
    // QRandomGenerator::system() reads the operating system's cryptographically
    // secure source.
    auto* source = QRandomGenerator::system();
    while (password.size() < length) {
        quint32 word = source->generate();
        for (int i = 0; i < 4 && password.size() < length; ++i, word >>= 8) {
            const unsigned byte = word & 0xFFu;
            if (byte < kAcceptBelow) {
                password.append(kAlphabet[byte % kAlphabetSize]);
            }
        }
    }
    return password;
}

}  // namespace velqor
