#pragma once

#include <QString>

namespace velqor {

// The text shown for a core log record: the record without its first two
// space-separated fields. The text is split at every single space (runs of
// spaces give empty fields); with more than two fields the rest is joined
// back with single spaces, otherwise the last field is shown.
QString extractMessage(const QString& text);

}  // namespace velqor
