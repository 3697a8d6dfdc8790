#pragma once

#include "app/panels/CustomController.h"
#include "appbase/shared/AppServices.h"

#include <string>

namespace app {

// The About panel without its window: the version and build texts. It cannot shrink.
class AboutController : public CustomController {
public:
    AboutController(const AppServices& services, PanelView& view);

    // "txtVersion" filled with the bundle's short version, "txtBuild" with its version.
    std::string versionText() const;
    std::string buildText() const;

private:
    const AppServices& m_Services;
};

} // namespace app
