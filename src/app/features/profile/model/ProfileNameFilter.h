#pragma once

#include <QString>
#include <QStringView>

namespace velqor {

// What a profile name keeps of the text a subscription server, a link or a
// pasted configuration gives it: line breaks and tabs become spaces (a
// CR LF pair one space); other control characters (C0, DEL, C1) and the
// bidirectional embedding, override and isolate characters (U+202A to
// U+202E, U+2066 to U+2069) are dropped. A name then neither breaks the row
// that shows it nor turns the text around it backwards.
class ProfileNameFilter {
  public:
    static QString clean(QStringView text);
};

}  // namespace velqor
