#include "AccessorEmitter.h"

#include <QSet>
#include <QStringList>
#include <vector>

namespace velqor::stringgen {

namespace {

const QSet<QString>& reservedWords() {
    static const QSet<QString> words = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
        "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
        "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
        "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
        "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
        "if", "import", "inline", "int", "long", "module", "mutable", "namespace", "new",
        "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected",
        "public", "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof",
        "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
        "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union",
        "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
        // Qt's keyword macros
        "signals", "slots", "emit", "foreach", "forever"};
    return words;
}

// The C++ name of a segment: the segment, with "_" appended where it is a
// reserved word ("delete" -> "delete_").
QString identifier(const QString& segment) {
    return reservedWords().contains(segment) ? segment + QLatin1Char('_') : segment;
}

QString upperFirst(const QString& segment) {
    return segment.isEmpty() ? segment : segment.left(1).toUpper() + segment.mid(1);
}

QString className(const QString& groupPath) {
    QString name = QStringLiteral("Translations");
    for (const auto& segment : groupPath.split(QLatin1Char('.'))) {
        name += upperFirst(segment);
    }
    return name + QStringLiteral("En");
}

QString enumeratorName(const QString& path) {
    QString name = path;
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return name;
}

QString cppString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
        }
        out += c;
    }
    return out + QLatin1Char('"');
}

struct Group {
    QString path;                   // empty for the root
    std::vector<QString> children;  // child group segments, in key order
    std::vector<int> leaves;        // typed keys ending in this group, in key order
};

QString parameterDeclaration(const TranslationParameter& parameter) {
    const QString name = identifier(parameter.name);
    switch (parameter.type) {
        case TranslationParameter::Type::integer:
            return QStringLiteral("qint64 ") + name;
        case TranslationParameter::Type::text:
            return QStringLiteral("const QString& ") + name;
        case TranslationParameter::Type::any:
            return QStringLiteral("const QVariant& ") + name;
        case TranslationParameter::Type::link:
            return QStringLiteral("const SpanBuilder& ") + name;
    }
    return {};
}

QString parameterText(const TranslationParameter& parameter) {
    const QString name = identifier(parameter.name);
    switch (parameter.type) {
        case TranslationParameter::Type::integer:
            return QStringLiteral("QString::number(%1)").arg(name);
        case TranslationParameter::Type::text:
            return name;
        case TranslationParameter::Type::any:
            return name + QStringLiteral(".toString()");
        case TranslationParameter::Type::link:
            return name;
    }
    return {};
}

QString lastSegment(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
}

// Groups: every prefix of a key path that is not marked key-path-only,
// children in the order of their first key. The root comes first.
std::vector<Group> typedGroups(const TranslationSchema& schema) {
    std::vector<Group> groups;
    QHash<QString, size_t> groupIndex;
    groups.push_back({});
    groupIndex.insert(QString(), 0);
    const auto groupOf = [&](const QString& path) -> Group& {
        return groups[groupIndex.value(path)];
    };
    for (int key = 0; key < schema.size(); ++key) {
        const auto& info = schema.key(key);
        const QStringList segments = info.path.split(QLatin1Char('.'));
        QString parent;
        bool typed = true;
        for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
            const QString path = parent.isEmpty() ? segments[i] : parent + '.' + segments[i];
            if (schema.isKeyPathOnlyGroup(path)) {
                typed = false;
                break;
            }
            if (!groupIndex.contains(path)) {
                groupIndex.insert(path, groups.size());
                groups.push_back({path, {}, {}});
                groupOf(parent).children.push_back(segments[i]);
            }
            parent = path;
        }
        if (typed && !info.keyPathOnly) {
            groupOf(parent).leaves.push_back(key);
        }
    }
    return groups;
}

