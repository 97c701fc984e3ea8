#pragma once
// The transfer's rendering through the print text rendering of the model.
#include "link/printtransfer.h"

#include <QString>

namespace tamrix {

// Renders with renderRaster and renderDateGlyphs. When `inspectionFolder` is
// not empty the two inspection pictures are written there on every
// rendering.
TransferRenderer defaultTransferRenderer(const QString &inspectionFolder = {});

} // namespace tamrix
