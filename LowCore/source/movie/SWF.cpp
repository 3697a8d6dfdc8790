/*
 * Models a whole SWF movie as a CSWF that owns a header item and a tag list, both parented to the
 * document. Reading takes the header first: signature, version, length, inflation when needed,
 * frame rectangle and rate. It then reads the frame count and the tag records; each record is cut
 * into its own body stream, given a class by its code and kept raw when its body does not read
 * cleanly. Writing emits the header with a placeholder length, every tag and a closing record,
 * then MakeCompleteSWF patches the length and compresses. LoadMovie reads from a file or a buffer
 * and tells unreadable input, ZWS movies and non-movies apart.
 */
#include "movie/SWF.h"

#include "core/Describe.h"
#include "core/Compression.h"
#include "core/ObjectFactory.h"
#include "core/SWFStream.h"

#include <cmath>

namespace {

// The tag codes that keep their classes inside a sprite.
bool AllowedInSprite(unsigned short code)
{
    // Used by GetTagClass when m_ControlTags is set. Per TagClassOfCode these codes are End,
    // ShowFrame, the place and remove tags, DoAction, StartSound, the sound stream tags,
    // FrameLabel, VideoFrame and SetTabIndex; any other code becomes an unknown tag.
    switch (code) {
    case 0: case 1: case 4: case 5: case 12: case 15: case 18: case 19: case 26:
    case 28: case 43: case 45: case 61: case 66: case 70:
        return true;
    default:
        return false;
    }
}

int TagClassOfCode(unsigned short code)
{
    // Codes not listed, such as 16 or 25, fall to ID_CUnKnownTag, and codes 48 and 75 share the
    // CDefineFont2Tag class.
    switch (code) {
    case 0: return ID_CEndTag;
    case 1: return ID_CShowFrameTag;
    case 2: return ID_CDefineShapeTag;
    case 3: return ID_CFreeCharacterTag;
    case 4: return ID_CPlaceObjectTag;
    case 5: return ID_CReMoveObjectTag;
    case 6: return ID_CDefineBitsTag;
    case 7: return ID_CDefineButtonTag;
    case 8: return ID_CJPEGTablesTag;
    case 9: return ID_CSetBackGroundColorTag;
    case 10: return ID_CDefineFontTag;
    case 11: return ID_CDefineTextTag;
    case 12: return ID_CDoActionTag;
    case 13: return ID_CDefineFontInfoTag;
    case 14: return ID_CDefineSoundTag;
    case 15: return ID_CStartSoundTag;
    case 17: return ID_CDefineButtonSoundTag;
    case 18: return ID_CSoundStreamHeadTag;
    case 19: return ID_CSoundStreamBlockTag;
    case 20: return ID_CDefineBitsLossLessTag;
    case 21: return ID_CDefineBitsJPEG2Tag;
    case 22: return ID_CDefineShape2Tag;
    case 23: return ID_CDefineButtonCXFormTag;
    case 24: return ID_CProtectTag;
    case 26: return ID_CPlaceObject2Tag;
    case 28: return ID_CReMoveObject2Tag;
    case 32: return ID_CDefineShape3Tag;
    case 33: return ID_CDefineText2Tag;
    case 34: return ID_CDefineButton2Tag;
    case 35: return ID_CDefineBitsJPEG3Tag;
    case 36: return ID_CDefineBitsLossLess2Tag;
    case 37: return ID_CDefineEditTextTag;
    case 39: return ID_CDefineSpriteTag;
    case 43: return ID_CFrameLabelTag;
    case 45: return ID_CSoundStreamHead2Tag;
    case 46: return ID_CDefineMorphShapeTag;
    case 48: return ID_CDefineFont2Tag;
    case 56: return ID_CExportAssetsTag;
    case 57: return ID_CImportAssetsTag;
    case 58: return ID_CEnableDebuggerTag;
    case 59: return ID_CDoInitActionsTag;
    case 60: return ID_CDefineVideoStreamTag;
    case 61: return ID_CVideoFrameTag;
    case 62: return ID_CDefineFontInfo2Tag;
    case 64: return ID_CEnableDebugger2Tag;
    case 65: return ID_CScriptLimitsTag;
    case 66: return ID_CSetTabIndex;
    case 69: return ID_CFileAttributesTag;
    case 70: return ID_CPlaceObject3Tag;
    case 71: return ID_CImportAssets2Tag;
    case 72: return ID_CDoAbcTag;
    case 73: return ID_CDefineFontAlignZonesTag;
    case 74: return ID_CCSMTextSettings;
    case 75: return ID_CDefineFont2Tag;
    case 76: return ID_CSymbolClassTag;
    case 77: return ID_CMetadataTag;
    case 78: return ID_CDefineScalingGridTag;
    case 82: return ID_CDoAbc2Tag;
    case 83: return ID_CDefineShape4Tag;
    case 84: return ID_CDefineMorphShape2Tag;
    default: return ID_CUnKnownTag;
    }
}

} // namespace

