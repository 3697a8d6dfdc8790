#pragma once

#include "LowCore/core/LowCoreObject.h"

// Creates any class of the model from its id, with `parent` as its document and
// `style` as its item style (a few classes always take a fixed style). Null for ids
// without a creatable class.
SWFObjectPtr NewInstance(int id, CSWFObject* parent, unsigned char style);

enum class ClassAvailability {
    NoClass,     // the id names no creatable class
    Available,
};
ClassAvailability GetClassAvailability(int id);

using Creator = SWFObjectPtr (*)(CSWFObject* parent, unsigned char style);

// One class of the registry: its name and how to make it (null for ids nothing makes).
struct ClassEntry {
    const char* name;
    Creator create;
};

// The model's own classes by id, made from the class table (ClassTable.h) where every
// class is visible, so that linking static libraries can never drop one.
extern const ClassEntry kModelClasses[ID_Count];

// The name of class `id`, the model's or a registered one; "Unknown Object" otherwise.
const char* ClassName(int id);

// The first id free for classes outside the model's table.
constexpr int kFirstFreeClassId = ID_Count;

// Adds a class outside the model's table (a record a test makes up) under `id`, from
// kFirstFreeClassId on, with a name that lives as long as the program. False when
// the id is the model's or taken already. Register before any reading begins.
bool RegisterClass(int id, const char* name, Creator create);

// The creator of a class made under the caller's item style.
template <class T>
SWFObjectPtr MakeClass(CSWFObject* parent, unsigned char style)
{
    return std::make_unique<T>(parent, style);
}

// The document made from its id decodes actions (ClassRegistry.cpp).
class CSWF;
template <>
SWFObjectPtr MakeClass<CSWF>(CSWFObject* parent, unsigned char style);
