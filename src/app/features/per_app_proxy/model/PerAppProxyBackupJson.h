#pragma once

#include <QByteArray>
#include <QString>
#include <tl/expected.hpp>

#include "features/per_app_proxy/model/PerAppProxyBackup.h"

namespace velqor {

// The backup document of the per-application lists and the file that holds it.
//
// The document is a JSON object {"include": {"selected": [...], "deselected":
// [...]}, "exclude": {...}} indented by two spaces, keys in that order, no
// final newline. The clipboard carries the document; a backup file holds the
// document's text once more as one JSON string value.
class PerAppProxyBackupJson {
  public:
    // The document text of `backup`.
    static QString encode(const PerAppProxyBackup& backup);
    // The backup in a document text. The text must be a JSON object; a
    // missing or null "include"/"exclude" is a mode with two empty lists, and
    // inside one a missing or null "selected"/"deselected" an empty list;
    // anything else must be an object of lists of texts. Other keys are
    // ignored. The error text says what was wrong.
    static tl::expected<PerAppProxyBackup, QString> decode(const QString& text);

    // The bytes of a backup file: `documentText` as a JSON string, UTF-8.
    static QByteArray toFileBytes(const QString& documentText);
    // The document text in a backup file's bytes; fails unless they are UTF-8
    // JSON holding one string value.
    static tl::expected<QString, QString> fromFileBytes(const QByteArray& bytes);
};

}  // namespace velqor