// The frame rectangle is parented to the header's own parent, not to the header, and is made with
// kAnyStyle.
CHeaderItem::CHeaderItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_FrameRect(std::make_unique<CRectItem>(parent, kAnyStyle))
{
}

void CHeaderItem::SetVersion(unsigned char version)
{
    // Only a change of version can warn. Moving a compressed header to version 5 or below reports
    // kCompressedOldVersion; setting the value it already holds does not.
    if (version != m_Version && m_Compressed && version <= 5)
        Report(kCompressedOldVersion, version, 3);
    m_Version = version;
}

void CHeaderItem::SetFrameRect(const CRectItem* rect)
{
    // Null, or the header's own rectangle, is ignored; anything else is deep-copied, so the caller
    // keeps ownership of rect.
    if (rect == nullptr || rect == m_FrameRect.get())
        return;
    m_FrameRect = rect->Copy<CRectItem>(m_Parent, m_ItemStyle);
}

bool CHeaderItem::ReadSWF(CSWFStream* s)
{
    // The deficit is sampled before the first read. A stream that starts in deficit still has its
    // signature checked and reported, then fails.
    const bool inDeficit = s->GetDeficit() < 0;
    std::uint8_t signature = 0;
    if (!s->ReadU8(&signature))
        return false;
    if (signature == 'C') {
        m_Compressed = true;
    } else if (signature == 'F') {
        m_Compressed = false;
    } else {
        // Stepping back one byte leaves the stream where the header began.
        s->SetPosition(s->GetPosition() - 1);
        Report(kBadSignature, 0, 4, " %d", signature);
        return false;
    }
    if (inDeficit)
        return false;
    std::uint16_t ws = 0;
    // 'W' is the low byte and 'S' the high one, matching the little-endian 16-bit read.
    if (!s->ReadU16(&ws) || ws != ('W' | ('S' << 8))) {
        // Rewinds only when two bytes are there to rewind, so a short read near the start cannot
        // move before offset 0.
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
    // The header's length is only a hint for the inflated size, and may be anything.
    const unsigned long expected = m_FileLength > 8 ? m_FileLength - 8 : 0;
    // expected drops the 8 bytes read so far (3 signature bytes, the version, the 4-byte length).
    // A length of 1000 expects 992 inflated bytes; a length of 8 or less expects 0.
    const long rest = s->GetDataRest();
    if (m_Compressed) {
        if (!DeCompress(s, rest, expected)) {
            // Marking the header uncompressed on failure keeps a later write from compressing it.
            m_Compressed = false;
            Report(kBadCompressed, 0, 3);
            return false;
        }
    } else if (s->GetSize() != m_FileLength) {
        // An 'F' file whose size disagrees with its length is tried as a compressed body anyway.
        // Success marks it compressed and reports kFoundCompressed; failure restores the position.
        const unsigned long start = s->GetPosition();
        if (DeCompress(s, rest, expected, false)) {
            m_Compressed = true;
            Report(kFoundCompressed, 0, 3);
        } else {
            s->SetPosition(start);
        }
    }
    // The length check runs after any inflation attempt, against the stream's size at that point.
    if (m_FileLength != s->GetSize())
        Report(kBadFileLength, static_cast<int>(m_FileLength), 3);
    // The rectangle and rate reads are not checked; only the data left afterward decides success.
    m_FrameRect->ReadSWF(s);
    std::uint16_t rate = 0;
    s->ReadU16(&rate);
    // The rate is unsigned 8.8.
    m_FrameRate = static_cast<float>(rate / 256.0);
    // A stored rate of 0x1800 gives 24.0 and 0x0C80 gives 12.5. A header with nothing after it
    // fails with kNoBody.
    if (s->GetDataRest() > 0)
        return true;
    Report(kNoBody, static_cast<int>(s->GetDataRest()), 4);
    return false;
}

bool CHeaderItem::WriteSWF(CSWFStream* s)
{
    // The signature is always 'F' and the length 0 at this point; MakeCompleteSWF later fills in
    // the length and switches to 'C' when compressing.
    bool ok = s->WriteU8('F') && s->WriteU8('W') && s->WriteU8('S') && s->WriteU8(m_Version) && s->WriteU32(0);
    // The rectangle is written even if the fixed part failed, and its result is folded into ok.
    ok = m_FrameRect->WriteSWF(s) && ok;
    // Rounds to 8.8: 23.976 becomes floor(6137.86 + 0.5) = 6138. Negative values, NaN and rates
    // above about 255.99 fail the range test.
    const double scaled = std::floor(static_cast<double>(m_FrameRate) * 256.0 + 0.5);
    if (!(scaled >= 0 && scaled <= 65535)) {
        Report(kItemWriteFailed, 0, 4, "%s", "frame rate out of range");
        return false;
    }
    return s->WriteU16(static_cast<std::uint16_t>(scaled)) && ok;
}

bool CHeaderItem::MakeCompleteSWF(CSWFStream* s)
{
    // Must run after the whole movie is written. Offset 4 receives the full uncompressed size,
    // including the 8 header bytes.
    s->SetPosition(4);
    s->SetBit(8);
    bool ok = s->WriteU32(static_cast<std::uint32_t>(s->GetSize()));
    if (m_Compressed) {
        // Only bytes from offset 8 on are compressed, so signature, version and length stay raw.
        // The signature becomes 'C' only once compression succeeds; on failure the 'F' stays.
        s->SetPosition(8);
        if (Compress(s, static_cast<long>(s->GetSize() - 8))) {
            s->SetPosition(0);
            ok = s->WriteU8('C') && ok;
        } else {
            Report(kCompressFailed, 0, 3);
        }
    }
    s->SetPosition(0);
    s->SetBit(8);
    return ok;
}

void CHeaderItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // SetFrameRect deep-copies the rectangle under the copy's parent instead of sharing it.
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_Compressed = m_Compressed;
        c->m_Version = m_Version;
        c->m_FileLength = m_FileLength;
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
    // The checks run in order: sprite filter, action decoding, converter profile, class
    // availability. Any of them can turn a mapped code into ID_CUnKnownTag.
    if (m_ControlTags && !AllowedInSprite(code))
        return ID_CUnKnownTag;
    const CSWF* document = nullptr;
    // A document is found only when the list's direct parent is the CSWF; for any other parent the
    // action and profile checks are skipped.
    if (m_Parent != nullptr && m_Parent->GetClassID() == ID_CSWF)
        document = static_cast<const CSWF*>(m_Parent);
    if ((code == 12 || code == 59) && document && !document->m_DecodeActions)
        return ID_CUnKnownTag;
    // The converter's build of the model has no classes for the tags of the
    // ActionScript 3 era.
    if ((code == 65 || code == 72 || code == 76 || code == 82) && document
        && document->m_Profile == EngineProfile::Converter)
        return ID_CUnKnownTag;
    const int id = TagClassOfCode(code);
    // Until a tag's class is built, its tags are kept raw.
    return GetClassAvailability(id) == ClassAvailability::Available ? id : ID_CUnKnownTag;
}

