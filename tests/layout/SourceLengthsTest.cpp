#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

// The lengths a reader can take in at once: no source file outside the tests
// over 600 lines, no function over 100 (from the line of its opening brace
// to the line of its closing one). Table literals (a brace after "=", or
// after a name) are data, not functions, and are not counted.

namespace {

constexpr int kMaxFileLines = 600;
constexpr int kMaxFunctionLines = 100;

// Files and functions still waiting for their split, each with why. A file
// or function that shrinks under the limits leaves this list with it.
const QStringList& knownLongFiles() {
    static const QStringList list{
        // The profile parser: download and expansion, headers, content.
        QStringLiteral("src/app/features/profile/data/ProfileParser.cpp"),
        // One mixed-port connection: handshakes, relay, datagrams, redirects.
        QStringLiteral("proxy-core/front/FrontConnection.cpp"),
    };
    return list;
}

// "<path>:<function header end>" as the failure message names them.
const QStringList& knownLongFunctions() {
    static const QStringList list{
        QStringLiteral("src/app/features/profile/data/ProfileParser.cpp:ProfileParser::parse"),
        QStringLiteral("src/app/core/http_client/HttpTransfer.cpp:HttpTransfer::send"),
        QStringLiteral("bench/CoreScaleBench.cpp:measure"),
        QStringLiteral("proxy-core/front/HttpProxyRequest.cpp:HttpProxyRequest::parse"),
    };
    return list;
}

// Folders not measured yet.
const QStringList& knownLongFolders() {
    static const QStringList list;
    return list;
}

bool excused(const QString& path, const QStringList& names) {
    for (const auto& folder : knownLongFolders()) {
        if (path.startsWith(folder)) {
            return true;
        }
    }
    return names.contains(path);
}

// The text with comments, string and character literals blanked, line
// breaks kept, so that braces and lines can be counted.
QString code(const QString& text) {
    static const QRegularExpression rawStart(
        QStringLiteral(R"re(^(?:u8|u|U|L)?R"([^(\s]{0,16})\()re"));
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    const auto keepBreaks = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k) {
            if (text[k] == QLatin1Char('\n')) {
                out += QLatin1Char('\n');
            }
        }
    };
    const auto wordBefore = [&](qsizetype i) {
        return i > 0 && (text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('_'));
    };
    for (qsizetype i = 0; i < n;) {
        const QStringView rest = QStringView(text).mid(i);
        if (rest.startsWith(QLatin1String("//"))) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
            continue;
        }
        if (rest.startsWith(QLatin1String("/*"))) {
            qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            keepBreaks(i, end);
            i = end;
            continue;
        }
        if (!wordBefore(i)) {
            const auto raw = rawStart.match(rest.left(24));
            if (raw.hasMatch()) {
                const QString close = QLatin1Char(')') + raw.captured(1) + QLatin1Char('"');
                qsizetype end = text.indexOf(close, i + raw.capturedLength());
                end = end < 0 ? n : end + close.size();
                out += QLatin1String("\"\"");
                keepBreaks(i, end);
                i = end;
                continue;
            }
        }
        const QChar c = text[i];
        // A quote after a digit or letter separates digits (1'000).
        if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !wordBefore(i))) {
            qsizetype j = i + 1;
            while (j < n && text[j] != c && text[j] != QLatin1Char('\n')) {
                j += text[j] == QLatin1Char('\\') ? 2 : 1;
            }
            out += c;
            out += c;
            i = j + 1;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

struct Function {
    QString header;
    int firstLine = 0;
    int lastLine = 0;
};

// What a brace at namespace or class level opens, from the text before it.
enum class Opens { scope, function, initialiser, other };

Opens classify(const QString& header) {
    static const QRegularExpression scope(
        QStringLiteral(
            R"re(\bnamespace\b|\bextern\s*""|^(?:template\s*<.*>\s*)?(?:class|struct|union)\b[^(]*$)re"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression enumeration(QStringLiteral(R"re(\benum\b)re"));
    static const QRegularExpression endsLikeFunction(QStringLiteral(
        R"re((?:\)|\bconst|\boverride|\bnoexcept|\bfinal|\bmutable|\btry|->\s*[\w:<>,\s*&]+)\s*$)re"));
    static const QRegularExpression endsWithName(QStringLiteral(R"re([\w>\]]\s*$)re"));
    if (scope.match(header).hasMatch()) {
        return Opens::scope;
    }
    if (enumeration.match(header).hasMatch()) {
        return Opens::other;
    }
    if (!endsLikeFunction.match(header).hasMatch()) {
        // A braced initialiser: a member's in a constructor's list, or a
        // table after its name.
        return endsWithName.match(header).hasMatch() ? Opens::initialiser : Opens::other;
    }
    // A lambda bound to a name, or a table of them.
    const qsizetype open = header.indexOf(QLatin1Char('('));
    if (open < 0 || (header.left(open).contains(QLatin1Char('=')) &&
                     !header.contains(QLatin1String("operator")))) {
        return Opens::other;
    }
    return Opens::function;
}

// The functions of a source text with the lines they span: bodies opened at
// namespace or class level (members defined in their class included).
std::vector<Function> functionsOf(const QString& text) {
    struct Open {
        Opens kind;
        int line;
        QString header;
    };
    const QString plain = code(text);
    std::vector<Open> open;
    std::vector<Function> functions;
    QString header;
    int line = 1;
    for (const QChar c : plain) {
        const bool atScope = open.empty() || open.back().kind == Opens::scope;
        if (c == QLatin1Char('\n')) {
            ++line;
        }
        if (c == QLatin1Char('{')) {
            if (!atScope) {
                open.push_back({Opens::other, line, {}});
                continue;
            }
            const QString trimmed = header.trimmed();
            const Opens kind = classify(trimmed);
            open.push_back({kind, line, trimmed});
            if (kind == Opens::scope) {
                header.clear();
            }
        } else if (c == QLatin1Char('}')) {
            if (open.empty()) {
                continue;
            }
            const Open closed = open.back();
            open.pop_back();
            if (!open.empty() && open.back().kind != Opens::scope) {
                continue;
            }
            if (closed.kind == Opens::function) {
                functions.push_back({closed.header, closed.line, line});
            }
            if (closed.kind == Opens::initialiser) {
                header += QLatin1String("{}");
            } else {
                header.clear();
            }
        } else if (atScope) {
            if (c == QLatin1Char(';')) {
                header.clear();
            } else {
                header += c;
            }
        }
    }
    return functions;
}

// The qualified name a function header ends its name with ("Foo::bar"):
// the last name before a parenthesis outside parentheses, past the
// qualifiers that take one.
QString nameOf(const QString& header) {
    static const QRegularExpression name(
        QStringLiteral(R"re(([\w:~]*operator\s*(?:\(\)|[^\w\s(]+)|[\w:~]+)\s*\()re"));
    static const QStringList qualifiers{"noexcept", "decltype", "requires", "alignas"};
    // A constructor's member list is not part of its name.
    QString signature = header;
    int depth = 0;
    bool closed = false;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QChar c = header[i];
        depth += c == QLatin1Char('(') ? 1 : c == QLatin1Char(')') ? -1 : 0;
        closed = closed || (depth == 0 && c == QLatin1Char(')'));
        const bool single = c == QLatin1Char(':') && (i == 0 || header[i - 1] != c) &&
                            (i + 1 == header.size() || header[i + 1] != c);
        if (closed && depth == 0 && single) {
            signature = header.left(i);
            break;
        }
    }
    QString last;
    auto matches = name.globalMatch(signature);
    while (matches.hasNext()) {
        const auto match = matches.next();
        const QString before = signature.left(match.capturedStart());
        const bool outside = before.count(QLatin1Char('(')) == before.count(QLatin1Char(')'));
        if (outside && !qualifiers.contains(match.captured(1))) {
            last = match.captured(1);
        }
    }
    return last;
}

QStringList sourceFiles(const QDir& root) {
    QStringList files;
    for (const char* folder :
         {"src", "proxy-core", "tunnel-helper", "stand-ins", "tools", "bench", "fuzz"}) {
        QDirIterator it(root.filePath(QLatin1String(folder)), {"*.h", "*.cpp", "*.in"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files << root.relativeFilePath(it.next());
        }
    }
    files.sort();
    return files;
}

QString read(const QDir& root, const QString& path) {
    QFile file(root.filePath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

int lineCount(const QString& text) {
    return static_cast<int>(text.count(QLatin1Char('\n'))) +
           (text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? 0 : 1);
}

}  // namespace

TEST(SourceLengths, NoFileOrFunctionOutsideTheTestsIsTooLong) {
    const QDir root(qEnvironmentVariable("VELQOR_SOURCE_DIR"));
    const QStringList files = sourceFiles(root);
    ASSERT_GT(files.size(), 100) << "no sources under " << root.path().toStdString();
    QStringList tooLong;
    for (const auto& path : files) {
        const QString text = read(root, path);
        if (const int lines = lineCount(text);
            lines > kMaxFileLines && !excused(path, knownLongFiles())) {
            tooLong << QStringLiteral("%1: %2 lines").arg(path).arg(lines);
        }
        if (path.endsWith(QLatin1String(".in"))) {
            continue;
        }
        for (const auto& function : functionsOf(text)) {
            const int lines = function.lastLine - function.firstLine + 1;
            const QString name = path + QLatin1Char(':') + nameOf(function.header);
            if (lines > kMaxFunctionLines && !excused(path, {}) &&
                !knownLongFunctions().contains(name)) {
                tooLong << QStringLiteral("%1 (line %2): %3 lines")
                               .arg(name)
                               .arg(function.firstLine)
                               .arg(lines);
            }
        }
    }
    EXPECT_TRUE(tooLong.isEmpty())
        << "over " << kMaxFileLines << " lines a file or " << kMaxFunctionLines << " a function:\n"
        << tooLong.join(QLatin1Char('\n')).toStdString();
}

// The reader behind the rule, on the shapes that must and must not count.
TEST(SourceLengths, FunctionsAreFoundAndTablesAreNot) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::pair<std::string, int>> functions;  // name, lines
    };
    const std::vector<Case> cases{
        {"free function", "int f(int a) {\n  return a;\n}\n", {{"f", 3}}},
        {"member defined outside",
         "namespace n {\nQString A::b() const {\n  x();\n  y();\n}\n}  // namespace n\n",
         {{"A::b", 4}}},
        {"member defined in its class",
         "class A {\n  public:\n    void b() {\n        c();\n    }\n};\n",
         {{"b", 3}}},
        {"constructor with braced members",
         "A::A(int a)\n    : b_{a},\n      c_(a) {\n  d();\n}\n",
         {{"A::A", 3}}},
        {"table literals",
         "const std::vector<int> t{\n1,\n2};\nstatic const QStringList l = {\n\"a\"};\n",
         {}},
        {"braces in comments and texts",
         "void f() {\n  // }\n  g(\"}\", '{');\n  /* { */\n}\n",
         {{"f", 5}}},
        {"raw string", "void f() {\n  h(R\"x(})x\");\n}\n", {{"f", 3}}},
        {"operator and a macro before it",
         "Q_DECLARE_METATYPE(X)\nbool operator==(const A& a, const A& b) noexcept(true) {\n  "
         "return "
         "a.x == b.x;\n}\n",
         {{"operator==", 3}}},
        {"enum and lambda inside",
         "enum class E {\na,\nb };\nvoid f() {\n  [] {\n  }();\n}\n",
         {{"f", 4}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, int>> found;
        for (const auto& function : functionsOf(QString::fromUtf8(c.text))) {
            found.emplace_back(nameOf(function.header).toStdString(),
                               function.lastLine - function.firstLine + 1);
        }
        EXPECT_EQ(found, c.functions) << c.name;
    }
}
