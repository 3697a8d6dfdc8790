#pragma once

#include "LowCore/core/ObjectList.h"
#include "LowCore/core/SWFStream.h"

#include <string>

// A string kept as the bytes found in the file, without any conversion of character
// set; callers decode them (Str::DecodeMovieText).
class CStringMainItem : public CSWFItem {
public:
    CStringMainItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CStringMainItem; }
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // The bytes up to the first zero byte.
    std::string GetStr() const;
    // Replaces the bytes with a copy of `data`; null empties the string.
    void SetData(const CSWFStream* data);
    void SetStr(const std::string& bytes);

    std::unique_ptr<CSWFStream> m_Data;
};

// Closed by a zero byte.
class C0TrmStringItem : public CStringMainItem {
public:
    using CStringMainItem::CStringMainItem;
    int GetClassID() const override { return ID_C0TrmStringItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
};

// Preceded by its length in one byte.
class CPascalStringItem : public CStringMainItem {
public:
    using CStringMainItem::CStringMainItem;
    int GetClassID() const override { return ID_CPascalStringItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
};

// Zero-terminated strings preceded by a 16-bit count.
class C0TrmStringsItem : public CSWFItemsWordCount {
public:
    C0TrmStringsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_C0TrmStringsItem; }
};
