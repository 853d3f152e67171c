/*
 * Converts column widths in both directions by way of whole pixels. CharactersFromFileWidth and
 * DefaultCharacters share PixelsToCharacters, while FileWidthFromCharacters carries the inverse
 * rule, so padding or rounding changed on one side has to be matched on the other.
 */
#include "platform/excel/XlsxColumnWidth.h"

#include <cmath>

namespace XlsxColumnWidth {

namespace {

constexpr double Padding = 5;

double RoundTo100ths(double V)
{
    return std::floor(V * 100 + 0.5) / 100;
}

double PixelsToCharacters(double Pixels, int Mdw)
{
    if (Pixels <= 0)
        return 0;
    if (Pixels < Mdw + Padding)
        return RoundTo100ths(Pixels / (Mdw + Padding));
    return RoundTo100ths((Pixels - Padding) / Mdw);
}

} // namespace

double FileWidthFromCharacters(double Chars, int MaxDigitWidth)
{
    // The negated test also catches NaN, for which Chars > 0 is false.
    if (!(Chars > 0))
        return 0;
    const double Mdw = MaxDigitWidth;
    const double Pixels = Chars < 1 ? std::floor(Chars * (Mdw + Padding) + 0.5)
                                    : std::floor(Chars * Mdw + 0.5) + Padding;
    return std::floor(Pixels / Mdw * 256) / 256;
}

double CharactersFromFileWidth(double Width, int MaxDigitWidth)
{
    if (!(Width > 0))
        return 0;
    const double Mdw = MaxDigitWidth;
    const double Pixels = std::floor((256 * Width + std::floor(128 / Mdw)) / 256 * Mdw);
    return PixelsToCharacters(Pixels, MaxDigitWidth);
}

double DefaultCharacters(int BaseColWidth, int MaxDigitWidth)
{
    // With 8 and 7 this is 61 pixels, rounded up to 64, and (64 - 5) / 7 gives 8.43.
    const double Pixels = std::ceil((BaseColWidth * MaxDigitWidth + Padding) / 8.0) * 8;
    return PixelsToCharacters(Pixels, MaxDigitWidth);
}

} // namespace XlsxColumnWidth
