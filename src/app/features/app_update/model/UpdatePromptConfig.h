#pragma once

#include <QString>
#include <QUrl>

namespace velqor {

// What the update prompt works with: the appcast to ask (empty when the
// build names no repository, and then nothing is asked) and the language of
// the interface its texts are in.
struct UpdatePromptConfig {
    QUrl appcastUrl;
    QString languageCode;

    // "<raw>/<owner>/<name>/main/appcast.xml"; empty when any part is empty.
    static QUrl appcastAt(const QString& rawBase, const QString& owner, const QString& name);

    friend bool operator==(const UpdatePromptConfig&, const UpdatePromptConfig&) = default;
};

}  // namespace velqor
