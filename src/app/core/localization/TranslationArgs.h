#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include "core/localization/SpanBuilder.h"

namespace velqor {

// The named arguments of an entry builder: values for template and plural
// parameters, span builders for the links of a rich text.
class TranslationArgs {
  public:
    TranslationArgs& set(const QString& name, QVariant value) {
        values_.insert(name, std::move(value));
        return *this;
    }
    TranslationArgs& link(const QString& name, SpanBuilder builder) {
        links_.insert(name, std::move(builder));
        return *this;
    }

    const QVariant* value(const QString& name) const {
        const auto it = values_.constFind(name);
        return it == values_.constEnd() ? nullptr : &*it;
    }
    const SpanBuilder* linkBuilder(const QString& name) const {
        const auto it = links_.constFind(name);
        return it == links_.constEnd() ? nullptr : &*it;
    }

  private:
    QHash<QString, QVariant> values_;
    QHash<QString, SpanBuilder> links_;
};

}  // namespace velqor
