#pragma once

#include "fla/FlaStream.h"

class CInterface;
class CSWF;

namespace Tavro {

// Negotiates the authoring version of the document: a feature of a later version is
// kept only when the enquirer agrees to raise the version to the one it needs.
class VersionEnquirer {
public:
    explicit VersionEnquirer(Fla::CStream::Version start) : m_Current(start) {}
    virtual ~VersionEnquirer() = default;

    // May the document need `required`? True means the current version is now at
    // least `required`; false means the caller does without the feature.
    virtual bool ConfirmImpl(Fla::CStream::Version required) = 0;

    Fla::CStream::Version GetCurrent() const { return m_Current; }

protected:
    Fla::CStream::Version m_Current;
};

// The conversion chooses: every raise is granted.
class DefaultVersionEnquirer : public VersionEnquirer {
public:
    DefaultVersionEnquirer() : VersionEnquirer(Fla::CStream::Version1) {}
    bool ConfirmImpl(Fla::CStream::Version required) override;
};

// The user chose the version: every raise is put to the user first, and a refusal
// holds for that version and every one below it for the rest of the conversion.
class UpdateVersionEnquirer : public VersionEnquirer {
public:
    UpdateVersionEnquirer(CInterface* iface, Fla::CStream::Version start)
        : VersionEnquirer(start), m_Interface(iface), m_HighestAsked(start) {}
    bool ConfirmImpl(Fla::CStream::Version required) override;

private:
    CInterface* m_Interface;
    Fla::CStream::Version m_HighestAsked;
};

class VersionDetector {
public:
    // Does the movie use what only authoring version 8 can hold (focal gradients,
    // filters and blend modes, the later shape, morph and font tags, scaling grids)?
    static bool NeedV8(CSWF* swf);
};

} // namespace Tavro
