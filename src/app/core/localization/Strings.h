#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "core/localization/QtTranslations.h"
#include "core/localization/StringTable.h"

namespace velqor {

class Translations;

// The interface texts for QML (registered as the singleton `Strings`). It
// shows the current string tree through `tr` (see StringTable), which is
// replaced whenever the tree changes so that every binding reading it is
// evaluated again. It also puts Qt's own texts into the tree's language and
// tells whether the interface is laid out right to left.
class Strings : public QObject {
    Q_OBJECT
    Q_PROPERTY(velqor::StringTable* tr READ tr NOTIFY translationsChanged)
    Q_PROPERTY(QString locale READ locale NOTIFY translationsChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY translationsChanged)

  public:
    // Starts with the English tree.
    explicit Strings(QObject* parent = nullptr);
    ~Strings() override;

    const std::shared_ptr<const Translations>& translations() const { return translations_; }
    void setTranslations(std::shared_ptr<const Translations> translations);

    StringTable* tr() const { return table_; }
    // The current locale's name ("ptBr").
    QString locale() const;
    bool rightToLeft() const;

  signals:
    void translationsChanged();

  private:
    std::shared_ptr<const Translations> translations_;
    QPointer<StringTable> table_;
    QtTranslations qtTranslations_;
};

}  // namespace velqor
