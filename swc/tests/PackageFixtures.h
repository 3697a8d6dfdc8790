#pragma once

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The packages that testing/swc_packages.py writes with Python's zipfile, made once per
// test program, with what each is meant to be.
struct PackageFixture {
    std::string name; // relative to the folder
    std::string kind; // valid, not-swc-name, not-zip, no-catalog, no-class, bad-class, long-class, bomb, lying-size, encrypted
    std::string cls;
};

inline const std::filesystem::path& PackagesFolder()
{
    static testing_support::TempDir dir;
    static const bool made = [] {
        const auto r = testing_support::RunCommand(
            {testing_support::SystemPython(), (testing_support::SourceDir() / "testing/swc_packages.py").string(),
             dir.Path().string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0;
    }();
    (void)made;
    return dir.Path();
}

inline std::vector<PackageFixture> Packages()
{
    std::vector<PackageFixture> list;
    std::ifstream in(PackagesFolder() / "packages.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        PackageFixture p;
        std::getline(fields, p.name, '\t');
        std::getline(fields, p.kind, '\t');
        std::getline(fields, p.cls, '\t');
        list.push_back(p);
    }
    return list;
}

inline std::string PackagePath(const std::string& name)
{
    return (PackagesFolder() / name).string();
}

inline std::vector<char> FileChars(const std::filesystem::path& path)
{
    const auto bytes = testing_support::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}
