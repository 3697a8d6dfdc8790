#pragma once

#include "LowCore/core/Describe.h"
#include "LowCore/core/LowCoreObject.h"
#include "LowCore/core/ModelSupport.h"
#include "LowCore/core/ObjectList.h"
#include "LowCore/core/SWFStream.h"

#include <cstdint>
#include <memory>
#include <type_traits>

// A record names its fields once, in file order, in a static member template
//
//     template <class V> static void Fields(V& v);
//
// which calls one method of `v` per field with the field's describer name and member
// pointer. Four walkers of that list read, write, copy and describe the record, so a
// field cannot be read and forgotten by the copy or the describer. A field the file
// holds only under a condition is listed under an `if`: on v.Get(...) for a flag or
// count read before it (every walker answers from the values already read or held),
// on v.Record() for the record's item style or its movie's version.
//
// The fields:
//   Field(name, m)          a whole-byte number: U8, U16, U32 (int32 as its bits),
//                           float, double, 16.16, 8.8 and unsigned 8.8 fixed point
//   Float16(name, m)        a float held in a 16-bit float
//   Flag(name, m)           one bit
//   Bits(name, m, n)        an unsigned field of n bits
//   CharacterId(name, m)    a U16 holding the character id the tag defines or uses:
//                           the tag answers it (CTag::GetCharacterIdField) by itself
//   Reserved(name, m, n)    n reserved bits: reported when not 0 but kept, and
//                           described only when not 0
//   Kept(name, m, n, e)     n reserved bits that should hold e: reported when they
//                           do not but kept, and always described
//   Child(name, m, style)   a member record (a std::unique_ptr), made on first read;
//                           a member list must read every item cleanly
//   String(name, m, style)  a member string, described by its text
//   Rest(name, m, style)    a member of raw bytes taking the rest of the body,
//                           described by its bytes
//   RestItem(name, m, style)
//                           the same, described as the member's own record, for a
//                           member whose class tells readers what the bytes hold
//   List(name, m, itemClass, style, count)
//                           a list of `count` items of `itemClass`, the count held
//                           by other fields
// A `style` of kRecordStyle is the record's own item style.
namespace RecordFields {

constexpr int kRecordStyle = -1;

template <class R>
unsigned char StyleFor(const R& record, int style)
{
    return style == kRecordStyle ? record.GetItemStyle() : static_cast<unsigned char>(style);
}

// Reads the fields in order; the first field that fails stops the reading, and the
// record read cleanly when none failed and the stream never ran short. Member records
// and lists exist after any read, even one that stopped before them.
template <class R>
class Reader {
public:
    Reader(R& record, CSWFStream* s) : m_R(record), m_S(s) {}

    const R& Record() const { return m_R; }
    template <class T, class C>
    const T& Get(T C::*m) const { return m_R.*m; }

    template <class T, class C>
    void Field(const char*, T C::*m)
    {
        if (!m_Ok)
            return;
        T& f = m_R.*m;
        if constexpr (std::is_same_v<T, std::uint8_t>)
            f = m_S->GetU8();
        else if constexpr (std::is_same_v<T, std::uint16_t>)
            f = m_S->GetU16();
        else if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int32_t>)
            f = static_cast<T>(m_S->GetU32());
        else if constexpr (std::is_same_v<T, float>)
            f = m_S->GetFloat();
        else if constexpr (std::is_same_v<T, double>)
            f = m_S->GetDouble();
        else if constexpr (std::is_same_v<T, Fixed16>)
            f = m_S->GetFixed();
        else if constexpr (std::is_same_v<T, Fixed8>)
            f = m_S->GetFixed8();
        else {
            static_assert(std::is_same_v<T, UFixed8>, "no whole-byte form for this field type");
            f = m_S->GetUFixed8();
        }
    }

    template <class C>
    void Float16(const char*, float C::*m)
    {
        if (m_Ok)
            m_Ok = m_S->ReadFloat16(&(m_R.*m));
    }

