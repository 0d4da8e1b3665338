#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>

namespace velqor::testing {

// The first object named `name` under `root`, through the visual tree too:
// items that a Repeater, a Loader or a StackView creates may have no object
// parent.
inline QObject* findObject(QObject* root, const QString& name) {
    if (root == nullptr) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QObject* child : root->children()) {
        if (QObject* found = findObject(child, name)) {
            return found;
        }
    }
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems()) {
            if (child->parent() != root) {
                if (QObject* found = findObject(child, name)) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

template <class T>
T* findObject(QObject* root, const QString& name) {
    return qobject_cast<T*>(findObject(root, name));
}

}  // namespace velqor::testing
