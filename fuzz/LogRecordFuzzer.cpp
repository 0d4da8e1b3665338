// The core's log as the app takes it in: the input is a whole recorded log
// stream, one length-prefixed tvcore.LogMessage after another as the stream
// carries them. Every record is decoded and kept in a buffer bounded like
// the app's; with each record the whole buffer is parsed into display
// records again (as the log repository does on every arrival) and shown,
// newest first, in the logs page's list model, which Qt's model tester
// checks, every role of every row read.
#include <google/protobuf/io/coded_stream.h>

#include <QAbstractItemModelTester>
#include <algorithm>
#include <vector>

#include "features/log/data/LogParser.h"
#include "features/log/widget/LogListModel.h"
#include "tavrincore/CoreLogBuffer.h"
#include "tvcore.pb.h"

namespace {

// Records one input may carry: more than the buffer holds, few enough to
// keep the quadratic re-parsing of a stream quick.
constexpr int kMaxRecords = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velqor;
    google::protobuf::io::CodedInputStream in(data, static_cast<int>(size));
    std::vector<CoreLogMessage> buffer;
    LogListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto roles = model.roleNames().keys();
    for (int n = 0; n < kMaxRecords; ++n) {
        std::uint32_t length = 0;
        if (!in.ReadVarint32(&length)) {
            break;
        }
        const auto limit = in.PushLimit(static_cast<int>(length));
        tvcore::LogMessage record;
        if (!record.ParseFromCodedStream(&in) || !in.ConsumedEntireMessage()) {
            break;
        }
        in.PopLimit(limit);
        buffer.push_back(CoreLogBuffer::messageOf(record));
        if (buffer.size() > static_cast<std::size_t>(CoreLogBuffer::limit)) {
            buffer.erase(buffer.begin());
        }
        std::vector<LogEntity> logs;
        logs.reserve(buffer.size());
        for (auto it = buffer.rbegin(); it != buffer.rend(); ++it) {
            logs.push_back(LogParser::parseLogProto(*it));
        }
        (void)logs.front().toString();
        model.setEntries(logs);
        for (int row = 0; row < model.rowCount(); ++row) {
            for (const int role : roles) {
                (void)model.data(model.index(row), role);
            }
        }
    }
    return 0;
}
