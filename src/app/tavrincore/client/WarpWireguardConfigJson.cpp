#include "tavrincore/client/WarpWireguardConfigJson.h"

#include <google/protobuf/util/json_util.h>

namespace velqor {

QString WarpWireguardConfigJson::encode(const tvcore::WarpWireguardConfig& config) {
    google::protobuf::util::JsonPrintOptions options;
    options.add_whitespace = false;
    options.always_print_primitive_fields = false;
    options.preserve_proto_field_names = false;
    std::string text;
    // Printing a message of plain string fields cannot fail.
    (void)google::protobuf::util::MessageToJsonString(config, &text, options);
    return QString::fromStdString(text);
}

}  // namespace velqor
