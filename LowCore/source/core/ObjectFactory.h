#pragma once

#include "core/LowCoreObject.h"

// Creates any class of the model from its id, with `parent` as its document and
// `style` as its item style (a few classes always take a fixed style). Null for ids
// without a creatable class.
SWFObjectPtr NewInstance(int id, CSWFObject* parent, unsigned char style);

enum class ClassAvailability {
    NoClass,     // the id names no creatable class
    NotYet,      // the class exists in the model but is not built yet
    Available,
};
ClassAvailability GetClassAvailability(int id);

// The creators, filled on first use by one registration function per family, so
// that linking static libraries can never drop a family member.
using Creator = SWFObjectPtr (*)(CSWFObject* parent, unsigned char style);

struct CreatorTable {
    Creator creators[ID_Count] = {};

    template <class T>
    void Add(int id)
    {
        creators[id] = [](CSWFObject* parent, unsigned char style) -> SWFObjectPtr {
            return std::make_unique<T>(parent, style);
        };
    }
};

// Document, header, lists, strings, dumps, numbers, rectangles, colours, matrices,
// colour transforms, the raw and frame tags.
void RegisterCoreClasses(CreatorTable& table);
// Actions, push values, clip actions and button conditions.
void RegisterActionClasses(CreatorTable& table);
// Shapes, styles, morphs, fonts and texts.
void RegisterVectorClasses(CreatorTable& table);
// Bitmaps, sounds, video, buttons, sprites, display list, filters, control tags.
void RegisterMediaClasses(CreatorTable& table);
