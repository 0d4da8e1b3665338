// The core's log records: level, timestamp and message as the peer sends them.
#include <cstring>

#include "FuzzInput.h"
#include "features/log/data/LogParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velqor::CoreLogMessage record;
    const std::size_t head = sizeof(record.level) + sizeof(record.seconds) + sizeof(record.nanos);
    if (size < head) {
        return 0;
    }
    std::memcpy(&record.level, data, sizeof(record.level));
    std::memcpy(&record.seconds, data + sizeof(record.level), sizeof(record.seconds));
    std::memcpy(&record.nanos, data + sizeof(record.level) + sizeof(record.seconds),
                sizeof(record.nanos));
    record.message = velqor::fuzz::asQString(data + head, size - head);
    (void)velqor::LogParser::parseLogProto(record).toString();
    return 0;
}
