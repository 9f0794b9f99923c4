// The cut-out kind: a plate of the plate colour over the text box with the letters cut out of
// it as holes, through which the text fill shows; the plate's edges cast an inner shadow into
// the holes.
#pragma once

#include "effects/text_effect_base.h"

class TextCutout : public TextEffectBase {
public:
    // Copies the parameters; the outside of the plate is always cleared, so the keep-outside
    // flag (first Extra int) is reset.
    void LoadParam(const EffectParam& param) override;
    void Render();

    // Turns the mask in image into a plate with holes: every pixel within the plate margin of
    // the mask's ink (TextBounds as the mask pass left it) gets the colour (COLORREF) and the
    // inverse of its alpha, scaled by ShadowAlpha in mask mode. TextBounds becomes that plate
    // with exclusive right and bottom ends, clipped to the image.
    void MakePlate(Image32* image, COLORREF32 colour);
    // Clears image and writes the fill colour into every pixel of TextBounds, right and bottom
    // ends excluded.
    void FillPlate(Image32* image);
    // Clears OutputLayer everywhere outside TextBounds (right and bottom ends excluded).
    void ClearOutside();

    // The plate reaches this far beyond the ink box: Size / 16, at least 2.
    static int PlateMargin(int size);
};
