#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>
#include <vector>

namespace velqor {

// The JSON document of a string-table file: read with every repeated key
// reported, then walked group by group into its entries.
class TranslationDocument {
  public:
    using Json = nlohmann::ordered_json;

    // A key path with the JSON value of its entry, in file order.
    struct Entry {
        QString path;
        const Json* value = nullptr;
    };

    // Parses the document; a key repeated inside one object is an error (the
    // JSON reader would otherwise keep one of them silently).
    static tl::expected<Json, QStringList> read(const QByteArray& bytes);
    // The entries of the document's groups in file order; the top level's
    // own fields ("@...") are left to the caller. What is wrong goes to
    // `errors`.
    static std::vector<Entry> entries(const Json& document, QStringList& errors);
    // The top-level list of key paths called `name`; empty when there is none.
    static tl::expected<QStringList, QString> pathList(const Json& document, const char* name);
    // [A-Za-z_][A-Za-z0-9_]*.
    static bool isIdentifier(QStringView name);

  private:
    static void collect(const Json& group, const QString& prefix, std::vector<Entry>& out,
                        QStringList& errors);
};

}  // namespace velqor