    template <class C>
    void Flag(const char*, std::uint8_t C::*m)
    {
        if (m_Ok)
            m_R.*m = Model::ReadFlag(m_S);
    }

    template <class T, class C>
    void Bits(const char*, T C::*m, unsigned bits)
    {
        if (m_Ok)
            m_R.*m = static_cast<T>(m_S->GetU(static_cast<unsigned char>(bits)));
    }

    template <class C>
    void CharacterId(const char* name, std::uint16_t C::*m) { Field(name, m); }

    template <class T, class C>
    void Reserved(const char* name, T C::*m, unsigned bits) { Kept(name, m, bits, 0); }

    template <class T, class C>
    void Kept(const char*, T C::*m, unsigned bits, unsigned long expected)
    {
        if (!m_Ok)
            return;
        unsigned long value = 0;
        m_Ok = CheckReserved(&m_R, m_S, bits, &value, expected);
        if (m_Ok)
            m_R.*m = static_cast<T>(value);
    }

    // A member is not read from a stream that already ran short.
    template <class T, class C>
    void Child(const char*, std::unique_ptr<T> C::*m, int style)
    {
        T* child = Made(m, style);
        if (m_Ok)
            m_Ok = Model::Clean(m_S);
        if (!m_Ok)
            return;
        m_Ok = child->ReadSWF(m_S);
        if constexpr (requires { child->ItemReadFailed(); })
            m_Ok = m_Ok && !child->ItemReadFailed();
    }

    template <class T, class C>
    void String(const char* name, std::unique_ptr<T> C::*m, int style) { Child(name, m, style); }

    template <class T, class C>
    void Rest(const char*, std::unique_ptr<T> C::*m, int style)
    {
        T* child = Made(m, style);
        if (!m_Ok)
            return;
        const long rest = m_S->GetDataRest();
        child->SetReadingSize(rest > 0 ? static_cast<unsigned long>(rest) : 0);
        m_Ok = child->ReadSWF(m_S);
    }

    template <class T, class C>
    void RestItem(const char* name, std::unique_ptr<T> C::*m, int style)
    {
        Rest(name, m, style);
    }

    // A list whose count the stream already failed to give is not read at all.
    template <class C>
    void List(const char*, std::unique_ptr<CSWFItemsDefineCountable> C::*m, int itemClass, int style,
              unsigned long count)
    {
        std::unique_ptr<CSWFItemsDefineCountable>& list = m_R.*m;
        const unsigned char listStyle = StyleFor(m_R, style);
        if (!list)
            list = std::make_unique<CSWFItemsDefineCountable>(m_R.GetParent(), listStyle);
        list->m_DefaultClassID = itemClass;
        if (m_Ok)
            m_Ok = Model::Clean(m_S);
        if (!m_Ok)
            return;
        list->SetItemStyle(listStyle);
        list->SetCount(count);
        m_Ok = list->ReadSWF(m_S) && !list->ItemReadFailed() && list->GetCount() == count;
    }

    bool Result() const { return m_Ok && Model::Clean(m_S); }

private:
    // The member, made under its style when missing, so that it exists after any read.
    template <class T, class C>
    T* Made(std::unique_ptr<T> C::*m, int style)
    {
        std::unique_ptr<T>& child = m_R.*m;
        const unsigned char childStyle = StyleFor(m_R, style);
        if (!child)
            child = std::make_unique<T>(m_R.GetParent(), childStyle);
        else
            child->SetItemStyle(childStyle);
        return child.get();
    }

    R& m_R;
    CSWFStream* m_S;
    bool m_Ok = true;
};

// Writes the fields in order up to the first that fails. A value too wide for its
// bit field, a missing member and a list whose length differs from its count field
// fail the write instead of giving bytes that would read differently.
template <class R>
class Writer {
public:
    Writer(const R& record, CSWFStream* s) : m_R(record), m_S(s) {}

