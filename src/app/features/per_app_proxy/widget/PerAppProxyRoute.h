#pragma once

namespace velqor {

// Where the router finds the per-app proxy page: the route's name and path
// and the page's QML component.
struct PerAppProxyRoute {
    static constexpr const char* name = "perAppProxy";
    static constexpr const char* path = "/settings/route-options/per-app-proxy";
    static constexpr const char* component =
        "qrc:/Velqor/App/features/per_app_proxy/widget/PerAppProxyPage.qml";
};

}  // namespace velqor
