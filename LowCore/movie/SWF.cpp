/*
 * Models a whole SWF movie and moves it between bytes and objects. Reading goes header first:
 * CHeaderItem checks the signature and length and inflates a compressed body in place in the same
 * stream. CTagsItem then reads records one by one, giving each code a class or keeping it raw as a
 * CUnKnownTag over a CDumpItem, and keeps a tag's original body when it did not read cleanly.
 * Writing emits an uncompressed header with a zero length, every tag and an End tag, after which
 * MakeCompleteSWF patches the length and compresses. The LoadMovie overloads all end in ReadWhole,
 * which maps a failed read to LzmaCompressed or NotAMovie.
 */
#include "LowCore/movie/SWF.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Compression.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/core/TagTable.h"

#include <cmath>
#include <string>

// Called only for lengths of at most eight: 5 gives the "shorter than" wording and 8 the "no
// longer than" one.
std::string ShortFileLengthReason(std::uint32_t length)
{
    return "the header gives a file length of " + std::to_string(length) +
           (length < CHeaderItem::kFixedHeaderSize ? ", shorter than the header itself"
                                                    : ", no longer than the header itself");
}

CHeaderItem::CHeaderItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_FrameRect(std::make_unique<CRectItem>(parent, kAnyStyle))
{
}

void CHeaderItem::SetVersion(unsigned char version)
{
    // Warns only on a change. For a fresh item (version 6), reading a 'C' file of version 5
    // reports, while version 6 does not.
    if (version != m_Version && m_Compressed && version <= 5)
        Report(kCompressedOldVersion, version, 3);
    m_Version = version;
}

void CHeaderItem::SetFrameRect(const CRectItem* rect)
{
    // Null and the held rectangle itself are ignored; otherwise the held one is replaced by a copy
    // parented like this item.
    if (rect == nullptr || rect == m_FrameRect.get())
        return;
    m_FrameRect = rect->Copy<CRectItem>(m_Parent, m_ItemStyle);
}

bool CHeaderItem::ReadSWF(CSWFStream* s)
{
    // Taken before anything is read. A stream already in deficit still has its signature read, so
    // m_Compressed is set, but reading stops right after.
    const bool inDeficit = s->GetDeficit() < 0;
    std::uint8_t signature = 0;
    if (!s->ReadU8(&signature))
        return false;
    if (signature == 'C') {
        m_Compressed = true;
    } else if (signature == 'F') {
        m_Compressed = false;
    } else {
        // Steps back over the bad byte so the stream is left where the header began.
        s->SetPosition(s->GetPosition() - 1);
        Report(kBadSignature, 0, 4, " %d", signature);
        return false;
    }
    if (inDeficit)
        return false;
    std::uint16_t ws = 0;
    // The bytes 'W','S' read as one little-endian value. On failure the stream steps back two
    // bytes when it can.
    if (!s->ReadU16(&ws) || ws != ('W' | ('S' << 8))) {
        if (s->GetPosition() >= 2)
            s->SetPosition(s->GetPosition() - 2);
        Report(kNoWS, 0, 4);
        return false;
    }
    std::uint8_t version = 0;
    if (!s->ReadU8(&version))
        return false;
    SetVersion(version);
    if (!s->ReadU32(&m_FileLength))
        return false;
    // A player sets aside the length the header gives and reads nothing beyond it: one
    // that leaves no room after these eight bytes leaves no movie, compressed or not.
    if (m_FileLength <= kFixedHeaderSize) {
        Report(kBadFileLength, static_cast<int>(m_FileLength), 4, "%s", ShortFileLengthReason(m_FileLength).c_str());
        return false;
    }
    // The header's length is the movie's own claim, and may be anything: a compressed
    // body is inflated no further than it, and one that claims more than may be
    // inflated is refused before it costs anything.
    const unsigned long expected = m_FileLength - kFixedHeaderSize;
    const long rest = s->GetDataRest();
    m_BodyGoesOn = false;
    if (m_Compressed) {
        std::string refusal;
        if (!DeCompress(s, rest, expected, true, &refusal, &m_BodyGoesOn, &m_BodyDamage)) {
            // The header stops claiming a compressed body that could not be inflated.
            m_Compressed = false;
            // A body refused for its size says so; other failures are damage.
            if (refusal.empty())
                Report(kBadCompressed, 0, 3);
            else
                Report(kBadCompressed, 0, 3, "%s", refusal.c_str());
            return false;
        }
        if (m_BodyGoesOn)
            Report(kBadFileLength, static_cast<int>(m_FileLength), 3,
                   "the body inflates to more than the header's length; the rest is left out");
    } else if (s->GetSize() != m_FileLength && rest > 0) {
        const unsigned long start = s->GetPosition();
        if (DeCompress(s, rest, expected, false, nullptr, &m_BodyGoesOn)) {
            m_Compressed = true;
            Report(kFoundCompressed, 0, 3);
            if (m_BodyGoesOn)
                Report(kBadFileLength, static_cast<int>(m_FileLength), 3,
                       "the body inflates to more than the header's length; the rest is left out");
        } else {
            s->SetPosition(start);
        }
    }
    // A mismatch between the claimed length and the bytes now held is reported but does not stop
    // reading.
    if (m_FileLength != s->GetSize())
        Report(kBadFileLength, static_cast<int>(m_FileLength), 3);
    m_FrameRect->ReadSWF(s);
    // The rate is unsigned 8.8.
    m_FrameRate = s->GetUFixed8();
    // Success needs bytes left after the rate, for the tag list.
    if (s->GetDataRest() > 0)
        return true;
    // A body cut at the header's length lacks its movie for that length alone.
    if (m_BodyGoesOn)
        Report(kNoBody, static_cast<int>(s->GetDataRest()), 4, "the header gives a file length of %lu, which cuts the body off there",
               static_cast<unsigned long>(m_FileLength));
    else
        Report(kNoBody, static_cast<int>(s->GetDataRest()), 4);
    return false;
}

