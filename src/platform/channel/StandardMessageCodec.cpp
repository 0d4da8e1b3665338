/*
 * Converts an EncodableValue tree to bytes and back. Writing visits the variant and appends a type
 * byte followed by the content, recursing into lists and maps; Reader takes the same steps in
 * reverse, with one shared position moving through the input. The two halves must agree byte for
 * byte on type numbers, size forms and padding, so a change to one needs the same change in the
 * other. Padding depends on the offset in the whole buffer, which is why values written in a row
 * share one buffer.
 */
#include "platform/channel/StandardMessageCodec.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace velqor::platform {

namespace {

// The byte that opens each value. The numbers are the wire format itself, so renumbering one
// breaks the exchange with a peer that keeps the old ones.
enum Type : uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kLargeInt = 5,  // legacy: decimal text; read as text, never written
    kFloat64 = 6,
    kString = 7,
    kUInt8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    kFloat32List = 14,
};

// The outermost value has depth 0, so 64 is still read and 65 is refused. This bounds the
// recursion through value(), listValue() and mapValue().
constexpr int kMaxDepth = 64;

// Writes the machine's own byte order, which Reader::raw() mirrors. Going through memcpy means the
// target needs no alignment.
template <typename T>
void writeRaw(QByteArray& out, T value) {
    char buf[sizeof(T)];
    std::memcpy(buf, &value, sizeof(T));
    out.append(buf, sizeof(T));
}

// Takes 1, 3 or 5 bytes. 254 and 255 are markers, so those sizes already need the longer form: on
// a little-endian machine 253 is FD, 254 is FE FE 00 and 65536 is FF 00 00 01 00.
void writeSize(QByteArray& out, uint32_t size) {
    if (size < 254) {
        out.append(static_cast<char>(size));
    } else if (size <= 0xffff) {
        out.append(static_cast<char>(254));
        writeRaw<uint16_t>(out, static_cast<uint16_t>(size));
    } else {
        out.append(static_cast<char>(255));
        writeRaw<uint32_t>(out, size);
    }
}

// Counts from the start of the buffer, not of the value. At 11 bytes with alignment 8, 11 % 8 is
// 3, so 5 zeros bring the size to 16.
void writeAlignment(QByteArray& out, int alignment) {
    const auto mod = out.size() % alignment;
    if (mod != 0) {
        out.append(QByteArray(alignment - mod, '\0'));
    }
}

template <typename T>
void writeTypedList(QByteArray& out, uint8_t type, const std::vector<T>& list) {
    out.append(static_cast<char>(type));
    writeSize(out, static_cast<uint32_t>(list.size()));
    // The padding is written for an empty list too, and typedList() expects it there.
    if constexpr (sizeof(T) > 1) {
        writeAlignment(out, sizeof(T));
    }
    if (!list.empty()) {
        out.append(reinterpret_cast<const char*>(list.data()),
                   static_cast<qsizetype>(list.size() * sizeof(T)));
    }
}

// Holds references to the input and to the caller's position, so both must outlive it, and the
// next readValue() goes on where this one stopped. Each read checks the bytes left before it moves
// on. After a failure the position may stand in the middle of a value.
class Reader {
  public:
    Reader(const QByteArray& in, qsizetype& pos) : in_(in), pos_(pos) {}

    template <typename T>
    bool raw(T& value) {
        if (in_.size() - pos_ < static_cast<qsizetype>(sizeof(T))) {
            return false;
        }
        std::memcpy(&value, in_.constData() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }

    // Reads the three forms of writeSize(). A longer form than needed is accepted as well: FE 05
    // 00 gives 5 on a little-endian machine.
    bool size(uint32_t& size) {
        uint8_t first = 0;
        if (!raw(first)) {
            return false;
        }
        if (first < 254) {
            size = first;
            return true;
        }
        if (first == 254) {
            uint16_t s = 0;
            if (!raw(s)) {
                return false;
            }
            size = s;
            return true;
        }
        return raw(size);
    }

    // Skips the padding without looking at its content; fails when it would run past the end.
    bool align(int alignment) {
        const auto mod = pos_ % alignment;
        if (mod == 0) {
            return true;
        }
        const auto skip = alignment - mod;
        if (in_.size() - pos_ < skip) {
            return false;
        }
        pos_ += skip;
        return true;
    }

    bool bytes(uint32_t count, std::string& out) {
        if (static_cast<uint64_t>(in_.size() - pos_) < count) {
            return false;
        }
        out.assign(in_.constData() + pos_, count);
        pos_ += count;
        return true;
    }

    template <typename T>
    bool typedList(std::vector<T>& out) {
        uint32_t count = 0;
        if (!size(count)) {
            return false;
        }
        if constexpr (sizeof(T) > 1) {
            if (!align(sizeof(T))) {
                return false;
            }
        }
        // Computed in 64 bits: 0x20000000 doubles take 0x100000000 bytes, which would wrap to 0 in
        // 32. The check comes before resize(), so a false count reserves nothing.
        const uint64_t needed = static_cast<uint64_t>(count) * sizeof(T);
        if (static_cast<uint64_t>(in_.size() - pos_) < needed) {
            return false;
        }
        out.resize(count);
        // data() of an empty vector may be null, which memcpy must not be given.
        if (count > 0) {
            std::memcpy(out.data(), in_.constData() + pos_, needed);
        }
        pos_ += static_cast<qsizetype>(needed);
        return true;
    }

    // Every element takes at least one byte, so a count larger than what is
    // left cannot be genuine: refuse it before reserving memory.
    bool plausibleCount(uint64_t count, uint64_t minBytesEach) const {
        // The count comes from a 32-bit size and the factor is 1 or 2, so the product cannot
        // overflow.
        return count * minBytesEach <= static_cast<uint64_t>(in_.size() - pos_);
    }

    // Reads the type byte, then the content it announces. One part that fails discards the whole
    // enclosing value, so no partial list or map comes out.
    std::optional<EncodableValue> value(int depth) {
        if (depth > kMaxDepth) {
            return std::nullopt;
        }
        uint8_t type = 0;
        if (!raw(type)) {
            return std::nullopt;
        }
        switch (type) {
            case kNull:
                return EncodableValue();
            case kTrue:
                return EncodableValue(true);
            case kFalse:
                return EncodableValue(false);
            case kInt32:
                return scalar<int32_t>();
            case kInt64:
                return scalar<int64_t>();
            case kFloat64:
                // Among the scalars only this one is padded, as in writeValue(); an int64 follows
                // its type byte directly.
                if (!align(8))
                    return std::nullopt;
                return scalar<double>();
            case kLargeInt:
            case kString: {
                uint32_t n = 0;
                std::string s;
                if (!size(n) || !bytes(n, s))
                    return std::nullopt;
                return EncodableValue(std::move(s));
            }
            case kUInt8List:
                return numberList<uint8_t>();
            case kInt32List:
                return numberList<int32_t>();
            case kInt64List:
                return numberList<int64_t>();
            case kFloat64List:
                return numberList<double>();
            case kFloat32List:
                return numberList<float>();
            case kList:
                return listValue(depth);
            case kMap:
                return mapValue(depth);
            default:
                return std::nullopt;
        }
    }

  private:
    template <typename T>
    std::optional<EncodableValue> scalar() {
        T v{};
        if (!raw(v))
            return std::nullopt;
        return EncodableValue(v);
    }

    template <typename T>
    std::optional<EncodableValue> numberList() {
        std::vector<T> v;
        if (!typedList(v))
            return std::nullopt;
        return EncodableValue(std::move(v));
    }

    std::optional<EncodableValue> listValue(int depth) {
        uint32_t n = 0;
        if (!size(n) || !plausibleCount(n, 1))
            return std::nullopt;
        EncodableList list;
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            auto item = value(depth + 1);
            if (!item)
                return std::nullopt;
            list.push_back(std::move(*item));
        }
        return EncodableValue(std::move(list));
    }

