#pragma once

#include "LowCore/core/Compression.h"
#include "LowCore/core/ObjectList.h"
#include "LowCore/movie/DumpItems.h"
#include "LowCore/movie/ValueItems.h"
#include "LowCoreBase/base/EngineProfile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Signature, version, file length, frame rectangle and frame rate.
class CHeaderItem : public CSWFItem {
public:
    CHeaderItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CHeaderItem; }
    // Reads from offset 0 of a stream holding the whole file; a compressed body is
    // inflated in place.
    bool ReadSWF(CSWFStream* s) override;
    // Writes "FWS", the version, a zero length, the rectangle and the rate.
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // Finishes a file whose header, tags and End tag are written: the length at
    // offset 4 and, when compressed, the zlib body.
    bool MakeCompleteSWF(CSWFStream* s);
    void SetVersion(unsigned char version);
    void SetFrameRect(const CRectItem* rect);

    // The signature, the version and the file length: what is never compressed.
    static constexpr std::uint32_t kFixedHeaderSize = 8;

    bool m_Compressed = true;
    std::uint8_t m_Version = 6;
    std::uint32_t m_FileLength = 0;
    std::unique_ptr<CRectItem> m_FrameRect;
    UFixed8 m_FrameRate = UFixed8::Whole(12);
    // How the compressed body that was read is damaged; no field of the file.
    InflateDamage m_BodyDamage = InflateDamage::None;
    // The compressed body inflates further than the file length; no field of the file.
    // Inflating one byte past that length tells it, so how much further is not known.
    bool m_BodyGoesOn = false;
};

// The tags of a movie or a sprite, closed by an End tag.
class CTagsItem : public CSWFItemsUnCountable {
public:
    CTagsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CTagsItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    bool ItemReadSWF(CSWFStream* s, CSWFItem* item) override;
    bool GetSWFItem(CSWFStream* s, SWFItemPtr& out, int id) override;
    bool PostSWFItem(CSWFStream* s, CSWFItem* item) override;
    CSWFItem* Add(int code) override;
    bool IsLastItem(const CSWFItem* item) const override;

    // The class of a tag code (CUnKnownTag for codes without one).
    int GetTagClass(unsigned short code) const;
    CTag* GetTag(int index) const { return static_cast<CTag*>(GetItem(index)); }
    int CountShowFrames() const;

    std::uint16_t m_FrameCount = 0;
    // Set on a sprite's own list, which admits only the tags allowed in a sprite.
    bool m_ControlTags = false;
    // The last read ended with the data, at a record boundary, where the End tag
    // should have been: an End tag stands in for it.
    bool m_EndMissing = false;
};

// A tag kept as raw bytes.
class CUnKnownTag : public CTag {
public:
    CUnKnownTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CUnKnownTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetData(const CDumpItem* data);

    std::unique_ptr<CDumpItem> m_Data;
};

class CEndTag : public CTag {
public:
    using CTag::CTag;
    int GetClassID() const override { return ID_CEndTag; }
};

class CShowFrameTag : public CTag {
public:
    using CTag::CTag;
    int GetClassID() const override { return ID_CShowFrameTag; }
};

// A SWF movie in memory.
class CSWF : public CSWFObject {
public:
    CSWF(CSWFObject* parent, unsigned char style, bool decodeActions = true);
    ~CSWF() override;
    int GetClassID() const override { return ID_CSWF; }
    // Reads a whole movie from the stream's position: header, then tags.
    bool ReadSWF(CSWFStream* s) override;
    // Writes a whole movie into an empty stream.
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    CSWFMessageSink* GetOwnSink() const override { return m_Sink; }

    void SetHeader(const CHeaderItem* header);
    void SetTags(const CTagsItem* tags);

    std::unique_ptr<CHeaderItem> m_Header;
    std::unique_ptr<CTagsItem> m_Tags;
    CSWFMessageSink* m_Sink = nullptr;
    bool m_DecodeActions = true;
    // Set before reading: the build of the model the tags are read as.
    EngineProfile m_Profile = EngineProfile::Main;
    // Set before reading by a job that may never look at most definitions (one that
    // decompiles the scripts), or that looks at each in turn and lets it go again (a
    // conversion, which draws a shape and is done with its records): tags that can
    // keep their bulk as it came do, and read it when first asked for. Jobs that walk
    // every definition read them whole, with the steps of reading the movie.
    bool m_ReadBulkLater = false;
    // Set by a job that reads the document for itself alone: the bulky bytes it has
    // taken into its output (a bitmap's) are let go as it goes, so that a movie of
    // many of them is not held twice.
    bool m_OneUse = false;
};

// How loading a whole movie ended.
enum class LoadResult {
    Loaded,        // the document read
    Unreadable,    // the file could not be read, or is longer than any movie can be
    NotAMovie,     // the bytes did not read as a movie; the document holds what did
    LzmaCompressed,  // an LZMA-compressed movie ("ZWS"), which the model does not read
};

// Whether the bytes start like an LZMA-compressed movie, and how users are told that
// such a movie cannot be read.
bool IsLzmaMovie(const std::uint8_t* data, std::size_t size);
inline constexpr const char* kLzmaNotSupported = "LZMA-compressed movies are not supported";
// Why a header length that leaves no room after the header's first eight bytes is
// refused: such a length leaves no movie.
std::string ShortFileLengthReason(std::uint32_t length);
// How every job starts the warning that a movie did not read, before the reason.
inline constexpr const char* kMovieCannotBeRead = "The movie cannot be read: ";

// Loads a whole movie into `swf` with `sink` (null for none) as the document's
// receiver, which also hears the stream's reports: the SWF file at `path`, or `size`
// bytes at `data`. The bytes are not kept past the call; the document copies what it
// holds.
LoadResult LoadMovie(CSWF& swf, const char* path, CSWFMessageSink* sink);
LoadResult LoadMovie(CSWF& swf, const std::uint8_t* data, std::size_t size, CSWFMessageSink* sink);
// The same for a stream of bytes the caller gives up, which are read where they lie: a
// movie is then held once while it is read, not twice.
LoadResult LoadMovie(CSWF& swf, CSWFStream&& data, CSWFMessageSink* sink);

namespace Model {
// The SWF version of the document `object` belongs to; -1 when it belongs to none.
int SWFVersionOf(const CSWFObject* object);
} // namespace Model
