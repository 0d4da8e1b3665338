#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace velqor {

// A QR code's square of modules (true = dark), encoded from UTF-8 text with
// medium error correction at the smallest version that holds it.
class QrCode {
  public:
    // None when the text is too long for any version.
    static std::optional<QrCode> encode(const QString& text);

    int size() const { return size_; }
    bool isDark(int x, int y) const { return modules_[static_cast<std::size_t>(y * size_ + x)]; }

  private:
    int size_ = 0;
    std::vector<bool> modules_;
};

}  // namespace velqor
