/*
 * Builds the About panel's version and build lines by filling the bundle's localized "txtVersion"
 * and "txtBuild" formats with its short version and version strings. The panel is made with
 * canShrink false.
 */
#include "app/panels/AboutController.h"

#include "platform/foundation/StringTable.h"

namespace app {

AboutController::AboutController(const AppServices& services, PanelView& view)
    : CustomController(view, kAboutPanel, false), m_Services(services)
{
}

std::string AboutController::versionText() const
{
    return platform::FormatText(m_Services.bundle.LocalizedString("txtVersion"),
                                {m_Services.bundle.InfoString("CFBundleShortVersionString")});
}

std::string AboutController::buildText() const
{
    return platform::FormatText(m_Services.bundle.LocalizedString("txtBuild"),
                                {m_Services.bundle.InfoString("CFBundleVersion")});
}

} // namespace app