bool CTagsItem::IsLastItem(const CSWFItem* item) const
{
    // Only an End tag closes the list; a null item never does.
    return item != nullptr && item->GetClassID() == ID_CEndTag;
}

int CTagsItem::CountShowFrames() const
{
    int n = 0;
    // Null entries are skipped when counting.
    for (int i = 0; i < GetSize(); ++i)
        if (GetItem(i) && GetItem(i)->GetClassID() == ID_CShowFrameTag)
            ++n;
    return n;
}

bool CTagsItem::ItemReadSWF(CSWFStream* s, CSWFItem* item)
{
    auto* tag = static_cast<CTag*>(item);
    // An unknown tag's code is reported before its body is read; the body is then kept as raw
    // bytes.
    if (tag->GetClassID() == ID_CUnKnownTag)
        Report(kUnknownTag, tag->m_TagCode, 3);
    // Clearing the unclean flag and any kept body first means only this read decides whether the
    // raw body is kept.
    tag->ResetUnclean();
    tag->DropOriginalBody();
    const bool ok = CSWFItems::ItemReadSWF(s, tag);
    const long left = s->GetDataRest();
    // Any non-zero rest, positive or negative, keeps the raw body below, but only a positive one
    // is reported as leftover.
    if (ok && left > 0)
        tag->Report(kLeftOver, static_cast<int>(left), 3);
    // A body that did not read cleanly is kept as it came, for writing back.
    if ((!ok || left != 0 || tag->IsUnclean()) && tag->GetClassID() != ID_CUnKnownTag)
        tag->KeepOriginalBody(s->GetData(), s->GetSize());
    return ok;
}

