#pragma once

#include <QImage>

// The colour picker's hidden 96 x 96 picture: a ring of coloured splats around a pipette.
namespace ColorPickerPicture
{

const int size = 96;

QImage paint();

} // namespace ColorPickerPicture