bool CHeaderItem::WriteSWF(CSWFStream* s)
{
    // The length is a zero placeholder and the signature always 'F'; MakeCompleteSWF fills in the
    // length and switches to 'C' after compressing. Each step runs even after an earlier one
    // fails.
    bool ok = s->WriteU8('F') && s->WriteU8('W') && s->WriteU8('S') && s->WriteU8(m_Version) && s->WriteU32(0);
    ok = m_FrameRect->WriteSWF(s) && ok;
    return s->WriteUFixed8(m_FrameRate) && ok;
}

bool CHeaderItem::MakeCompleteSWF(CSWFStream* s)
{
    s->SetPosition(4);
    s->SetBit(8);
    // The length covers the whole uncompressed file, the eight fixed bytes included. For a
    // 1200-byte stream, 1200 goes at offset 4 and the 1192 bytes from offset 8 are compressed.
    bool ok = s->WriteU32(static_cast<std::uint32_t>(s->GetSize()));
    if (m_Compressed) {
        s->SetPosition(8);
        if (Compress(s, static_cast<long>(s->GetSize() - 8))) {
            s->SetPosition(0);
            ok = s->WriteU8('C') && ok;
        } else {
            // A failed compression leaves the file uncompressed with its 'F' signature and does
            // not change the result.
            Report(kCompressFailed, 0, 3);
        }
    }
    s->SetPosition(0);
    s->SetBit(8);
    return ok;
}

void CHeaderItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_Compressed = m_Compressed;
        c->m_Version = m_Version;
        c->m_FileLength = m_FileLength;
        c->m_BodyDamage = m_BodyDamage;
        c->m_BodyGoesOn = m_BodyGoesOn;
        c->SetFrameRect(m_FrameRect.get());
        c->m_FrameRate = m_FrameRate;
    }
}

CTagsItem::CTagsItem(CSWFObject* parent, unsigned char style) : CSWFItemsUnCountable(parent, style)
{
    m_DefaultClassID = ID_CTag;
}

int CTagsItem::GetTagClass(unsigned short code) const
{
    const TagInfo* info = FindTagInfo(code);
    // Codes missing from the table stay raw, and so do codes a sprite may not hold when this is a
    // sprite's list.
    if (!info || (m_ControlTags && !info->inSprite))
        return ID_CUnKnownTag;
    // The action and profile checks below apply only when the list's direct parent is the movie
    // itself; a list under any other parent skips them.
    const CSWF* document = nullptr;
    if (m_Parent != nullptr && m_Parent->GetClassID() == ID_CSWF)
        document = static_cast<const CSWF*>(m_Parent);
    // Scripts of the first two kinds stay raw when the document is told not to decode them.
    if ((code == SwfTag::DoAction || code == SwfTag::DoInitAction) && document && !document->m_DecodeActions)
        return ID_CUnKnownTag;
    // The converter's build of the model has no classes for the tags of the
    // ActionScript 3 era.
    if ((code == SwfTag::ScriptLimits || code == SwfTag::DoABC || code == SwfTag::SymbolClass
         || code == SwfTag::DoABC2) && document && document->m_Profile == EngineProfile::Converter)
        return ID_CUnKnownTag;
    const int id = info->classId;
    // Until a tag's class is built, its tags are kept raw.
    return GetClassAvailability(id) == ClassAvailability::Available ? id : ID_CUnKnownTag;
}

