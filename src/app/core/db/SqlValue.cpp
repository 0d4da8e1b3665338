/*
 * Reads a stored value by its exact kind, so an integer asked for through real() gives nothing,
 * and names or prints it for messages.
 */
#include "core/db/SqlValue.h"

namespace velqor {

std::optional<qint64> SqlValue::integer() const {
    if (const auto* v = std::get_if<qint64>(&storage_)) {
        return *v;
    }
    return std::nullopt;
}

std::optional<double> SqlValue::real() const {
    if (const auto* v = std::get_if<double>(&storage_)) {
        return *v;
    }
    return std::nullopt;
}

std::optional<QString> SqlValue::text() const {
    if (const auto* v = std::get_if<QString>(&storage_)) {
        return *v;
    }
    return std::nullopt;
}

std::optional<QByteArray> SqlValue::blob() const {
    if (const auto* v = std::get_if<QByteArray>(&storage_)) {
        return *v;
    }
    return std::nullopt;
}

QString SqlValue::toString() const {
    // The cases are the positions of the types in Storage, so reordering that variant could make
    // std::get throw here.
    switch (storage_.index()) {
        case 1:
            return QString::number(std::get<qint64>(storage_));
        case 2:
            return QString::number(std::get<double>(storage_));
        case 3:
            return std::get<QString>(storage_);
        case 4:
            return QStringLiteral("<blob of %1 bytes>").arg(std::get<QByteArray>(storage_).size());
        default:
            return QStringLiteral("null");
    }
}

QString SqlValue::kindName() const {
    // Indexed by the same positions: a QString is alternative 3, hence "text". A new kind in
    // Storage needs a name here too, or the read runs past the array.
    static const char* const names[] = {"null", "integer", "real", "text", "blob"};
    return QString::fromLatin1(names[storage_.index()]);
}

}  // namespace velqor
