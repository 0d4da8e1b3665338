#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/localization/TranslationDefinition.h"
#include "core/localization/TranslationParameter.h"

namespace velqor {

// Reads one entry of a string-table file. `parameters` is null while the
// base file itself is read: its parameters come from the entries. References
// are checked against `index` (key path to key).
class TranslationEntryReader {
  public:
    using Json = nlohmann::ordered_json;

    TranslationEntryReader(QString path, const QHash<QString, int>& index,
                           const std::vector<TranslationParameter>* parameters, bool isBase)
        : path_(std::move(path)), index_(index), parameters_(parameters), isBase_(isBase) {}

    // The kind an entry's value has; none when it is no entry.
    static std::optional<TranslationKind> kindOf(const Json& value);

    QStringList errors;
    std::vector<TranslationParameter> declared;  // base file only

    std::optional<TranslationDefinition> read(const Json& value);

  private:
    QString path_;
    const QHash<QString, int>& index_;
    const std::vector<TranslationParameter>* parameters_;
    bool isBase_;
    std::vector<TranslationParameter> links_;  // base file: the links of a rich entry

    void fail(const QString& message) { errors << QStringLiteral("[%1] %2").arg(path_, message); }

    bool checkEntryKeys(const Json& value, TranslationKind kind);
    bool readDeclaredParameters(const Json& value);
    std::vector<TranslationPiece> readTemplate(const QString& text, QSet<int>& used);
    void checkAllUsed(const QSet<int>& used);
    void readTemplateEntry(const Json& value, TranslationDefinition& def);
    void readPluralEntry(const Json& value, TranslationDefinition& def);
    int readReference(const Json& value);
    void readRichEntry(const Json& value, TranslationDefinition& def);
    void readComposedEntry(const Json& value, TranslationDefinition& def);
};

}  // namespace velqor
