#pragma once

#include <QHash>
#include <cstddef>
#include <functional>
#include <typeinfo>

namespace velqor {

// The argument of one member of a holder family, type-erased so that members
// of any family can be keys of one map. Two arguments are equal when they have
// the same type and compare equal.
class FamilyArg {
  public:
    virtual ~FamilyArg() = default;
    virtual bool equals(const FamilyArg& other) const = 0;
    virtual std::size_t hash() const = 0;
};

template <class A>
class FamilyArgOf : public FamilyArg {
  public:
    explicit FamilyArgOf(A value) : value(std::move(value)) {}

    bool equals(const FamilyArg& other) const override {
        const auto* same = dynamic_cast<const FamilyArgOf<A>*>(&other);
        return same && same->value == value;
    }
    std::size_t hash() const override {
        if constexpr (requires(const A& a) { std::hash<A>{}(a); }) {
            return std::hash<A>{}(value);
        } else {
            return static_cast<std::size_t>(qHash(value));
        }
    }

    A value;
};

}  // namespace velqor
