#pragma once

#include "vexa/tree/kinds.h"
#include "vexa/tree/visitor.h"

#include <cstdint>
#include <string>

namespace vexa::tree {

// The stem of a node's file name: a kind word and, where the node has one, a number
// ("Image 12", "Frame 0", "Streaming sound 7", "Streaming sound").
class namer : public visitor {
public:
    static constexpr std::uint32_t no_number = 0xFFFFFFFFu;

    std::wstring get_wide_name(resource& node);
    // The same text in the system's encoding.
    std::string get_name(resource& node);

    using visitor::visit;
    void visit(identified& n) override;
    void visit(image& n) override;
    void visit(font& n) override;
    void visit(shape& n) override;
    void visit(morph& n) override;
    void visit(static_text& n) override;
    void visit(dynamic_text& n) override;
    void visit(video& n) override;
    void visit(sprite& n) override;
    void visit(button& n) override;
    void visit(event_sound& n) override;
    void visit(streaming_sound& n) override;
    void visit(frame& n) override;

protected:
    virtual std::string concat() const;
    virtual std::wstring concat_wide() const;

private:
    // The number comes from the visit of the base kind.
    template <class T>
    void name_as(T& node, const wchar_t* kind)
    {
        visitor::visit(node);
        m_kind = kind;
    }

    std::wstring m_kind;
    std::uint32_t m_number = no_number;
};

// The folder names of the export groups.
class group_namer {
public:
    virtual ~group_namer() = default;
    std::string get_name(resource_kind kind) const { return do_get_name(kind); }
    std::wstring get_wide_name(resource_kind kind) const { return do_get_wide_name(kind); }

protected:
    virtual std::string do_get_name(resource_kind kind) const;
    virtual std::wstring do_get_wide_name(resource_kind kind) const;
};

} // namespace vexa::tree
