#pragma once

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>
#include <memory>
#include <optional>
#include <tl/expected.hpp>

namespace velqor {

class LocaleTableStore;
class Translations;
struct TranslationLoadFailure;

// The interface locales, in their fixed order (the index is the position).
// A value is stored and compared by its name ("ptBr"); its text form in log
// lines is "AppLocale." followed by the name.
class AppLocale {
  public:
    enum Value : quint8 { en, ar, es, fa, fr, id, ptBr, ru, tr, zhCn, zhTw };
    static constexpr int count = 11;

    constexpr AppLocale() = default;
    constexpr AppLocale(Value value) : value_(value) {}  // NOLINT: implicit on purpose
    constexpr operator Value() const { return value_; }
    constexpr int index() const { return value_; }

    // All values, in order.
    static const std::array<AppLocale, count>& values();
    static std::optional<AppLocale> fromName(QStringView name);

    QString name() const;
    QString languageCode() const;
    std::optional<QString> scriptCode() const;
    std::optional<QString> countryCode() const;
    // "AppLocale.<name>"
    QString toString() const;

    // The platform locale made of the language and country codes ("pt_BR", "en").
    QString platformLocaleName() const;
    QLocale platformLocale() const;
    // Whether the interface is laid out right to left (Arabic, Persian).
    bool isRightToLeft() const;

    // The stem of the locale's string-table file ("pt_BR" for pt_BR.json).
    QString tableName() const;

    // A new string tree for this locale. English is built in; another locale's
    // table is loaded on first use and stays loaded. Fails when that table
    // cannot be loaded; nothing falls back to English then.
    QCoro::Task<tl::expected<std::shared_ptr<const Translations>, TranslationLoadFailure>> build()
        const;
    QCoro::Task<tl::expected<std::shared_ptr<const Translations>, TranslationLoadFailure>> build(
        LocaleTableStore& store) const;

  private:
    Value value_ = en;
};

}  // namespace velqor
