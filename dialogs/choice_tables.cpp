/*
 * Holds constant rows pairing a combo box label with the number stored for it, and names such as
 * the alignments, where the position itself is that number and reordering would change what stored
 * values mean.
 */
#include "dialogs/choice_tables.h"

const ChoiceItem TextSizeChoices[7] = {
    {u"最小(10)", 10},  {u"小(20)", 20},       {u"中の小(40)", 40}, {u"中(50)", 50},
    {u"中の大(80)", 80}, {u"大きい(150)", 150}, {u"最大(200)", 200},
};
// Written by hand: adding a row means raising this and the array's bound, here and in the header.
int TextSizeCount() { return 7; }

const ChoiceItem DirectionChoices[8] = {
    {u"左上", 315}, {u"上", 0},   {u"右上", 45},  {u"右", 90},
    {u"右下", 135}, {u"下", 180}, {u"左下", 225}, {u"左", 270},
};

const ChoiceItem ViewAngleChoices[5] = {
    {u"-45°", 45}, {u"-20°", 20}, {u"0°", 0}, {u"20°", -20}, {u"45°", -45},
};

const ChoiceItem ThicknessChoices[5] = {
    {u"最薄", 0}, {u"薄い", 1}, {u"標準", 2}, {u"厚い", 3}, {u"最厚", 4},
};

const char16* const AlignmentNames[3] = {u"左寄せ", u"中央", u"右寄せ"};
const char16* const ReliefLightNames[4] = {u"左上", u"右上", u"右下", u"左下"};
const char16* const ImageExtensions[7] = {u".bmp", u".jpg", u".jpeg", u".png", u".gif", u".tiff", u".tif"};
int ImageExtensionCount() { return 7; }

const char16 FallbackFaceName[] = u"メイリオ";