bool CTagsItem::IsLastItem(const CSWFItem* item) const
{
    return item != nullptr && item->GetClassID() == ID_CEndTag;
}

int CTagsItem::CountShowFrames() const
{
    int n = 0;
    for (int i = 0; i < GetSize(); ++i)
        if (GetItem(i) && GetItem(i)->GetClassID() == ID_CShowFrameTag)
            ++n;
    return n;
}

bool CTagsItem::ItemReadSWF(CSWFStream* s, CSWFItem* item)
{
    auto* tag = static_cast<CTag*>(item);
    if (tag->GetClassID() == ID_CUnKnownTag)
        Report(kUnknownTag, tag->m_TagCode, 3);
    // Unclean state and any kept original body are cleared first, so nothing from an earlier read
    // of the same tag survives.
    tag->ResetUnclean();
    tag->DropOriginalBody();
    // The movie's own definitions may keep their bulk to read when a job asks for it;
    // a sprite's tags are read whole, their sprite's body being judged by them.
    const CSWF* movie = dyn_cast<CSWF>(m_Parent);
    // Deferring applies only to the movie's top-level list, and only when ReadLater accepts the
    // tag.
    if (movie && movie->m_ReadBulkLater && movie->m_Tags.get() == this && tag->ReadLater(s))
        return true;
    const bool ok = CSWFItems::ItemReadSWF(s, tag);
    const long left = s->GetDataRest();
    if (ok && left > 0)
        tag->Report(kLeftOver, static_cast<int>(left), 3);
    // A body that did not read cleanly is kept as it came, for writing back.
    if ((!ok || left != 0 || tag->IsUnclean()) && tag->GetClassID() != ID_CUnKnownTag)
        tag->KeepOriginalBody(s->GetData(), s->GetSize());
    return ok;
}

bool CTagsItem::GetSWFItem(CSWFStream* s, SWFItemPtr& out, int)
{
    CSWFStream body;
    body.m_Sink = s->m_Sink;
    std::uint16_t code = 0;
    bool isLong = false;
    // Data that ends between two records lacks only its End tag: nothing is cut.
    if (s->GetDataRest() == 0 && s->GetBit() == 8) {
        // Only this case sets m_EndMissing; a record that cannot be located below closes the list
        // without it.
        m_EndMissing = true;
        body.Assign(nullptr, 0);
        if (!CreateItem(out, ID_CEndTag))
            return false;
        return CSWFItems::ItemReadSWF(&body, out.get());
    }
    const std::uint64_t start = s->GetPosition();
    if (!s->GetNexTag(&code, &isLong, &body)) {
        // The record cannot be located: an End tag closes the list cleanly.
        body.Assign(nullptr, 0);
        if (!CreateItem(out, ID_CEndTag))
            return false;
        return CSWFItems::ItemReadSWF(&body, out.get());
    }
    if (!CreateItem(out, GetTagClass(code)))
        return false;
    auto* tag = static_cast<CTag*>(out.get());
    // The code and header form are kept so PostSWFItem writes the record back the same way.
    tag->m_TagCode = code;
    tag->m_IsLong = isLong;
    const bool ok = ItemReadSWF(&body, tag);
    // The tag holds what it needs of its bytes now.
    s->GiveBackPassed(start);
    return ok;
}

bool CTagsItem::PostSWFItem(CSWFStream* s, CSWFItem* item)
{
    auto* tag = static_cast<CTag*>(item);
    CSWFStream body;
    body.m_Sink = s->m_Sink;
    // A kept original body is written instead of encoding the tag again.
    if (const std::string* original = tag->GetOriginalBody()) {
        body.WriteBuf(original->data(), static_cast<unsigned long>(original->size()));
    } else if (!ItemWriteSWF(&body, tag)) {
        return false;
    }
    return s->AppendTag(tag->m_TagCode, tag->m_IsLong, &body);
}

