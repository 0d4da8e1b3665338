// velqor-stringgen: checks the string-table data files and writes the typed
// accessors of the string tree.
//
//   velqor-stringgen --out <dir> <base.json> [<locale.json> ...]
//
// The base (English) table defines every key; each locale table must hold
// every key that is not English-only, with the kinds and parameters of the
// base. Any problem fails the build. Files are written only when their
// content changes, so an unchanged table rebuilds nothing.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

#include "AccessorEmitter.h"
#include "core/localization/TranslationFileParser.h"

namespace {

void report(const QString& file, const QStringList& errors) {
    for (const auto& error : errors) {
        std::fprintf(stderr, "%s: error: %s\n", qPrintable(file), qPrintable(error));
    }
}

bool readFile(const QString& path, QByteArray& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(path, {QStringLiteral("cannot be read: %1").arg(file.errorString())});
        return false;
    }
    out = file.readAll();
    return true;
}

bool writeIfChanged(const QString& path, const QString& content) {
    const QByteArray bytes = content.toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) {
        return true;
    }
    existing.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        report(path, {QStringLiteral("cannot be written: %1").arg(file.errorString())});
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || args[0] != QStringLiteral("--out")) {
        std::fprintf(stderr,
                     "usage: velqor-stringgen --out <dir> <base.json> [<locale.json> ...]\n");
        return 2;
    }
    const QString outDir = args[1];
    const QString basePath = args[2];
    const QStringList localePaths = args.mid(3);

    QByteArray bytes;
    if (!readFile(basePath, bytes)) {
        return 1;
    }
    auto base = velqor::TranslationFileParser::parseBase(bytes);
    if (!base) {
        report(basePath, base.error());
        return 1;
    }
    bool ok = true;
    for (const auto& path : localePaths) {
        if (!readFile(path, bytes)) {
            ok = false;
            continue;
        }
        auto table = velqor::TranslationFileParser::parseLocale(bytes, *base, true);
        if (!table) {
            report(path, table.error());
            ok = false;
        }
    }
    QStringList errors;
    const auto files = velqor::stringgen::AccessorEmitter(*base->schema).generate(errors);
    if (!errors.isEmpty()) {
        report(basePath, errors);
        return 1;
    }
    if (!ok) {
        return 1;
    }
    if (!QDir().mkpath(outDir)) {
        report(outDir, {QStringLiteral("cannot be created")});
        return 1;
    }
    for (const auto& [name, content] : files) {
        if (!writeIfChanged(outDir + QLatin1Char('/') + name, content)) {
            return 1;
        }
    }
    return 0;
}
