#pragma once

#include "LowCore/core/Compression.h"
#include "LowCore/core/RecordFields.h"
#include "LowCore/movie/DumpItems.h"

#include <cstdint>
#include <string>
#include <vector>

// Raw JPEG bytes of DefineBits and JPEGTables, kept exactly as stored.
class CJPEGDataItem : public CDumpItem {
public:
    using CDumpItem::CDumpItem;
    int GetClassID() const override { return ID_CJPEGDataItem; }
};

// JPEG bytes that carry their own tables (DefineBitsJPEG2 and 3); from version 8 on
// they may also be a PNG or GIF file.
class CJPEGDataWithTableItem : public CJPEGDataItem {
public:
    using CJPEGDataItem::CJPEGDataItem;
    int GetClassID() const override { return ID_CJPEGDataWithTableItem; }
};

// Why the pixels of a lossless bitmap cannot be handed out.
enum class BitmapDataState : std::uint8_t {
    Usable,
    Unchecked,    // read, not inflated yet: answered as one of the others
    NotRead,      // nothing read yet and nothing set
    TooLarge,     // more pixels than the cap allows; left compressed
    NotInflated,  // the zlib body does not inflate
    WrongLength,  // the inflated body is shorter than the format needs
    Damaged,      // inflates in full, but fails zlib's check: some pixels may be wrong
    CheckMissing, // inflates in full, but zlib's check is missing: the pixels are used
};
const char* DescribeBitmapDataState(BitmapDataState state);

// What a lenient reading of a lossless bitmap's pixels made up for a damaged body.
struct BitmapRepairs {
    std::uint64_t missingPixels = 0;   // past the end of a short body: transparent black
    std::uint64_t badIndexes = 0;      // colour indexes past the colour table: entry 0
    bool damaged = false;              // the body fails zlib's check: the pixels are as it inflates
    bool checkMissing = false;         // the body lacks zlib's check: the pixels are as it inflates
};

// Receives the pixels of a lossless bitmap as CBitsLossLessItem::ReadPixels decodes
// them, row by row, so that no second copy of a large picture is made.
class CLosslessPixelSink {
public:
    virtual ~CLosslessPixelSink() = default;
    // Before anything else; false stops the decoding, with the reason in `why`.
    virtual bool Begin(std::uint32_t width, std::uint32_t height, std::string& why) = 0;
    // Colour-mapped bitmaps only, before the rows: the table's entries as R, G, B, A
    // (A 255 where the bitmap has no alpha).
    virtual void Palette(const std::uint8_t* rgba, std::size_t entries) = 0;
    // Row `y`, top to bottom: a colour-mapped bitmap's indexes (one a pixel; they may
    // lie past the table), else R, G, B, A a pixel with 15-bit channels widened by
    // repeating their top bits (31 is full intensity), alpha 255 where the format has
    // none, and colours as stored (premultiplied in DefineBitsLossless2).
    virtual void Row(std::uint32_t y, const std::uint8_t* pixels) = 0;
};

// The header and zlib body of DefineBitsLossless and DefineBitsLossless2. The body is
// held as read; the pixels are inflated when they are first asked for, apart from the
// item, and let go once read (GetPixelData alone keeps them in the item). A body that
// is too large or damaged stays as it came (and is written back so) and its pixels
// are refused; one that lacks only zlib's check at its end gives them, unchecked.
class CBitsLossLessItem : public CSWFItem {
public:
    CBitsLossLessItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CBitsLossLessItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetData(const CZDumpItem* data);
    // Colour table and pixels carry alpha (DefineBitsLossless2).
    bool HasAlpha() const { return m_ItemStyle == 3; }
    // The bytes the format needs for the header fields.
    std::uint64_t GetRequiredSize() const;
    // Inflates the body the first time a read body's state is asked for.
    BitmapDataState GetDataState() const;
    // The inflated body (colour table, then rows), at least GetRequiredSize() bytes
    // long; null when the body is not usable, with the reason in `why`.
    const CSWFStream* GetPixelData(std::string* why = nullptr);
    // The one decoder of lossless pixels: hands the picture to `sink`. False, with the
    // reason, for an unusable body, an unknown format or a sink that refused it.
    bool ReadPixels(CLosslessPixelSink& sink, std::string& why);
    // The picture as 8-bit R, G, B, A per pixel, rows top to bottom, as ReadPixels
    // gives them (colour-mapped pixels through their table). False, with the reason,
    // as ReadPixels, and for a colour index past the colour table.
    bool GetRGBA(std::vector<std::uint8_t>& rgba, std::string& why);
    // The same for readers that take what a damaged body still holds: a body shorter
    // than the format needs (one that inflates only in part among them) gives the
    // pixels it holds and transparent black for the rest, a colour index past the
    // table reads as entry 0 and a body that fails zlib's check gives its pixels as it
    // inflates; `repairs` says each. False, with the reason, only when
    // no pixel can be read: a bitmap over the cap, a body that gives no bytes at all
    // or an unknown format.
    bool GetRGBA(std::vector<std::uint8_t>& rgba, std::string& why, BitmapRepairs& repairs);

