#pragma once

#include <QString>
#include <memory>

#include "core/state/HolderOptions.h"
#include "core/state/ProviderDef.h"
#include "core/state/ProviderKey.h"

namespace velqor {

// The untyped part of every holder declaration (Provider, FutureProvider,
// StreamProvider, NotifierProvider and family members). Declarations are
// cheap to copy; copies are the same holder.
class ProviderBase {
  public:
    const QString& name() const { return def_->name; }
    const HolderOptions& options() const { return def_->options; }
    ProviderKey key() const { return def_->key(); }
    const std::shared_ptr<const ProviderDef>& def() const { return def_; }

  protected:
    explicit ProviderBase(std::shared_ptr<const ProviderDef> def) : def_(std::move(def)) {}

    static std::shared_ptr<const ProviderDef> makeDef(QString name, HolderOptions options,
                                                      ProviderDef::Factory create);
    // Top-level declarations make themselves known by name (for QML).
    void registerByName() const;

  private:
    std::shared_ptr<const ProviderDef> def_;
};

}  // namespace velqor
