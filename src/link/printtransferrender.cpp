/*
 * Builds the transfer's default renderer from two lambdas that pass each call straight to
 * renderRaster or renderDateGlyphs, with nullptr and the inspection folder added.
 */
#include "link/printtransferrender.h"

#include "model/render.h"

namespace tamrix {

TransferRenderer defaultTransferRenderer(const QString &inspectionFolder)
{
    TransferRenderer r;
    // The folder is captured by value, so the renderer keeps working after the caller's string is
    // gone.
    r.raster = [inspectionFolder](const PrintText &text, QByteArray &raster) {
        return renderRaster(text, raster, nullptr, inspectionFolder);
    };
    r.dateGlyphs = [inspectionFolder](const PrintText &text, QByteArray &strip, GlyphTable &table,
                                      QByteArray &dateRecord) {
        return renderDateGlyphs(text, strip, table, dateRecord, nullptr, inspectionFolder);
    };
    return r;
}

} // namespace tamrix