    std::uint8_t m_Format = 3;
    std::uint16_t m_Width = 0;
    std::uint16_t m_Height = 0;
    std::uint8_t m_ColorTableSize = 0;
    std::unique_ptr<CZDumpItem> m_Data;

private:
    // The body inflated into a stream of its own; null when it does not inflate.
    // `damage`, when given, tells how it inflated with damage; the damage goes to the
    // body's sink unless `report` is false (a body whose damage was reported once).
    std::unique_ptr<CSWFStream> InflateApart(InflateDamage* damage = nullptr, bool report = true) const;
    // Settles the state of a body not yet inflated (reporting what is wrong with it);
    // a usable body's pixels go to `pixels` when given.
    void Settle(std::unique_ptr<CSWFStream>* pixels) const;
    // The pixels for one reading: the item's own when it holds them inflated, else
    // inflated into `apart`. Null, with the reason, when they are not usable.
    const CSWFStream* PixelsForReading(std::unique_ptr<CSWFStream>& apart, std::string* why);
    // ReadPixels over `p`, which holds at least GetRequiredSize() bytes.
    bool Decode(const std::uint8_t* p, CLosslessPixelSink& sink, std::string& why) const;

    mutable BitmapDataState m_DataState = BitmapDataState::NotRead;
};

class CDefineBitsTag : public TFieldTag<CDefineBitsTag> {
public:
    CDefineBitsTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineBitsTag; }
    void SetJPEGData(const CJPEGDataItem* data);

    template <class V>
    static void Fields(V& v)
    {
        v.CharacterId("character id", &CDefineBitsTag::m_CharacterID);
        v.RestItem("jpeg data", &CDefineBitsTag::m_JPEGData, kAnyStyle);
    }

    std::uint16_t m_CharacterID = 0;
    std::unique_ptr<CJPEGDataItem> m_JPEGData;
};

// The encoding tables shared by every DefineBits of a movie.
class CJPEGTablesTag : public TFieldTag<CJPEGTablesTag> {
public:
    CJPEGTablesTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CJPEGTablesTag; }
    void SetJPEGData(const CJPEGDataItem* data);

    template <class V>
    static void Fields(V& v)
    {
        v.RestItem("jpeg data", &CJPEGTablesTag::m_JPEGData, kAnyStyle);
    }

    std::unique_ptr<CJPEGDataItem> m_JPEGData;
};

class CDefineBitsJPEG2Tag : public TFieldTag<CDefineBitsJPEG2Tag> {
public:
    CDefineBitsJPEG2Tag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineBitsJPEG2Tag; }
    void SetJPEGData(const CJPEGDataWithTableItem* data);

    template <class V>
    static void Fields(V& v)
    {
        v.CharacterId("character id", &CDefineBitsJPEG2Tag::m_CharacterID);
        v.RestItem("jpeg data", &CDefineBitsJPEG2Tag::m_JPEGData, kAnyStyle);
    }

    std::uint16_t m_CharacterID = 0;
    std::unique_ptr<CJPEGDataWithTableItem> m_JPEGData;
};

class CDefineBitsJPEG3Tag : public CTag {
public:
    CDefineBitsJPEG3Tag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineBitsJPEG3Tag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_CharacterID; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetJPEGData(const CJPEGDataWithTableItem* data);
    void SetBitMapAlphaData(const CZDumpItem* data);

    std::uint16_t m_CharacterID = 0;
    std::unique_ptr<CJPEGDataWithTableItem> m_JPEGData;
    // Stays compressed: its inflated size depends on the decoded picture, which the
    // reader of the pixels sets before asking for them.
    std::unique_ptr<CZDumpItem> m_BitMapAlphaData;
};

class CBitsLossLessTag : public TFieldTag<CBitsLossLessTag> {
public:
    CBitsLossLessTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CBitsLossLessTag; }
    void SetBitsLossLess(const CBitsLossLessItem* item);

    // The bitmap item takes the tag's style, which says whether it carries alpha.
    template <class V>
    static void Fields(V& v)
    {
        v.CharacterId("character id", &CBitsLossLessTag::m_CharacterID);
        v.Child("bitmap", &CBitsLossLessTag::m_BitsLossLess, RecordFields::kRecordStyle);
    }

    std::uint16_t m_CharacterID = 0;
    std::unique_ptr<CBitsLossLessItem> m_BitsLossLess;
};

// Always item style 1: no alpha.
class CDefineBitsLossLessTag : public CBitsLossLessTag {
public:
    CDefineBitsLossLessTag(CSWFObject* parent, unsigned char) : CBitsLossLessTag(parent, 1) {}
    int GetClassID() const override { return ID_CDefineBitsLossLessTag; }
    void SetItemStyle(unsigned char) override {}
};

// Always item style 3: colour table and pixels with alpha.
class CDefineBitsLossLess2Tag : public CBitsLossLessTag {
public:
    CDefineBitsLossLess2Tag(CSWFObject* parent, unsigned char) : CBitsLossLessTag(parent, 3) {}
    int GetClassID() const override { return ID_CDefineBitsLossLess2Tag; }
    void SetItemStyle(unsigned char) override {}
};

// The size the inflated body of a lossless bitmap must have: the colour table (format
// 3) and rows padded to 32 bits. Computed in 64 bits, so it cannot wrap.
std::uint64_t CalculateBitMapSize(unsigned char format, unsigned long width, unsigned long height,
                                  unsigned char colorTableSize, bool alpha);