bool CTagsItem::ReadSWF(CSWFStream* s)
{
    m_EndMissing = false;
    // The count read here is later replaced by the counted ShowFrame tags; the method returns true
    // once it is read, whatever the tags gave.
    if (!s->ReadU16(&m_FrameCount))
        return false;
    CSWFItemsUnCountable::ReadSWF(s);
    // A sprite says which one lacks its End tag.
    if (m_EndMissing && !m_ControlTags)
        Report(kListStopped, 0, 1, "%s", "the movie's tags end without an End tag");
    const int frames = CountShowFrames();
    // Example: a count of 10 with 12 ShowFrame tags reports kMoreFrames with 2 and stores 12.
    // Counts over 65535 are capped.
    if (frames > m_FrameCount)
        Report(kMoreFrames, frames - m_FrameCount, 4);
    else if (frames < m_FrameCount)
        Report(kFewerFrames, m_FrameCount - frames, 4);
    m_FrameCount = static_cast<std::uint16_t>(std::min(frames, 0xFFFF));
    return true;
}

bool CTagsItem::WriteSWF(CSWFStream* s)
{
    const int frames = CountShowFrames();
    // Refused before anything is written, since the count field holds 16 bits.
    if (frames > 0xFFFF) {
        Report(kItemWriteFailed, frames, 4, "%s", "too many frames for the frame count");
        return false;
    }
    m_FrameCount = static_cast<std::uint16_t>(frames);
    bool ok = s->WriteU16(m_FrameCount);
    // A tag that cannot be written fails the list but does not drop the tags after it.
    for (int i = 0; i < GetSize(); ++i)
        ok = PostSWFItem(s, GetItem(i)) && ok;
    // The held last item is written as the End tag; without one, a freshly constructed CTag is
    // written in its place.
    if (m_LastItem) {
        ok = PostSWFItem(s, m_LastItem.get()) && ok;
    } else {
        CTag end(m_Parent, m_ItemStyle);
        ok = PostSWFItem(s, &end) && ok;
    }
    return ok;
}

CSWFItem* CTagsItem::Add(int code)
{
    // Tag codes take 10 bits of the record header, so 0 to 0x3FF; new tags start in the short
    // header form.
    if (code < 0 || code > 0x3FF)
        return nullptr;
    SWFItemPtr item;
    if (!CreateItem(item, GetTagClass(static_cast<unsigned short>(code))))
        return nullptr;
    auto* tag = static_cast<CTag*>(item.get());
    tag->m_TagCode = static_cast<std::uint16_t>(code);
    tag->m_IsLong = false;
    Append(std::move(item));
    return tag;
}

void CTagsItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItemsUnCountable>(this, parent, style, out)) {
        c->m_FrameCount = m_FrameCount;
        c->m_ControlTags = m_ControlTags;
    }
}

CUnKnownTag::CUnKnownTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_Data(std::make_unique<CDumpItem>(parent, kAnyStyle))
{
}

bool CUnKnownTag::ReadSWF(CSWFStream* s)
{
    // Takes every byte left in the body, as Model::ReadRest does.
    const long rest = s->GetDataRest();
    m_Data->SetReadingSize(rest > 0 ? static_cast<unsigned long>(rest) : 0);
    return m_Data->ReadSWF(s);
}

bool CUnKnownTag::WriteSWF(CSWFStream* s)
{
    return m_Data->WriteSWF(s);
}

void CUnKnownTag::SetData(const CDumpItem* data)
{
    // Null or the held item itself is ignored; otherwise a copy replaces it.
    if (data == nullptr || data == m_Data.get())
        return;
    m_Data = data->Copy<CDumpItem>(m_Parent, kAnyStyle);
}

void CUnKnownTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out))
        c->SetData(m_Data.get());
}

CSWF::CSWF(CSWFObject* parent, unsigned char style, bool decodeActions)
    : CSWFObject(parent, style),
      m_Header(std::make_unique<CHeaderItem>(this, kAnyStyle)),
      m_Tags(std::make_unique<CTagsItem>(this, kAnyStyle)),
      m_DecodeActions(decodeActions)
{
}

CSWF::~CSWF() = default;

bool CSWF::ReadSWF(CSWFStream* s)
{
    CSWFMessageSink* outer = GetSink();
    // The outer sink's depth is raised for the whole read and lowered on success and failure
    // alike. The stream gets this document's sink only when it has none.
    if (outer)
        ++outer->m_Depth;
    if (m_Sink && s->m_Sink == nullptr)
        s->m_Sink = m_Sink;
    bool ok = m_Header->ReadSWF(s);
    if (ok)
        ok = m_Tags->ReadSWF(s);
    if (outer)
        --outer->m_Depth;
    return ok;
}

