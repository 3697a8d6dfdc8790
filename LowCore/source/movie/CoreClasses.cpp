/*
 * Fills a creator table with the model's core classes, each keyed by its class ID. These are the
 * document, header, rectangle, generic tag, item lists, strings, dumps, colours, matrices, numbers
 * and the End, ShowFrame and unknown tags. Every entry goes through Add except the document, whose
 * creator is written out by hand.
 */
#include "movie/NumberItems.h"
#include "core/ObjectFactory.h"
#include "movie/StringItems.h"
#include "movie/SWF.h"

namespace {

// The document itself decodes actions when made from its id.
SWFObjectPtr NewDocument(CSWFObject* parent, unsigned char style)
{
    // Passing true for decodeActions means a document built from ID_CSWF lets GetTagClass decode
    // codes 12 and 59 instead of keeping them raw.
    return std::make_unique<CSWF>(parent, style, true);
}

} // namespace

void RegisterCoreClasses(CreatorTable& t)
{
    t.Add<CSWFObject>(ID_CSWFObject);
    // Stored straight into creators so that this ID gets NewDocument rather than the creator Add
    // would make.
    t.creators[ID_CSWF] = NewDocument;
    t.Add<CSWFItem>(ID_CSWFItem);
    t.Add<CHeaderItem>(ID_CHeaderItem);
    t.Add<CRectItem>(ID_CRectItem);
    t.Add<CTag>(ID_CTag);
    t.Add<CAction>(ID_CAction);
    t.Add<CTagsItem>(ID_CTagsItem);
    t.Add<CSWFItems>(ID_CSWFItems);
    t.Add<CSWFItemsUnCountable>(ID_CSWFItemsUnCountable);
    t.Add<CSWFItemsCountable>(ID_CSWFItemsCountable);
    t.Add<CSWFItemsDefineCountable>(ID_CSWFItemsDefineCountable);
    t.Add<CSWFItemsAutoCountable>(ID_CSWFItemsAutoCountable);
    t.Add<CSWFItemsByteCount>(ID_CSWFItemsByteCount);
    t.Add<CSWFItemsWordCount>(ID_CSWFItemsWordCount);
    t.Add<CSWFItemsByteWordCount>(ID_CSWFItemsByteWordCount);
    t.Add<CStringMainItem>(ID_CStringMainItem);
    t.Add<C0TrmStringItem>(ID_C0TrmStringItem);
    t.Add<C0TrmStringsItem>(ID_C0TrmStringsItem);
    t.Add<CDumpItem>(ID_CDumpItem);
    t.Add<CPascalStringItem>(ID_CPascalStringItem);
    t.Add<CZDumpItem>(ID_CZDumpItem);
    t.Add<CColorItem>(ID_CColorItem);
    t.Add<CMatrixItem>(ID_CMatrixItem);
    t.Add<CCXFormItem>(ID_CCXFormItem);
    t.Add<CUInt8>(ID_CUInt8);
    t.Add<CFloat16>(ID_CFloat16);
    t.Add<CFloat>(ID_CFloat);
    t.Add<CDouble>(ID_CDouble);
    t.Add<CEndTag>(ID_CEndTag);
    t.Add<CShowFrameTag>(ID_CShowFrameTag);
    // CUnKnownTag is the fallback that GetTagClass returns for any code it does not decode.
    t.Add<CUnKnownTag>(ID_CUnKnownTag);
}
