/*
 * Points HOME and the four XDG base folder variables at subfolders of one directory, either as the
 * leading words of an env command line or as ScopedEnv objects that an OwnHome holds.
 */
#include "testing/helpers/OwnHome.h"

#include <array>
#include <utility>

namespace testing_support {

namespace {

constexpr std::array<std::pair<const char*, const char*>, 5> kFolders = {{{"HOME", "home"},
                                                                          {"XDG_CONFIG_HOME", "config"},
                                                                          {"XDG_DATA_HOME", "data"},
                                                                          {"XDG_STATE_HOME", "state"},
                                                                          {"XDG_CACHE_HOME", "cache"}}};

} // namespace

std::vector<std::string> WithOwnHome(const std::filesystem::path& dir)
{
    std::vector<std::string> argv = {"env"};
    for (const auto& [variable, folder] : kFolders)
        argv.push_back(std::string(variable) + "=" + (dir / folder).string());
    return argv;
}

OwnHome::OwnHome(const std::filesystem::path& dir)
{
    for (const auto& [variable, folder] : kFolders)
        m_Variables.push_back(std::make_unique<ScopedEnv>(variable, (dir / folder).string()));
}

} // namespace testing_support
