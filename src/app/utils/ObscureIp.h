#pragma once

#include <QString>

namespace velqor {

// Masks an IP address for display: a dotted address keeps its first and last
// piece ("1.*.*.4"); otherwise a colon address keeps its first group and
// replaces every character of the others by "*"; anything else, the empty text
// included, gives "*.*.*.*".
QString obscureIp(const QString& address);

}  // namespace velqor
