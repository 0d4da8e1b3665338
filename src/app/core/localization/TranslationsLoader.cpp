/*
 * Builds a locale's tree in a coroutine and publishes the outcome through changed(), which fires
 * once when a load starts and again when it finishes without being overtaken. Loads may overlap; a
 * counter shared by them decides which one may write the results.
 */
#include "core/localization/TranslationsLoader.h"

#include <QPointer>

#include "core/localization/LocaleTableStore.h"
#include "core/localization/Translations.h"
#include "core/logger/Logger.h"

namespace velqor {

TranslationsLoader::TranslationsLoader(LocaleTableStore* store, QObject* parent)
    : QObject(parent), store_(store != nullptr ? store : &LocaleTableStore::shared()) {}

TranslationsLoader::~TranslationsLoader() = default;

QCoro::Task<bool> TranslationsLoader::load(AppLocale locale) {
    const quint64 generation = ++generation_;
    QPointer<TranslationsLoader> self(this);
    loading_ = true;
    emit changed();
    auto result = co_await locale.build(*store_);
    // The loader may be destroyed while the build is suspended, so self is tested before any
    // member is read. If load 2 starts during load 1, load 1 resumes with 1 != 2 and leaves
    // loading_ to load 2.
    if (!self || generation != self->generation_) {
        co_return false;  // overtaken by a later load
    }
    self->loading_ = false;
    if (!result) {
        Logger::named(QStringLiteral("TranslationsLoader"))
            .warning(
                QStringLiteral("keeping the current strings: %1").arg(result.error().message()),
                AnyError::of(ErrorKind::failure, result.error().message()));
        self->lastFailure_ = result.error();
        emit self->changed();
        co_return false;
    }
    self->current_ = std::move(*result);
    self->lastFailure_.reset();
    emit self->changed();
    co_return true;
}

}  // namespace velqor
