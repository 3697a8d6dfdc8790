/*
 * Turns a stored component package into a compiled-clip page. fill_swf_page reads the store file
 * and opens it with unzipper; fill_swf_page_impl parses catalog.xml in its constructor, and fill
 * copies the component's attributes, reads its compiled files and icon, builds the parameters from
 * the classes and lastly builds the asset tree. Every entry is read through get_file, whose
 * running total caps what one page inflates; that cap, a missing entry and nesting past
 * kMaxNodeDepth all throw error::unzipper kinds, which fill_swf_page turns into false.
 */
#include "swc/store/fill_swf_page.h"

#include "swc/store/class_name.h"
#include "swc/store/db.h"
#include "swc/store/files.h"
#include "swc/store/limits.h"
#include "swc/store/unzipper.h"

#include "fla/component/SwfPage.h"

#include <exception>
#include <map>

namespace swc {

namespace {

// Matches the whole type name, letter case included; any name outside the map, such as "Color",
// gives Unknown.
Fla::CSwfParameter::Type TypeOfName(const std::string& name)
{
    static const std::map<std::string, Fla::CSwfParameter::Type> types = {
        {"String", Fla::CSwfParameter::String},
        {"Number", Fla::CSwfParameter::Number},
        {"Boolean", Fla::CSwfParameter::Boolean},
        {"Array", Fla::CSwfParameter::Array},
        {"Web Service Url", Fla::CSwfParameter::WebServiceUrl},
        {"Web Service Operation", Fla::CSwfParameter::WebServiceOperation},
    };
    const auto found = types.find(name);
    return found == types.end() ? Fla::CSwfParameter::Unknown : found->second;
}

} // namespace

bool fill_swf_page(const std::string& name, Fla::CSwfPage& page)
{
    const std::string store = db::path_to_db::get();
    if (store.empty() || !is_class_name(name))
        return false;
    const std::vector<char> bytes = read_file(store + name + ext::component_ext);
    if (bytes.empty())
        return false;
    // Catching the base error::unzipper takes every derived kind, including unzip_failed from the
    // page cap and too_deep; the constructor below can already throw file_not_found, and other
    // exceptions pass through.
    try {
        unzipper archive(bytes);
        fill_swf_page_impl reader(archive, page);
        return reader.fill();
    } catch (const error::unzipper&) {
        return false;
    }
}

fill_swf_page_impl::fill_swf_page_impl(unzipper& archive, Fla::CSwfPage& page)
    : m_archive(archive), m_page(page)
{
    // The catalog itself counts against the page's inflate cap, and it is kept after parsing
    // because fill copies it into the page.
    m_catalog = get_file("catalog.xml");
    m_catalog.push_back('\0');
    // A catalog that does not parse leaves an empty document, and so no component.
    m_document.Parse(m_catalog.data(), m_catalog.size() - 1);
    const tinyxml2::XMLElement* package = m_document.FirstChildElement("componentPackage");
    m_component = package ? package->FirstChildElement("component") : nullptr;
}

// m_inflated only grows, so an entry read twice counts twice; with 60 MiB entries the fifth brings
// the sum to 300 MiB, past the 256 MiB of kMaxPageInflatedBytes, and throws, while each single
// entry is already held to 64 MiB by unzipper.
std::vector<char> fill_swf_page_impl::get_file(const std::string& entry)
{
    std::vector<char> bytes = m_archive.get_file(entry);
    m_inflated += bytes.size();
    if (m_inflated > kMaxPageInflatedBytes)
        throw error::unzipper::unzip_failed();
    return bytes;
}

bool fill_swf_page_impl::fill()
{
    if (m_component == nullptr)
        return false;
    const tinyxml2::XMLElement& component = *m_component;
    // m_Source takes the catalog with the NUL appended in the constructor.
    m_page.m_Source.assign(m_catalog.begin(), m_catalog.end());
    if (const tinyxml2::XMLElement* bounds = component.FirstChildElement("movieBounds"))
        set_bound_box(*bounds);
    if (const char* id = component.Attribute("id")) {
        m_page.m_Name = id;
        m_page.m_Entry.m_Linkage = id;
        m_page.m_PageId = id;
    }
    if (const char* cls = component.Attribute("class"))
        m_page.m_ClassName = cls;
    // A missing attribute leaves its file as it was; an entry that is named but absent from the
    // package throws file_not_found through get_file.
    const std::pair<const char*, Fla::CSwfFile*> files[] = {
        {"implementation", &m_page.m_Implementation},
        {"livePreview", &m_page.m_LivePreview},
        {"customUI", &m_page.m_CustomUI},
    };
    for (const auto& [attribute, file] : files)
        if (const char* entry = component.Attribute(attribute))
            set_swf_file(*file, entry);
    // A missing icon entry still throws through get_file; only a failed decode is forgiven in
    // set_icon.
    if (const char* icon = component.Attribute("iconFile"))
        set_icon(icon);
    if (const char* tooltip = component.Attribute("tooltip"))
        m_page.m_Tooltip = tooltip;
    // Parameters come first and process_node runs last, because every node takes
    // m_Implementation.m_Name, which the files loop above has just set; the assets start at depth
    // 0 like the root.
    process_classes();
    process_subnodes(m_page.m_Node.m_Children, component, "asset");
    process_node(m_page.m_Node, component);
    return true;
}

void fill_swf_page_impl::set_bound_box(const tinyxml2::XMLElement& bounds)
{
    // The constructor takes xmin, xmax, ymin, ymax in that order; a missing or non-integer
    // attribute reads as 0.
    m_page.m_MovieBounds = Fla::CRectangle(bounds.IntAttribute("xmin", 0), bounds.IntAttribute("xmax", 0),
                                           bounds.IntAttribute("ymin", 0), bounds.IntAttribute("ymax", 0));
}

void fill_swf_page_impl::set_icon(const std::string& entry)
{
    const std::vector<char> bytes = get_file(entry);
    CMemoryStream png;
    png.Write(bytes.data(), static_cast<long>(bytes.size()));
    png.Seek(0, CStream::Begin);
    // The icon only decorates the library; an image that does not decode leaves the page
    // without one rather than losing the component.
    try {
        m_page.m_Icon.EncodeImage(png);
    } catch (const std::exception&) {
    }
}

void fill_swf_page_impl::set_swf_file(Fla::CSwfFile& file, const std::string& entry)
{
    const std::vector<char> bytes = get_file(entry);
    // Cleared first so the file holds only this entry's bytes.
    file.m_Data.Clear();
    file.m_Data.Write(bytes.data(), static_cast<long>(bytes.size()));
    file.m_Name = entry;
}

// The set holds the attribute values, not their names, and only the first class's list is read,
// yet it limits the members of every class.
void fill_swf_page_impl::make_inspectable_list(const tinyxml2::XMLElement& cls)
{
    const tinyxml2::XMLElement* list = cls.FirstChildElement("InspectableList");
    if (list == nullptr)
        return;
    for (const tinyxml2::XMLAttribute* a = list->FirstAttribute(); a != nullptr; a = a->Next())
        m_inspectable.insert(a->Value());
}

bool fill_swf_page_impl::is_in_inspectable_list(const std::string& name) const
{
    // No list means no filter: an empty set lets every member through.
    return m_inspectable.empty() || m_inspectable.count(name) != 0;
}

void fill_swf_page_impl::make_parameter(const tinyxml2::XMLElement& member, const tinyxml2::XMLElement& inspectable)
{
    const char* id = member.Attribute("id");
    if (id == nullptr || !is_in_inspectable_list(id))
        return;
    const std::string name = id;
    // The first parameter of a name wins; a later member with the same id, in this or a later
    // class, is skipped.
    if (Fla::FindParameterByName(m_page.m_Parameters, name) != nullptr)
        return;
    Fla::CSwfParameter& parameter = m_page.AddParameter();
    parameter.m_Name = name;
    parameter.m_Text2 = name;
    if (const char* enumeration = inspectable.Attribute("enumeration")) {
        parameter.m_Type = Fla::CSwfParameter::List;
        const std::string text = enumeration;
        // Splits at each comma and keeps empty items: "left,center,right" gives three values and
        // ",," gives three empty ones; on the last item comma is npos and substr takes the rest.
        for (std::size_t from = 0;;) {
            const std::size_t comma = text.find(',', from);
            parameter.m_Values.push_back(text.substr(from, comma - from));
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
    } else {
        // The type attribute, then returnType, then "String" when neither is present.
        const char* type = member.Attribute("type");
        if (type == nullptr)
            type = member.Attribute("returnType");
        parameter.m_Type = TypeOfName(type != nullptr ? type : "String");
        if (parameter.m_Type == Fla::CSwfParameter::Array)
            parameter.m_Values.clear();
    }
    // The member's defaultValue wins over the Inspectable's.
    const char* value = member.Attribute("defaultValue");
    if (value == nullptr)
        value = inspectable.Attribute("defaultValue");
    if (value != nullptr)
        Fla::SetStringValue(parameter, value);
    if (const char* category = inspectable.Attribute("category"))
        parameter.m_Text3 = category;
    // Any value not starting with "0" sets the flag, so "1" and "true" do and "0" does not.
    if (const char* verbose = inspectable.Attribute("verbose"); verbose != nullptr && verbose[0] != '0')
        parameter.m_Flags |= 1;
}

void fill_swf_page_impl::process_class(const tinyxml2::XMLElement& cls)
{
    // A class's methods are taken before its properties, which fixes the parameter order.
    for (const char* kind : {"method", "property"})
        for (const tinyxml2::XMLElement* member = cls.FirstChildElement(kind); member != nullptr;
             member = member->NextSiblingElement(kind))
            if (const tinyxml2::XMLElement* inspectable = member->FirstChildElement("Inspectable"))
                make_parameter(*member, *inspectable);
}

void fill_swf_page_impl::process_classes()
{
    const tinyxml2::XMLElement* first = m_component->FirstChildElement("class");
    if (first == nullptr)
        return;
    make_inspectable_list(*first);
    for (const tinyxml2::XMLElement* cls = first; cls != nullptr; cls = cls->NextSiblingElement("class"))
        process_class(*cls);
}

void fill_swf_page_impl::process_node(Fla::CSwfNode& node, const tinyxml2::XMLElement& element, int depth)
{
    // The root and its assets start at depth 0 and each include or exportAfter level adds 1, so an
    // element 65 levels down throws.
    if (depth > kMaxNodeDepth)
        throw error::unzipper::too_deep();
    if (const char* id = element.Attribute("id"))
        node.m_Name = id;
    node.m_FileName = m_page.m_Implementation.m_Name;
    // A missing modified attribute reads as 0.
    node.m_Modified = element.UnsignedAttribute("modified", 0);
    process_subnodes(node.m_Includes, element, "include", depth + 1);
    process_subnodes(node.m_ExportAfter, element, "exportAfter", depth + 1);
    if (const char* src = element.Attribute("src")) {
        // "mx/controls/Button.as" gives "mx/controls/Button"; the script entry itself must exist,
        // or get_file throws.
        node.m_SourceName = ext::remove_ext(src);
        const std::vector<char> script = get_file(src);
        node.m_Script.assign(script.begin(), script.end());
    }
}

void fill_swf_page_impl::process_subnodes(Fla::CSwfNodeSet& nodes, const tinyxml2::XMLElement& element,
                                          const char* child, int depth)
{
    for (const tinyxml2::XMLElement* e = element.FirstChildElement(child); e != nullptr;
         e = e->NextSiblingElement(child)) {
        Fla::CSwfNode node;
        process_node(node, *e, depth);
        nodes.Insert(std::move(node));
    }
}

} // namespace swc
