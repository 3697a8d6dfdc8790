#pragma once

#include "LowCore/core/FixedPoint.h"

#include <cstdint>
#include <string>

class CSWFObject;

// Collects an object tree as indented text, one field per line; the maintainer
// tools print it. Each class names its own fields (CSWFObject::Describe).
class CObjectDescriber {
public:
    void Field(const char* name, std::int64_t value);
    void Field(const char* name, double value);
    void Field(const char* name, bool value);
    // A fixed-point field by its exact value.
    template <class Raw, int FractionBits>
    void Field(const char* name, CFixedPoint<Raw, FractionBits> value)
    {
        Field(name, value.ToDouble());
    }
    // A string's bytes as found in the file, shown with C escapes.
    void Text(const char* name, const std::string& bytes);
    // Raw bytes: their count and the first few in hex.
    void Bytes(const char* name, const std::uint8_t* data, std::size_t size);
    // A member object with its own fields, indented; null shows as such.
    void Child(const char* name, const CSWFObject* object);

    const std::string& Result() const { return m_Out; }

private:
    void Line(const char* name, const std::string& value);

    std::string m_Out;
    int m_Depth = 0;
};

// The whole tree under `object`, starting with its class name.
std::string DescribeObject(const CSWFObject* object);