// Names inside one class must not collide after reserved-word mangling, nor
// the enumerators of two keys.
void checkNames(const TranslationSchema& schema, const std::vector<Group>& groups,
                QStringList& errors) {
    for (const auto& group : groups) {
        // the generated members
        QSet<QString> names = {QStringLiteral("source_")};
        if (group.path.isEmpty()) {
            names.insert(QStringLiteral("source"));
        }
        for (const auto& child : group.children) {
            names.insert(QStringLiteral("m_") + child);
        }
        for (const auto& child : group.children) {
            if (names.contains(identifier(child))) {
                errors << QStringLiteral("[%1] gives the accessor name [%2] twice")
                              .arg(group.path, identifier(child));
            }
            names.insert(identifier(child));
        }
        for (int key : group.leaves) {
            const QString name = identifier(lastSegment(schema.key(key).path));
            if (names.contains(name)) {
                errors << QStringLiteral("[%1] gives the accessor name [%2] twice")
                              .arg(group.path, name);
            }
            names.insert(name);
        }
    }
    QSet<QString> enumerators;
    for (const auto& info : schema.keys()) {
        if (enumerators.contains(enumeratorName(info.path))) {
            errors << QStringLiteral("[%1] gives an enumerator name twice").arg(info.path);
        }
        enumerators.insert(enumeratorName(info.path));
    }
}

// TranslationKey.h: the key enumeration and the key paths.
QString keyHeader(const TranslationSchema& schema, size_t typedGroupCount) {
    QString keys = QStringLiteral(
        "#pragma once\n\n#include <array>\n#include <string_view>\n\nnamespace velqor {\n\n"
        "// Every key of the string tree, in table order.\nenum class TranslationKey : int {\n");
    for (const auto& info : schema.keys()) {
        keys += QStringLiteral("    %1,\n").arg(enumeratorName(info.path));
    }
    keys += QStringLiteral("};\n\ninline constexpr int kTranslationKeyCount = %1;\n")
                .arg(schema.size());
    keys += QStringLiteral("inline constexpr int kTranslationTypedGroupCount = %1;\n\n")
                .arg(typedGroupCount);
    keys += QStringLiteral(
        "// The key paths, indexed like TranslationKey.\n"
        "inline constexpr std::array<std::string_view, kTranslationKeyCount> kTranslationKeyPaths "
        "= {\n");
    for (const auto& info : schema.keys()) {
        keys += QStringLiteral("    %1,\n").arg(cppString(info.path));
    }
    keys += QStringLiteral("};\n\n}  // namespace velqor\n");
    return keys;
}

// The accessor of one key of the class `name`: its declaration into
// `header`, its definition into `source`.
void emitLeaf(const TranslationKeyInfo& info, const QString& name, QString& header,
              QString& source) {
    const QString leaf = identifier(lastSegment(info.path));
    const QString enumerator =
        QStringLiteral("k(TranslationKey::%1)").arg(enumeratorName(info.path));
    QStringList declarations;
    QStringList texts;
    for (const auto& parameter : info.parameters) {
        declarations << parameterDeclaration(parameter);
        texts << parameterText(parameter);
    }
    const QString resultType =
        info.kind == TranslationKind::rich ? QStringLiteral("TextSpan") : QStringLiteral("QString");
    QString body;
    switch (info.kind) {
        case TranslationKind::text:
        case TranslationKind::composed:
            body = QStringLiteral("source_.text(%1)").arg(enumerator);
            break;
        case TranslationKind::parameterised:
            body = QStringLiteral("source_.format(%1, {%2})").arg(enumerator, texts.join(", "));
            break;
        case TranslationKind::plural:
            body = QStringLiteral("source_.plural(%1, %2)")
                       .arg(enumerator, identifier(info.parameters.front().name));
            break;
        case TranslationKind::rich:
            body = QStringLiteral("source_.rich(%1, {%2})").arg(enumerator, texts.join(", "));
            break;
    }
    header +=
        QStringLiteral("    %1 %2(%3) const;\n").arg(resultType, leaf, declarations.join(", "));
    source += QStringLiteral("%1 %2::%3(%4) const { return %5; }\n\n")
                  .arg(resultType, name, leaf, declarations.join(", "), body);
}

