#pragma once

#include <QString>
#include <QStringList>

#include "features/common/widget/DialogModel.h"

namespace velqor {

// The smart-proxy domain editor: a multi-line field that starts with the
// user's domains, one per line. Save closes with the parsed list (a
// QStringList, empty too); Cancel or a dismissal with nothing.
class SmartProxyDomainsDialogModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(QString initialText READ initialText CONSTANT)

  public:
    explicit SmartProxyDomainsDialogModel(const QStringList& domains);

    QString initialText() const { return initialText_; }

    QUrl componentUrl() const override;

    Q_INVOKABLE void save(const QString& text);
    Q_INVOKABLE void cancel() { finish(std::nullopt); }

  private:
    QString initialText_;
};

}  // namespace velqor
