#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

#include "core/localization/AppLocale.h"
#include "core/localization/TranslationLoadFailure.h"

namespace velqor {

class LocaleTableStore;
class Translations;

// Keeps the string tree of the current locale: each `load` builds the tree of
// the given locale and makes it current. A load that fails is recorded and the
// last tree built successfully stays current; a load overtaken by a later one
// changes nothing. There is nothing current before the first successful load.
class TranslationsLoader : public QObject {
    Q_OBJECT

  public:
    // `store` defaults to the application's tables and must outlive the loader.
    explicit TranslationsLoader(LocaleTableStore* store = nullptr, QObject* parent = nullptr);
    ~TranslationsLoader() override;

    const std::shared_ptr<const Translations>& current() const { return current_; }
    const std::optional<TranslationLoadFailure>& lastFailure() const { return lastFailure_; }
    bool isLoading() const { return loading_; }

    // Builds and applies the locale's tree; true when it became current.
    QCoro::Task<bool> load(AppLocale locale);

  signals:
    // The current tree, the failure or the loading state changed.
    void changed();

  private:
    LocaleTableStore* store_;
    std::shared_ptr<const Translations> current_;
    std::optional<TranslationLoadFailure> lastFailure_;
    bool loading_ = false;
    quint64 generation_ = 0;
};

}  // namespace velqor
