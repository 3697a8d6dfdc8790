#pragma once

#include "fla/FlaStream.h"

#include <set>

class CInterface;
class CSWF;

namespace Tavro {

// What a document keeps only from some authoring version on; a refusal to raise the
// version to it says, once per feature, what the document leaves out instead.
enum class VersionFeature {
    PlayerScripts,     // publishing for the movie's own player
    Flash8,            // what only documents of authoring version 8 hold
    FocalGradients,
    HardBitmapFills,   // bitmap fills drawn without smoothing
    Components,
    ClassFiles,        // classes written as class files that the document uses
    ClassScripts,      // classes rebuilt from their init-clip scripts
};

// Negotiates the authoring version of the document: a feature of a later version is
// kept only when the enquirer agrees to raise the version to the one it needs.
class VersionEnquirer {
public:
    explicit VersionEnquirer(Fla::CStream::Version start, CInterface* iface = nullptr)
        : m_Current(start), m_Interface(iface) {}
    virtual ~VersionEnquirer() = default;

    // May the document need `required`? True means the current version is now at
    // least `required`; false means the caller does without the feature that needs it.
    virtual bool ConfirmImpl(Fla::CStream::Version required) = 0;
    // The same for `feature`; a refusal says in the log, once per feature, what the
    // document leaves out.
    bool Confirm(Fla::CStream::Version required, VersionFeature feature);

    Fla::CStream::Version GetCurrent() const { return m_Current; }

protected:
    Fla::CStream::Version m_Current;

private:
    CInterface* m_Interface;
    std::set<VersionFeature> m_Said;
};

// The conversion chooses: every raise is granted.
class DefaultVersionEnquirer : public VersionEnquirer {
public:
    DefaultVersionEnquirer() : VersionEnquirer(Fla::CStream::Version1) {}
    bool ConfirmImpl(Fla::CStream::Version required) override;
};

// The user chose the version: every raise is put to the user first. A refusal holds
// for that version for the rest of the conversion; a lower version, which may be all
// another feature needs, is still asked about.
class UpdateVersionEnquirer : public VersionEnquirer {
public:
    UpdateVersionEnquirer(CInterface* iface, Fla::CStream::Version start) : VersionEnquirer(start, iface), m_Asker(iface) {}
    bool ConfirmImpl(Fla::CStream::Version required) override;

private:
    CInterface* m_Asker;
    std::set<Fla::CStream::Version> m_Refused;
};

class VersionDetector {
public:
    // Does the movie use what only authoring version 8 can hold (focal gradients,
    // filters and blend modes, the later shape, morph and font tags, scaling grids)?
    static bool NeedV8(CSWF* swf);
};

} // namespace Tavro
