#pragma once

#include <QString>

#include "features/profile/widget/json_editor/JsonPath.h"

namespace velqor {

// One visible row of the editor's tree: the root, or an object member or
// list element below an expanded row, made when asked for.
struct JsonEditorRow {
    enum class Kind { object, list, scalar };

    JsonPath path;
    QString pathText;
    QString keyPath;
    int depth = 0;
    Kind kind = Kind::scalar;
    // The key is a list index (plain text) rather than a member key (a field).
    bool inList = false;
    QString keyText;
    bool expanded = false;
    // Object rows: the collapsed summary; list rows: "[<n>]".
    QString summary;
    // Scalar rows: what the value field shows and the value's JSON type
    // ("string", "number", "boolean", "null").
    QString valueText;
    QString valueType;
    bool boolValue = false;
};

}  // namespace velqor
