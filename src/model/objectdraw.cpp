#include "model/objectdraw.h"

namespace tamrix {

void redrawAfterLoad(PrintText &)
{
    // Filled in with the rendering of text and date objects.
}

} // namespace tamrix