bool CSWF::WriteSWF(CSWFStream* s)
{
    CSWFMessageSink* outer = GetSink();
    if (outer)
        ++outer->m_Depth;
    if (m_Sink && s->m_Sink == nullptr)
        s->m_Sink = m_Sink;
    const bool header = m_Header->WriteSWF(s);
    const bool tags = m_Tags->WriteSWF(s);
    // Must run last, because it patches the length and compresses the bytes the first two steps
    // wrote. All three run even if one fails.
    const bool complete = m_Header->MakeCompleteSWF(s);
    if (outer)
        --outer->m_Depth;
    return header && tags && complete;
}

void CSWF::SetHeader(const CHeaderItem* header)
{
    if (header == nullptr || header == m_Header.get())
        return;
    m_Header = header->Copy<CHeaderItem>(this, m_ItemStyle);
}

void CSWF::SetTags(const CTagsItem* tags)
{
    if (tags == nullptr || tags == m_Tags.get())
        return;
    m_Tags = tags->Copy<CTagsItem>(this, m_ItemStyle);
}

void CSWF::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFObject>(this, parent, style, out)) {
        c->SetTags(m_Tags.get());
        c->SetHeader(m_Header.get());
    }
}

void CHeaderItem::Describe(CObjectDescriber& d) const
{
    d.Field("compressed", m_Compressed);
    d.Field("version", static_cast<std::int64_t>(m_Version));
    d.Field("file length", static_cast<std::int64_t>(m_FileLength));
    d.Child("frame rect", m_FrameRect.get());
    d.Field("frame rate", m_FrameRate);
}

void CTagsItem::Describe(CObjectDescriber& d) const
{
    d.Field("frame count", static_cast<std::int64_t>(m_FrameCount));
    CSWFItemsUnCountable::Describe(d);
}

void CUnKnownTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    // Shows the inner dump's raw bytes directly, not as a child.
    d.Bytes("data", m_Data->m_Data->GetData(), m_Data->m_Data->GetSize());
}

void CSWF::Describe(CObjectDescriber& d) const
{
    d.Child("header", m_Header.get());
    d.Child("tags", m_Tags.get());
}

namespace {

LoadResult ReadWhole(CSWF& swf, CSWFStream& stream, CSWFMessageSink* sink)
{
    swf.m_Sink = sink;
    stream.m_Sink = sink;
    stream.SetPosition(0);
    // Checked before reading, since a 'Z' signature fails the header like any bad signature, and
    // only this tells the two apart.
    const bool lzma = IsLzmaMovie(stream.GetData(), stream.GetSize());
    // The stream is the loader's own: nothing looks at its bytes once they are read.
    stream.SetReadOnce(true);
    if (swf.ReadSWF(&stream))
        return LoadResult::Loaded;
    return lzma ? LoadResult::LzmaCompressed : LoadResult::NotAMovie;
}

} // namespace

bool IsLzmaMovie(const std::uint8_t* data, std::size_t size)
{
    return data != nullptr && size >= 3 && data[0] == 'Z' && data[1] == 'W' && data[2] == 'S';
}

LoadResult LoadMovie(CSWF& swf, const char* path, CSWFMessageSink* sink)
{
    CSWFStream stream;
    if (!stream.LoadFromFile(path))
        return LoadResult::Unreadable;
    return ReadWhole(swf, stream, sink);
}

LoadResult LoadMovie(CSWF& swf, const std::uint8_t* data, std::size_t size, CSWFMessageSink* sink)
{
    CSWFStream stream;
    // Sizes over kMaxSize are refused; an empty buffer is passed on without writing.
    if (size > CSWFStream::kMaxSize || (size > 0 && !stream.WriteBuf(data, static_cast<unsigned long>(size))))
        return LoadResult::Unreadable;
    return ReadWhole(swf, stream, sink);
}

LoadResult LoadMovie(CSWF& swf, CSWFStream&& data, CSWFMessageSink* sink)
{
    // Read where they lie: a compressed movie is inflated into a new buffer, an
    // uncompressed one is never copied.
    CSWFStream stream = std::move(data);
    return ReadWhole(swf, stream, sink);
}

namespace Model {

int SWFVersionOf(const CSWFObject* object)
{
    // Only the direct parent is examined: the movie's own header and tag list resolve, while a
    // null object or one whose parent is not a CSWF gives -1.
    const CSWFObject* document = object ? object->GetParent() : nullptr;
    if (document == nullptr || document->GetClassID() != ID_CSWF)
        return -1;
    return static_cast<const CSWF*>(document)->m_Header->m_Version;
}

} // namespace Model