    const R& Record() const { return m_R; }
    template <class T, class C>
    const T& Get(T C::*m) const { return m_R.*m; }

    template <class T, class C>
    void Field(const char*, T C::*m)
    {
        if (!m_Ok)
            return;
        const T& f = m_R.*m;
        if constexpr (std::is_same_v<T, std::uint8_t>)
            m_Ok = m_S->WriteU8(f);
        else if constexpr (std::is_same_v<T, std::uint16_t>)
            m_Ok = m_S->WriteU16(f);
        else if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int32_t>)
            m_Ok = m_S->WriteU32(static_cast<std::uint32_t>(f));
        else if constexpr (std::is_same_v<T, float>)
            m_Ok = m_S->WriteFloat(f);
        else if constexpr (std::is_same_v<T, double>)
            m_Ok = m_S->WriteDouble(f);
        else if constexpr (std::is_same_v<T, Fixed16>)
            m_Ok = m_S->WriteFixed(f);
        else if constexpr (std::is_same_v<T, Fixed8>)
            m_Ok = m_S->WriteFixed8(f);
        else {
            static_assert(std::is_same_v<T, UFixed8>, "no whole-byte form for this field type");
            m_Ok = m_S->WriteUFixed8(f);
        }
    }

    template <class C>
    void Float16(const char*, float C::*m)
    {
        if (m_Ok)
            m_Ok = m_S->WriteFloat16(m_R.*m);
    }

    template <class C>
    void Flag(const char*, std::uint8_t C::*m)
    {
        if (m_Ok)
            m_Ok = Model::WriteFlag(m_S, m_R.*m);
    }

    template <class T, class C>
    void Bits(const char* name, T C::*m, unsigned bits)
    {
        if (m_Ok)
            m_Ok = Model::WriteUnsigned(&m_R, m_S, m_R.*m, bits, name);
    }

    template <class C>
    void CharacterId(const char* name, std::uint16_t C::*m) { Field(name, m); }

    template <class T, class C>
    void Reserved(const char* name, T C::*m, unsigned bits)
    {
        Bits(name, m, bits);
    }

    template <class T, class C>
    void Kept(const char* name, T C::*m, unsigned bits, unsigned long)
    {
        Bits(name, m, bits);
    }

    template <class T, class C>
    void String(const char* name, std::unique_ptr<T> C::*m, int style) { Child(name, m, style); }

    template <class T, class C>
    void Rest(const char* name, std::unique_ptr<T> C::*m, int style)
    {
        Child(name, m, style);
    }
    template <class T, class C>
    void RestItem(const char* name, std::unique_ptr<T> C::*m, int style)
    {
        Child(name, m, style);
    }

    template <class T, class C>
    void Child(const char*, std::unique_ptr<T> C::*m, int style)
    {
        if (!m_Ok)
            return;
        T* child = (m_R.*m).get();
        if (child == nullptr) {
            m_Ok = false;
            return;
        }
        child->SetItemStyle(StyleFor(m_R, style));
        m_Ok = child->WriteSWF(m_S);
    }

    template <class C>
    void List(const char*, std::unique_ptr<CSWFItemsDefineCountable> C::*m, int, int style, unsigned long count)
    {
        if (!m_Ok)
            return;
        CSWFItemsDefineCountable* list = (m_R.*m).get();
        if (list == nullptr) {
            m_Ok = false;
            return;
        }
        if (list->GetCount() != count) {
            m_R.Report(kItemWriteFailed, static_cast<int>(list->GetCount()), 4, "%s",
                       "list length differs from its count field");
            m_Ok = false;
            return;
        }
        list->SetItemStyle(StyleFor(m_R, style));
        m_Ok = list->WriteSWF(m_S);
    }

    bool Result() const { return m_Ok && Model::Clean(m_S); }

private:
    const R& m_R;
    CSWFStream* m_S;
    bool m_Ok = true;
};