// One group's class: its declaration into `header`, its members into
// `source`.
void emitGroup(const TranslationSchema& schema, const Group& group, QString& header,
               QString& source) {
    const bool isRoot = group.path.isEmpty();
    const QString name = isRoot ? QStringLiteral("TranslationTree") : className(group.path);
    if (isRoot) {
        header += QStringLiteral(
            "// The typed top of the string tree; `Translations` is its public face.\n"
            "// Groups are created on first access and kept for the tree's lifetime.\n");
    } else {
        header += QStringLiteral("// The group `%1`.\n").arg(group.path);
    }
    header += QStringLiteral("class %1 {\n  public:\n").arg(name);
    if (isRoot) {
        header += QStringLiteral("    explicit %1(TranslationSource source);\n").arg(name);
    } else {
        header += QStringLiteral("    explicit %1(const TranslationSource& source);\n").arg(name);
    }
    header += QStringLiteral(
                  "    ~%1();\n    %1(const %1&) = delete;\n"
                  "    %1& operator=(const %1&) = delete;\n\n")
                  .arg(name);
    if (isRoot) {
        header +=
            QStringLiteral("    const TranslationSource& source() const { return source_; }\n\n");
    }
    for (const auto& child : group.children) {
        const QString childPath = isRoot ? child : group.path + '.' + child;
        header += QStringLiteral("    const %1& %2() const;\n")
                      .arg(className(childPath), identifier(child));
        source += QStringLiteral(
                      "const %1& %2::%3() const {\n"
                      "    if (!m_%4) {\n        m_%4 = std::make_unique<%1>(source_);\n    }\n"
                      "    return *m_%4;\n}\n\n")
                      .arg(className(childPath), name, identifier(child), child);
    }
    for (int key : group.leaves) {
        emitLeaf(schema.key(key), name, header, source);
    }
    header += QStringLiteral("\n  private:\n");
    if (isRoot) {
        header += QStringLiteral("    TranslationSource source_;\n");
    } else {
        header += QStringLiteral("    const TranslationSource& source_;\n");
    }
    for (const auto& child : group.children) {
        const QString childPath = isRoot ? child : group.path + '.' + child;
        header += QStringLiteral("    mutable std::unique_ptr<%1> m_%2;\n")
                      .arg(className(childPath), child);
    }
    header += QStringLiteral("};\n\n");

    if (isRoot) {
        source +=
            QStringLiteral("%1::%1(TranslationSource source) : source_(std::move(source)) {}\n")
                .arg(name);
    } else {
        source += QStringLiteral("%1::%1(const TranslationSource& source) : source_(source) {}\n")
                      .arg(name);
    }
    source += QStringLiteral("%1::~%1() = default;\n\n").arg(name);
}

}  // namespace

std::map<QString, QString> AccessorEmitter::generate(QStringList& errors) const {
    const std::vector<Group> groups = typedGroups(schema_);
    checkNames(schema_, groups, errors);
    if (!errors.isEmpty()) {
        return {};
    }

    const QString banner = QStringLiteral(
        "// Generated by velqor-stringgen from src/app/gen/translations/en.json. Do not edit.\n");

    // TranslationGroups.h and .cpp
    QString header = banner;
    header += QStringLiteral(
        "#pragma once\n\n#include <QString>\n#include <QVariant>\n#include <memory>\n\n"
        "#include \"core/localization/SpanBuilder.h\"\n"
        "#include \"core/localization/TextSpan.h\"\n"
        "#include \"core/localization/TranslationSource.h\"\n\n"
        "namespace velqor {\n\n");
    for (size_t i = 1; i < groups.size(); ++i) {
        header += QStringLiteral("class %1;\n").arg(className(groups[i].path));
    }
    header += QLatin1Char('\n');

    QString source = banner;
    source += QStringLiteral(
        "#include \"gen/translations/TranslationGroups.h\"\n\n"
        "#include \"gen/translations/TranslationKey.h\"\n\n"
        "namespace velqor {\n\nnamespace {\n"
        "constexpr int k(TranslationKey key) { return static_cast<int>(key); }\n"
        "}  // namespace\n\n");

    for (const auto& group : groups) {
        emitGroup(schema_, group, header, source);
    }
    header += QStringLiteral("}  // namespace velqor\n");
    source += QStringLiteral("}  // namespace velqor\n");

    return {{QStringLiteral("TranslationKey.h"), banner + keyHeader(schema_, groups.size() - 1)},
            {QStringLiteral("TranslationGroups.h"), header},
            {QStringLiteral("TranslationGroups.cpp"), source}};
}

}  // namespace velqor::stringgen