    std::optional<EncodableValue> mapValue(int depth) {
        uint32_t n = 0;
        // An entry is two values with at least a type byte each, hence 2: 10 entries need 20 bytes
        // left.
        if (!size(n) || !plausibleCount(n, 2))
            return std::nullopt;
        EncodableMap map;
        map.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            auto key = value(depth + 1);
            if (!key)
                return std::nullopt;
            auto val = value(depth + 1);
            if (!val)
                return std::nullopt;
            // Duplicate keys are kept in the order received; a later find() returns the first.
            map.emplace_back(std::move(*key), std::move(*val));
        }
        return EncodableValue(std::move(map));
    }

    const QByteArray& in_;
    qsizetype& pos_;
};

}  // namespace

void StandardMessageCodec::writeValue(QByteArray& out, const EncodableValue& value) {
    // The type byte follows from the variant's alternative at compile time. An alternative added
    // without a branch here would write nothing, and the reader would take the next bytes for this
    // value.
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out.append(static_cast<char>(kNull));
            } else if constexpr (std::is_same_v<T, bool>) {
                out.append(static_cast<char>(v ? kTrue : kFalse));
            } else if constexpr (std::is_same_v<T, int32_t>) {
                out.append(static_cast<char>(kInt32));
                writeRaw(out, v);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                out.append(static_cast<char>(kInt64));
                writeRaw(out, v);
            } else if constexpr (std::is_same_v<T, double>) {
                out.append(static_cast<char>(kFloat64));
                writeAlignment(out, 8);
                writeRaw(out, v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                out.append(static_cast<char>(kString));
                writeSize(out, static_cast<uint32_t>(v.size()));
                out.append(v.data(), static_cast<qsizetype>(v.size()));
            } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
                writeTypedList(out, kUInt8List, v);
            } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
                writeTypedList(out, kInt32List, v);
            } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
                writeTypedList(out, kInt64List, v);
            } else if constexpr (std::is_same_v<T, std::vector<double>>) {
                writeTypedList(out, kFloat64List, v);
            } else if constexpr (std::is_same_v<T, std::vector<float>>) {
                writeTypedList(out, kFloat32List, v);
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                out.append(static_cast<char>(kList));
                writeSize(out, static_cast<uint32_t>(v.size()));
                for (const auto& item : v) {
                    writeValue(out, item);
                }
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                out.append(static_cast<char>(kMap));
                writeSize(out, static_cast<uint32_t>(v.size()));
                for (const auto& [key, val] : v) {
                    writeValue(out, key);
                    writeValue(out, val);
                }
            }
        },
        static_cast<const EncodableVariant&>(value));
}

// Nesting starts at 0 for each call, so values read in a row do not use up each other's depth.
std::optional<EncodableValue> StandardMessageCodec::readValue(const QByteArray& in,
                                                              qsizetype& pos) {
    Reader reader(in, pos);
    return reader.value(0);
}

QByteArray StandardMessageCodec::encode(const EncodableValue& value) {
    QByteArray out;
    writeValue(out, value);
    return out;
}

// The value must use up the input exactly: the single byte 00 gives null, while 00 00 gives
// nothing, since the position stops at 1 of 2.
std::optional<EncodableValue> StandardMessageCodec::decode(const QByteArray& bytes) {
    qsizetype pos = 0;
    auto value = readValue(bytes, pos);
    if (!value || pos != bytes.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace velqor::platform
