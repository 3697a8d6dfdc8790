#pragma once

#include "swc/store/error.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <tinyxml2.h>

namespace Fla {
class CSwfFile;
class CSwfNode;
class CSwfNodeSet;
class CSwfPage;
}

namespace swc {

class unzipper;

// Fills a compiled-clip page from the stored package of the component class `name`:
// its class, compiled files, icon, tooltip, bounds, inspectable parameters and the
// tree of its assets. False when the store has no readable package for the class,
// when the package's catalog names no component, or when anything the catalog refers
// to cannot be read; the page may then be partly filled, so a caller keeps a page only
// when the answer is true.
bool fill_swf_page(const std::string& name, Fla::CSwfPage& page);

// The reader behind fill_swf_page, over one open package.
class fill_swf_page_impl {
public:
    // Reads and parses "catalog.xml" (throws error::unzipper::file_not_found when the
    // package has none) and finds the component element.
    fill_swf_page_impl(unzipper& archive, Fla::CSwfPage& page);
    fill_swf_page_impl(const fill_swf_page_impl&) = delete;
    fill_swf_page_impl& operator=(const fill_swf_page_impl&) = delete;

    // The whole filling; false when the catalog has no component element. Throws the
    // package reader's errors for entries it cannot read, and error::unzipper::too_deep
    // for descriptions nested deeper than it follows.
    bool fill();

private:
    void set_bound_box(const tinyxml2::XMLElement& bounds);
    void set_icon(const std::string& entry);
    void set_swf_file(Fla::CSwfFile& file, const std::string& entry);
    void make_inspectable_list(const tinyxml2::XMLElement& cls);
    bool is_in_inspectable_list(const std::string& name) const;
    void make_parameter(const tinyxml2::XMLElement& member, const tinyxml2::XMLElement& inspectable);
    void process_class(const tinyxml2::XMLElement& cls);
    void process_classes();
    void process_node(Fla::CSwfNode& node, const tinyxml2::XMLElement& element, int depth = 0);
    void process_subnodes(Fla::CSwfNodeSet& nodes, const tinyxml2::XMLElement& element, const char* child,
                          int depth = 0);
    // An entry of the package, counted against what one page may inflate in all.
    std::vector<char> get_file(const std::string& entry);

    unzipper& m_archive;
    Fla::CSwfPage& m_page;
    std::vector<char> m_catalog;
    tinyxml2::XMLDocument m_document;
    const tinyxml2::XMLElement* m_component = nullptr;
    std::set<std::string> m_inspectable;
    std::uint64_t m_inflated = 0;
};

} // namespace swc
