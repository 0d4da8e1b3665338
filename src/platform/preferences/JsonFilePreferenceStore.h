#pragma once

#include <QMap>
#include <QString>

#include "platform/preferences/PreferenceStore.h"

namespace velqor::platform {

// The preference store as one JSON object in one file, keys as given. Kinds
// map onto JSON kinds: booleans, integers, reals (always written with a
// fraction, so they read back as reals), texts, and lists of texts as arrays.
// Every change rewrites the whole file through a temporary file and an atomic
// rename (AtomicFile); the file and its directory are for the owner only.
//
// A file that is not a JSON object (cut short, hand-edited, nested too
// deep, holding a number or text the reader cannot hold) does not stop the
// application: `open` keeps it beside the store as
// "<file>.corrupt-<time>", starts empty and says so in its notes, with the
// line and column where reading stopped. Values of other JSON kinds are
// skipped with a note. Temporary files of writes cut short are removed. A
// file that exists but cannot be read fails `open`.
class JsonFilePreferenceStore : public PreferenceStore {
  public:
    explicit JsonFilePreferenceStore(QString path);

    // $XDG_CONFIG_HOME/Velqor/preferences.json (or ~/.config/Velqor/preferences.json).
    static QString defaultPath();

    const QString& path() const { return path_; }

    QCoro::Task<tl::expected<QStringList, QString>> open() override;
    std::optional<PreferenceValue> get(const QString& key) const override;
    QStringList keys() const override;
    QCoro::Task<Result> set(QString key, PreferenceValue value) override;
    QCoro::Task<Result> remove(QString key) override;
    QCoro::Task<Result> clear() override;
    // "<file>.<suffix>", written atomically, for the owner only.
    QCoro::Task<tl::expected<QString, QString>> keepCopy(QString suffix) override;
    QString setAsideCopy() const override { return setAside_; }

  private:
    tl::expected<QStringList, QString> load();
    Result persist(const QMap<QString, PreferenceValue>& values) const;

    QString path_;
    bool opened_ = false;
    QString setAside_;
    QMap<QString, PreferenceValue> values_;
};

}  // namespace velqor::platform
