#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/channel/BinaryMessenger.h"

namespace velqor::platform {

class PluginRegistrar;

// The registry of platform services. The host registers each plug-in through
// a registrar; libApp looks the services up by interface type. One instance
// per process, owned by the host (or by a test), shared with libApp through
// this shared library.
class PluginRegistry {
  public:
    explicit PluginRegistry(BinaryMessenger* messenger) : messenger_(messenger) {}

    // Hands out the registrar of one plug-in; the key is recorded in order.
    std::unique_ptr<PluginRegistrar> registrarFor(const QString& key);
    const QStringList& registeredKeys() const { return keys_; }

    BinaryMessenger* messenger() const { return messenger_; }

    template <typename T>
    void publish(std::shared_ptr<T> service) {
        services_[typeid(T).name()] = std::shared_ptr<void>(service, service.get());
    }

    template <typename T>
    std::shared_ptr<T> service() const {
        const auto it = services_.find(typeid(T).name());
        if (it == services_.end()) {
            return nullptr;
        }
        return std::static_pointer_cast<T>(it->second);
    }

  private:
    BinaryMessenger* messenger_;
    QStringList keys_;
    std::map<std::string, std::shared_ptr<void>> services_;
};

// What one plug-in receives at registration.
class PluginRegistrar {
  public:
    PluginRegistrar(PluginRegistry* registry, QString key)
        : registry_(registry), key_(std::move(key)) {}

    const QString& key() const { return key_; }
    BinaryMessenger* messenger() const { return registry_->messenger(); }

    template <typename T>
    void publish(std::shared_ptr<T> service) {
        registry_->publish<T>(std::move(service));
    }

  private:
    PluginRegistry* registry_;
    QString key_;
};

}  // namespace velqor::platform
