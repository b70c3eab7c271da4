#pragma once

#include <QRgb>

#include "model/SurfelInterface.h"

class SurfelCollection;

namespace pnx
{
class KillerSurfel;
}

// How the program's surfel properties and values meet those of the pnx library.
namespace PnxSurfelValues
{

// The library's hint bit of every property of the descriptor, and back; the bits of the
// library's that say how a property is stored are left out.
unsigned int toHints(SurfelInterface::PropertyDescriptor descriptor);
SurfelInterface::PropertyDescriptor toDescriptor(unsigned int hints);

// 0 ... 1 as 0 ... 255, rounded; values outside are clamped first, so that they never wrap.
unsigned char toCoefficientByte(float coefficient);
float fromCoefficientByte(unsigned char byte);

void toColorBytes(QRgb color, unsigned char* rgba);
QRgb fromColorBytes(const unsigned char* rgba);

// The values of the descriptor's properties of surfel into record.
void fillRecord(const SurfelInterface* surfel, SurfelInterface::PropertyDescriptor descriptor,
                pnx::KillerSurfel& record);
// A new surfel of the collection with the record's values, without signals.
SurfelInterface* addSurfel(const pnx::KillerSurfel& record, SurfelCollection* collection);

} // namespace PnxSurfelValues
