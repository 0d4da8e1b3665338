// Not a fuzz target: the writer of the kill test. `write <file>` changes
// preferences of every kind as fast as it can until it is killed; `check
// <file>` opens the store as the application does and says whether the file
// was readable and which leftovers were cleared ("clean", "cleared <n>" or
// "damaged: <note>", exit status 0 only for a readable file).
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTextStream>
#include <cstdio>

#include "platform/preferences/JsonFilePreferenceStore.h"

using velqor::platform::JsonFilePreferenceStore;
using velqor::platform::PreferenceValue;

namespace {

template <class T>
T now(QCoro::Task<T> task) {
    std::optional<T> out;
    [](QCoro::Task<T> t, std::optional<T>& o) -> QCoro::Task<void> { o = co_await t; }(
                                                  std::move(task), out);
    return std::move(*out);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: PreferenceWriteLoop write|check <file>\n", stderr);
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    JsonFilePreferenceStore store(QString::fromLocal8Bit(argv[2]));
    const auto notes = now(store.open());
    if (!notes) {
        std::printf("unreadable: %s\n", qPrintable(notes.error()));
        return 1;
    }
    if (mode == QLatin1String("check")) {
        int cleared = 0;
        for (const auto& note : *notes) {
            if (note.contains(QLatin1String("not a JSON object"))) {
                std::printf("damaged: %s\n", qPrintable(note));
                return 1;
            }
            cleared += note.startsWith(QLatin1String("removed"));
        }
        std::printf(cleared == 0 ? "clean\n" : "cleared %d\n", cleared);
        return 0;
    }
    for (qint64 i = 0;; ++i) {
        const QString key = QStringLiteral("key-%1").arg(i % 40);
        PreferenceValue value;
        switch (i % 4) {
            case 0:
                value = QString(static_cast<int>(i % 300), QLatin1Char('v'));
                break;
            case 1:
                value = (i % 3) == 0;
                break;
            case 2:
                value = i;
                break;
            default:
                value = QStringList{QStringLiteral("a"), QString::number(i)};
                break;
        }
        const auto written = now(i % 17 == 0 ? store.remove(key) : store.set(key, value));
        if (!written) {
            std::printf("write failed: %s\n", qPrintable(written.error()));
            return 1;
        }
    }
}
