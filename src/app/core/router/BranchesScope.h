#pragma once

#include <QStringList>

namespace velqor {

// The shell's branch names; each branch root page sits in a focus scope of
// its branch's name, so a branch keeps its focused control while another is
// shown (the scopes themselves are the shell view's FocusScope items).
struct BranchesScope {
    static const QStringList& names() {
        static const QStringList branches{"home", "profiles", "settings", "logs", "about"};
        return branches;
    }
};

}  // namespace velqor
