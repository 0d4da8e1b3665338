#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace velqor {

// Takes credentials out of what is reported: the user information of every
// address in a text ("https://user:secret@host/x" becomes "https://host/x",
// "vless://<id>@host:443" becomes "vless://host:443").
class ReportScrubber {
  public:
    static QString scrub(const QString& text);
    // Every text in `json`, keys left as they are.
    static void scrub(nlohmann::ordered_json& json);
};

}  // namespace velqor
