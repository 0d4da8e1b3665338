#pragma once

#include <Qt>
#include <array>

namespace velqor {

// Key sets shared by keyboard handlers.
struct KeyboardConst {
    static constexpr std::array<Qt::Key, 2> verticalArrows{Qt::Key_Up, Qt::Key_Down};
    static constexpr std::array<Qt::Key, 3> select{Qt::Key_Select, Qt::Key_Enter, Qt::Key_Tab};

    static bool isVerticalArrow(int key) { return contains(verticalArrows, key); }
    // Return counts as Enter: both keys are Enter on a desktop keyboard.
    static bool isSelect(int key) { return key == Qt::Key_Return || contains(select, key); }

  private:
    template <std::size_t N>
    static bool contains(const std::array<Qt::Key, N>& keys, int key) {
        for (auto candidate : keys) {
            if (candidate == key) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace velqor
