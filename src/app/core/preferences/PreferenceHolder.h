#pragma once

#include <memory>

#include "core/preferences/PreferenceDeclaration.h"
#include "core/preferences/PreferencesNotifier.h"
#include "core/state/NotifierProvider.h"

namespace velqor {

// Declares the holder of one typed preference from its declaration, in one line:
//
//   inline const PreferenceHolder<bool> silentStartProvider{
//       "silentStartProvider", PreferencesNotifier<bool>::create("silent_start", false)};
//
// State: the value T; notifier: PreferencesNotifier<T, P> (update, reset).
// Kept alive unless the declaration says `autoDispose`; a secret preference's
// value is never shown to observers. `declaration()` gives the key, default
// and converters (e.g. for an entry of the same preference).
template <typename T, typename P = T>
class PreferenceHolder : public NotifierProvider<PreferencesNotifier<T, P>> {
  public:
    using Declaration = PreferenceDeclaration<T, P>;

    PreferenceHolder(QString name, Declaration declaration)
        : PreferenceHolder(std::move(name),
                           std::make_shared<const Declaration>(std::move(declaration))) {}

    const Declaration& declaration() const { return *declaration_; }

  private:
    PreferenceHolder(QString name, std::shared_ptr<const Declaration> declaration)
        : NotifierProvider<PreferencesNotifier<T, P>>(
              std::move(name),
              [declaration] { return std::make_unique<PreferencesNotifier<T, P>>(*declaration); },
              {.autoDispose = declaration->autoDispose, .secret = declaration->isSecret}),
          declaration_(std::move(declaration)) {}

    std::shared_ptr<const Declaration> declaration_;
};

}  // namespace velqor