bool CTagsItem::GetSWFItem(CSWFStream* s, SWFItemPtr& out, int)
{
    // Each record gets its own body stream sharing the outer sink, so the class reads from that
    // record's bytes alone.
    CSWFStream body;
    body.m_Sink = s->m_Sink;
    std::uint16_t code = 0;
    bool isLong = false;
    if (!s->GetNexTag(&code, &isLong, &body)) {
        // The record cannot be located: an End tag closes the list cleanly.
        body.Assign(nullptr, 0);
        // A record that cannot be located ends the list with an End tag rather than producing an
        // unknown one.
        if (!CreateItem(out, ID_CEndTag))
            return false;
        return CSWFItems::ItemReadSWF(&body, out.get());
    }
    if (!CreateItem(out, GetTagClass(code)))
        return false;
    auto* tag = static_cast<CTag*>(out.get());
    // Code and long-form flag are stored so PostSWFItem can write the record header back in the
    // same form.
    tag->m_TagCode = code;
    tag->m_IsLong = isLong;
    return ItemReadSWF(&body, tag);
}

bool CTagsItem::PostSWFItem(CSWFStream* s, CSWFItem* item)
{
    auto* tag = static_cast<CTag*>(item);
    CSWFStream body;
    body.m_Sink = s->m_Sink;
    // A kept original body wins over the decoded fields. Otherwise the tag is written into a
    // scratch body, from which AppendTag builds the record.
    if (const std::string* original = tag->GetOriginalBody()) {
        body.WriteBuf(original->data(), static_cast<unsigned long>(original->size()));
    } else if (!ItemWriteSWF(&body, tag)) {
        return false;
    }
    return s->AppendTag(tag->m_TagCode, tag->m_IsLong, &body);
}

bool CTagsItem::ReadSWF(CSWFStream* s)
{
    // Only a failed frame count read fails the list. The tag read's result is not used; problems
    // there show up only as reports.
    if (!s->ReadU16(&m_FrameCount))
        return false;
    CSWFItemsUnCountable::ReadSWF(s);
    const int frames = CountShowFrames();
    // The stored count gives way to the ShowFrame count. A header saying 10 with 12 ShowFrame tags
    // reports kMoreFrames with 2 and keeps 12.
    if (frames > m_FrameCount)
        Report(kMoreFrames, frames - m_FrameCount, 4);
    else if (frames < m_FrameCount)
        Report(kFewerFrames, m_FrameCount - frames, 4);
    // Clamped so a list with more than 65535 frames still fits the 16-bit field.
    m_FrameCount = static_cast<std::uint16_t>(std::min(frames, 0xFFFF));
    return true;
}

bool CTagsItem::WriteSWF(CSWFStream* s)
{
    const int frames = CountShowFrames();
    // The frame count is always recomputed from ShowFrame tags; too many fails before anything is
    // written.
    if (frames > 0xFFFF) {
        Report(kItemWriteFailed, frames, 4, "%s", "too many frames for the frame count");
        return false;
    }
    m_FrameCount = static_cast<std::uint16_t>(frames);
    bool ok = s->WriteU16(m_FrameCount);
    // A tag that cannot be written fails the list but does not drop the tags after it.
    for (int i = 0; i < GetSize(); ++i)
        ok = PostSWFItem(s, GetItem(i)) && ok;
    // The closing record is written after every listed item. With no m_LastItem, a fresh CTag on
    // the same parent and style stands in.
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
    // 0 to 0x3FF is the range of the 10-bit code in an SWF record header; any other code returns
    // null and adds nothing.
    if (code < 0 || code > 0x3FF)
        return nullptr;
    SWFItemPtr item;
    // The class follows the same GetTagClass rules as reading. For example, code 12 in a document
    // with action decoding off gives an unknown tag.
    if (!CreateItem(item, GetTagClass(static_cast<unsigned short>(code))))
        return nullptr;
    auto* tag = static_cast<CTag*>(item.get());
    tag->m_TagCode = static_cast<std::uint16_t>(code);
    // New tags start in the short form.
    tag->m_IsLong = false;
    Append(std::move(item));
    return tag;
}

void CTagsItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItemsUnCountable>(this, parent, style, out)) {
        // The frame count and the sprite filter flag are carried over after the base copy.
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
    const long rest = s->GetDataRest();
    // An unknown tag takes every byte left in its body, with a negative rest treated as zero.
    m_Data->SetReadingSize(rest > 0 ? static_cast<unsigned long>(rest) : 0);
    return m_Data->ReadSWF(s);
}

bool CUnKnownTag::WriteSWF(CSWFStream* s)
{
    // m_Data is never null: the constructor makes it and SetData only swaps in a copy.
    return m_Data->WriteSWF(s);
}

void CUnKnownTag::SetData(const CDumpItem* data)
{
    if (data == nullptr || data == m_Data.get())
        return;
    m_Data = data->Copy<CDumpItem>(m_Parent, kAnyStyle);
}

void CUnKnownTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out))
        c->SetData(m_Data.get());
}

// The header and tag list are parented to the document itself, which is how GetTagClass and
// SWFVersionOf find it.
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
    // The outer sink's depth rises for the whole read and drops again on every path, since nothing
    // returns early in between.
    if (outer)
        ++outer->m_Depth;
    // The document's sink goes to the stream only when the stream has none, so a sink already on
    // the stream wins.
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
    // All three steps run even after a failure. MakeCompleteSWF comes last because it patches the
    // length of everything written before it.
    const bool header = m_Header->WriteSWF(s);
    const bool tags = m_Tags->WriteSWF(s);
    const bool complete = m_Header->MakeCompleteSWF(s);
    if (outer)
        --outer->m_Depth;
    return header && tags && complete;
}

void CSWF::SetHeader(const CHeaderItem* header)
{
    // Copies rather than adopts the header, parenting the copy to this document.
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
    d.Field("frame rate", static_cast<double>(m_FrameRate));
}

void CTagsItem::Describe(CObjectDescriber& d) const
{
    d.Field("frame count", static_cast<std::int64_t>(m_FrameCount));
    CSWFItemsUnCountable::Describe(d);
}

void CUnKnownTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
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
    // The sink is set on both document and stream, and reading always restarts at offset 0.
    swf.m_Sink = sink;
    stream.m_Sink = sink;
    stream.SetPosition(0);
    if (swf.ReadSWF(&stream))
        return LoadResult::Loaded;
    // A failed read is sorted into ZWS data or not a movie. The header reader accepts only 'C' and
    // 'F', so a ZWS movie always fails it.
    return IsLzmaMovie(stream.GetData(), stream.GetSize()) ? LoadResult::LzmaCompressed : LoadResult::NotAMovie;
}

} // namespace

bool IsLzmaMovie(const std::uint8_t* data, std::size_t size)
{
    // Needs at least 3 bytes; a null pointer or a shorter buffer is never taken as ZWS.
    return data != nullptr && size >= 3 && data[0] == 'Z' && data[1] == 'W' && data[2] == 'S';
}

LoadResult LoadMovie(CSWF& swf, const char* path, CSWFMessageSink* sink)
{
    CSWFStream stream;
    // A file that cannot be loaded is Unreadable before any parsing.
    if (!stream.LoadFromFile(path))
        return LoadResult::Unreadable;
    return ReadWhole(swf, stream, sink);
}

LoadResult LoadMovie(CSWF& swf, const std::uint8_t* data, std::size_t size, CSWFMessageSink* sink)
{
    CSWFStream stream;
    // A buffer over kMaxSize, or a failed copy, is Unreadable. A size of 0 skips the copy and
    // reads an empty stream, which yields NotAMovie.
    if (size > CSWFStream::kMaxSize || (size > 0 && !stream.WriteBuf(data, static_cast<unsigned long>(size))))
        return LoadResult::Unreadable;
    return ReadWhole(swf, stream, sink);
}

namespace Model {

int SWFVersionOf(const CSWFObject* object)
{
    const CSWFObject* document = object ? object->GetParent() : nullptr;
    if (document == nullptr || document->GetClassID() != ID_CSWF)
        return -1;
    // A tag whose direct parent is a version-8 document gets 8. An item nested one level deeper,
    // or one with no parent, gets -1.
    return static_cast<const CSWF*>(document)->m_Header->m_Version;
}

} // namespace Model