// For the walkers to which a field's width in the file does not matter: a 16-bit float,
// a flag and a bit field are values like any other.
template <class Walker>
class ValueWalker {
public:
    template <class C>
    void CharacterId(const char* name, std::uint16_t C::*m) { Self().Field(name, m); }
    template <class T, class C>
    void Kept(const char* name, T C::*m, unsigned, unsigned long) { Self().Field(name, m); }
    template <class C>
    void Float16(const char* name, float C::*m) { Self().Field(name, m); }
    template <class C>
    void Flag(const char* name, std::uint8_t C::*m) { Self().Field(name, m); }
    template <class T, class C>
    void Bits(const char* name, T C::*m, unsigned) { Self().Field(name, m); }

private:
    Walker& Self() { return static_cast<Walker&>(*this); }
};

// Copies every field of `from` into `to`; members are copied deep under the copy's
// document, and a member the source lacks is dropped from the copy.
template <class R>
class Copier : public ValueWalker<Copier<R>> {
public:
    Copier(const R& from, R& to) : m_From(from), m_To(to) {}

    // The source: the copy takes the fields the source holds.
    const R& Record() const { return m_From; }
    template <class T, class C>
    const T& Get(T C::*m) const { return m_From.*m; }

    template <class T, class C>
    void Field(const char*, T C::*m) { m_To.*m = m_From.*m; }
    template <class T, class C>
    void Reserved(const char* name, T C::*m, unsigned) { Field(name, m); }

    template <class T, class C>
    void Child(const char*, std::unique_ptr<T> C::*m, int style)
    {
        const T* source = (m_From.*m).get();
        if (source == nullptr)
            (m_To.*m).reset();
        else
            Model::InstallCopy(m_To.*m, source, m_To.GetParent(), StyleFor(m_To, style));
    }

    template <class C>
    void List(const char* name, std::unique_ptr<CSWFItemsDefineCountable> C::*m, int, int style, unsigned long)
    {
        Child(name, m, style);
    }

    template <class T, class C>
    void String(const char* name, std::unique_ptr<T> C::*m, int style) { Child(name, m, style); }
    template <class T, class C>
    void Rest(const char* name, std::unique_ptr<T> C::*m, int style) { Child(name, m, style); }
    template <class T, class C>
    void RestItem(const char* name, std::unique_ptr<T> C::*m, int style)
    {
        Child(name, m, style);
    }

private:
    const R& m_From;
    R& m_To;
};

// One describer line per field, members indented under theirs.
template <class R>
class Describer : public ValueWalker<Describer<R>> {
public:
    Describer(const R& record, CObjectDescriber& d) : m_R(record), m_D(d) {}

    const R& Record() const { return m_R; }
    template <class T, class C>
    const T& Get(T C::*m) const { return m_R.*m; }

    template <class T, class C>
    void Field(const char* name, T C::*m)
    {
        const T& f = m_R.*m;
        if constexpr (std::is_integral_v<T>)
            m_D.Field(name, static_cast<std::int64_t>(f));
        else if constexpr (std::is_floating_point_v<T>)
            m_D.Field(name, static_cast<double>(f));
        else
            m_D.Field(name, f);
    }

    template <class T, class C>
    void Reserved(const char* name, T C::*m, unsigned)
    {
        if (m_R.*m)
            Field(name, m);
    }

    template <class T, class C>
    void Child(const char* name, std::unique_ptr<T> C::*m, int)
    {
        m_D.Child(name, (m_R.*m).get());
    }

    template <class C>
    void List(const char* name, std::unique_ptr<CSWFItemsDefineCountable> C::*m, int, int, unsigned long)
    {
        m_D.Child(name, (m_R.*m).get());
    }

    template <class T, class C>
    void String(const char* name, std::unique_ptr<T> C::*m, int)
    {
        if (const T* text = (m_R.*m).get())
            m_D.Text(name, text->GetStr());
        else
            m_D.Child(name, nullptr);
    }

