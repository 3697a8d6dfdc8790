/*
 * Fills a creator table with the vector-graphics classes, each keyed by its class ID. These cover
 * fill and line styles, shape records and shape tags, their morph counterparts, fonts with their
 * tables and alignment zones, and static and edit texts. As in the media and core registrations,
 * every entry goes through Add. Tag lists reach the tag classes here by mapping a record's code
 * through TagClassOfCode and creating by the resulting ID.
 */
#include "text/EditText.h"
#include "shapes/FillStyles.h"
#include "text/FontAlignZones.h"
#include "text/FontInfo.h"
#include "text/FontTables.h"
#include "text/Fonts.h"
#include "shapes/LineStyles.h"
#include "shapes/MorphShapes.h"
#include "shapes/MorphStyles.h"
#include "core/ObjectFactory.h"
#include "shapes/ShapeRecords.h"
#include "shapes/Shapes.h"
#include "text/TextSettings.h"
#include "text/Texts.h"

void RegisterVectorClasses(CreatorTable& t)
{
    // Fill and line styles.
    t.Add<CGradRecordItem>(ID_CGradRecordItem);
    // The gradient, bitmap-fill and style items never come from TagClassOfCode, so they are built
    // only by ID as parts of larger objects.
    t.Add<CGradRecordsItem>(ID_CGradRecordsItem);
    t.Add<CGradientItem>(ID_CGradientItem);
    t.Add<CFocalGradientItem>(ID_CFocalGradientItem);
    t.Add<CFillGradientItem>(ID_CFillGradientItem);
    t.Add<CLinearGradientItem>(ID_CLinearGradientItem);
    t.Add<CRadialGradientItem>(ID_CRadialGradientItem);
    t.Add<CFocalRadialGradientItem>(ID_CFocalRadialGradientItem);
    t.Add<CFillBitMapItem>(ID_CFillBitMapItem);
    t.Add<CTiledBitMapItem>(ID_CTiledBitMapItem);
    t.Add<CClippedBitMapItem>(ID_CClippedBitMapItem);
    t.Add<CNoSmoothTiledBitMapItem>(ID_CNoSmoothTiledBitMapItem);
    t.Add<CNoSmoothClippedBitMapItem>(ID_CNoSmoothClippedBitMapItem);
    t.Add<CFillStyleItem>(ID_CFillStyleItem);
    t.Add<CFillStyleArrayItem>(ID_CFillStyleArrayItem);
    t.Add<CLineStyleItem>(ID_CLineStyleItem);
    t.Add<CLineStyle2Item>(ID_CLineStyle2Item);
    t.Add<CLineStyleArrayItem>(ID_CLineStyleArrayItem);

    // Shape records and shape tags.
    t.Add<CStyleChangeRecordItem>(ID_CStyleChangeRecordItem);
    t.Add<CStraightedEdgeRecordItem>(ID_CStraightedEdgeRecordItem);
    t.Add<CCurvedEdgeRecordItem>(ID_CCurvedEdgeRecordItem);
    t.Add<CShapeItem>(ID_CShapeItem);
    t.Add<CShapeWithStyleItem>(ID_CShapeWithStyleItem);
    t.Add<CShapeTag>(ID_CShapeTag);
    // Codes 2, 22, 32 and 83 map to these four shape tags; CShapeTag has no code of its own.
    t.Add<CDefineShapeTag>(ID_CDefineShapeTag);
    t.Add<CDefineShape2Tag>(ID_CDefineShape2Tag);
    t.Add<CDefineShape3Tag>(ID_CDefineShape3Tag);
    t.Add<CDefineShape4Tag>(ID_CDefineShape4Tag);

    // Morph styles and morph shape tags.
    t.Add<CMorphColorItem>(ID_CMorphColorItem);
    t.Add<CMorphGradRecordItem>(ID_CMorphGradRecordItem);
    t.Add<CMorphGradientItem>(ID_CMorphGradientItem);
    t.Add<CMorphFocalGradientItem>(ID_CMorphFocalGradientItem);
    t.Add<CMorphFillGradientItem>(ID_CMorphFillGradientItem);
    t.Add<CMorphLinearGradientItem>(ID_CMorphLinearGradientItem);
    t.Add<CMorphRadialGradientItem>(ID_CMorphRadialGradientItem);
    t.Add<CMorphFocalRadialGradientItem>(ID_CMorphFocalRadialGradientItem);
    t.Add<CMorphFillBitMapItem>(ID_CMorphFillBitMapItem);
    t.Add<CMorphTiledBitMapItem>(ID_CMorphTiledBitMapItem);
    t.Add<CMorphClippedBitMapItem>(ID_CMorphClippedBitMapItem);
    t.Add<CMorphNoSmoothTiledBitMapItem>(ID_CMorphNoSmoothTiledBitMapItem);
    t.Add<CMorphNoSmoothClippedBitMapItem>(ID_CMorphNoSmoothClippedBitMapItem);
    t.Add<CMorphFillStyleItem>(ID_CMorphFillStyleItem);
    t.Add<CMorphFillStylesItem>(ID_CMorphFillStylesItem);
    t.Add<CMorphLineStyleItem>(ID_CMorphLineStyleItem);
    t.Add<CMorphLineStyle2Item>(ID_CMorphLineStyle2Item);
    t.Add<CMorphLineStylesItem>(ID_CMorphLineStylesItem);
    // Codes 46 and 84 reach the two morph shape tags; the morph style items above are built by ID
    // only.
    t.Add<CDefineMorphShapeTag>(ID_CDefineMorphShapeTag);
    t.Add<CDefineMorphShape2Tag>(ID_CDefineMorphShape2Tag);

    // Fonts.
    t.Add<CGlyphShapeTableItem>(ID_CGlyphShapeTableItem);
    t.Add<CFontCodeTableItem>(ID_CFontCodeTableItem);
    t.Add<CFontTableAdvancedItem>(ID_CFontTableAdvancedItem);
    t.Add<CRectTableItem>(ID_CRectTableItem);
    t.Add<CKerningRecordItem>(ID_CKerningRecordItem);
    t.Add<CKerningRecordsItem>(ID_CKerningRecordsItem);
    t.Add<CDefineFontTag>(ID_CDefineFontTag);
    // Codes 48 and 75 both give CDefineFont2Tag, so CDefineFont3Tag is never chosen from a code;
    // code 10 gives CDefineFontTag.
    t.Add<CDefineFont2Tag>(ID_CDefineFont2Tag);
    t.Add<CDefineFont3Tag>(ID_CDefineFont3Tag);
    t.Add<CFontInfoTag>(ID_CFontInfoTag);
    // Codes 13 and 62 map to the two font info tags; CFontInfoTag has no code.
    t.Add<CDefineFontInfoTag>(ID_CDefineFontInfoTag);
    t.Add<CDefineFontInfo2Tag>(ID_CDefineFontInfo2Tag);
    t.Add<CZoneDataItem>(ID_CZoneDataItem);
    t.Add<CZoneRecordItem>(ID_CZoneRecordItem);
    t.Add<CZoneTableItem>(ID_CZoneTableItem);
    // Code 73 maps to CDefineFontAlignZonesTag; the zone items above are built by ID only.
    t.Add<CDefineFontAlignZonesTag>(ID_CDefineFontAlignZonesTag);

    // Texts.
    t.Add<CGlyphEntryItem>(ID_CGlyphEntryItem);
    t.Add<CTextRecordType0Item>(ID_CTextRecordType0Item);
    t.Add<CTextRecordType1Item>(ID_CTextRecordType1Item);
    t.Add<CTextRecordsItem>(ID_CTextRecordsItem);
    t.Add<CTextTag>(ID_CTextTag);
    // Codes 11, 33, 37 and 74 reach the two text tags, the edit text tag and CCSMTextSettings.
    // None is in AllowedInSprite, so a list with m_ControlTags set keeps them as unknown tags.
    t.Add<CDefineTextTag>(ID_CDefineTextTag);
    t.Add<CDefineText2Tag>(ID_CDefineText2Tag);
    t.Add<CDefineEditTextTag>(ID_CDefineEditTextTag);
    t.Add<CCSMTextSettings>(ID_CCSMTextSettings);
}
