#pragma once

class CDefineMorphShapeTag;
class CShapeTag;
class CTag;

namespace Tavro {

// Does the shape draw the picture that the morph shows at its end: the same edges,
// filled and stroked by styles of the same values? The order of the edges, where an
// outline starts, which way it runs, on which side a lone fill is named, the order of
// the style lists and styles no edge uses may all differ, as they do between a morph
// and the drawing the authoring tool publishes for the end keyframe of its tween.
bool DrawsMorphEnd(const CShapeTag& shape, const CDefineMorphShapeTag& morph);

// The tag as a shape or a morph shape, or null when it is neither.
const CShapeTag* AsShapeTag(const CTag* tag);
const CDefineMorphShapeTag* AsMorphShapeTag(const CTag* tag);

} // namespace Tavro