    template <class T, class C>
    void Rest(const char* name, std::unique_ptr<T> C::*m, int)
    {
        if (const T* data = (m_R.*m).get())
            m_D.Bytes(name, data->m_Data->GetData(), data->m_Data->GetSize());
        else
            m_D.Child(name, nullptr);
    }

    template <class T, class C>
    void RestItem(const char* name, std::unique_ptr<T> C::*m, int style)
    {
        Child(name, m, style);
    }

private:
    const R& m_R;
    CObjectDescriber& m_D;
};

// Finds the field the list marks as the tag's character id, under the conditions the
// values already held decide.
template <class R>
class CharacterIdFinder : public ValueWalker<CharacterIdFinder<R>> {
public:
    explicit CharacterIdFinder(const R& record) : m_R(record) {}

    const R& Record() const { return m_R; }
    template <class T, class C>
    const T& Get(T C::*m) const { return m_R.*m; }

    template <class C>
    void CharacterId(const char*, std::uint16_t C::*m)
    {
        if (m_Found == nullptr)
            m_Found = &(m_R.*m);
    }
    template <class T, class C>
    void Field(const char*, T C::*) {}
    template <class T, class C>
    void Reserved(const char*, T C::*, unsigned) {}
    template <class T, class C>
    void Child(const char*, std::unique_ptr<T> C::*, int) {}
    template <class C>
    void List(const char*, std::unique_ptr<CSWFItemsDefineCountable> C::*, int, int, unsigned long)
    {}
    template <class T, class C>
    void String(const char*, std::unique_ptr<T> C::*, int) {}
    template <class T, class C>
    void Rest(const char*, std::unique_ptr<T> C::*, int) {}
    template <class T, class C>
    void RestItem(const char*, std::unique_ptr<T> C::*, int)
    {}

    const std::uint16_t* Found() const { return m_Found; }

private:
    const R& m_R;
    const std::uint16_t* m_Found = nullptr;
};

} // namespace RecordFields

// The base of a record read, written, copied and described from its field list:
// `Self` is the record, with its static Fields(v); `Base` the class it derives from,
// whose copy runs first. A record's body is its own fields only: the base's fields,
// if any, are neither read nor described here.
template <class Self, class Base>
class TFieldRecord : public Base {
public:
    using Base::Base;

    bool ReadSWF(CSWFStream* s) override
    {
        RecordFields::Reader<Self> reader(static_cast<Self&>(*this), s);
        Self::Fields(reader);
        return reader.Result();
    }

    bool WriteSWF(CSWFStream* s) override
    {
        RecordFields::Writer<Self> writer(static_cast<const Self&>(*this), s);
        Self::Fields(writer);
        return writer.Result();
    }

    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override
    {
        const Self& self = static_cast<const Self&>(*this);
        if (Self* copy = CopyAs<Base>(&self, parent, style, out)) {
            RecordFields::Copier<Self> copier(self, *copy);
            Self::Fields(copier);
        }
    }

    void Describe(CObjectDescriber& d) const override
    {
        RecordFields::Describer<Self> describer(static_cast<const Self&>(*this), d);
        Self::Fields(describer);
    }
};

// A tag on its field list: described after its header (code, length form, a body kept
// as it came), and answering the character id its list marks.
template <class Self, class Base = CTag>
class TFieldTag : public TFieldRecord<Self, Base> {
public:
    using TFieldRecord<Self, Base>::TFieldRecord;

    void Describe(CObjectDescriber& d) const override
    {
        CTag::Describe(d);
        TFieldRecord<Self, Base>::Describe(d);
    }

    const std::uint16_t* GetCharacterIdField() const override
    {
        RecordFields::CharacterIdFinder<Self> finder(static_cast<const Self&>(*this));
        Self::Fields(finder);
        return finder.Found();
    }
};
