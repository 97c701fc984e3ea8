/*
 * Copies a print text between frames through a file: the source is saved, then the target is
 * cleared and loads that file.
 */
#include "widgets/printtextcopy.h"

#include "widgets/printframe.h"

namespace tamrix {

void replacePrintText(PrintFrame &target, const QString &path)
{
    target.clear();
    target.loadFromFile(path);
}

void copyPrintTextThroughFile(PrintFrame &source, PrintFrame &target, const QString &path)
{
    source.saveToFile(path);
    replacePrintText(target, path);
}

} // namespace tamrix
