#pragma once
// How print texts travel between frames: through a print-text file in the
// temporary folder (the group frame into the edit or printer frame and back,
// the clipboard file into a group frame).
#include <QString>

namespace tamrix {

class PrintFrame;

// Clears `target` and loads the print-text file `path` into it. Throws
// PrintTextFileError when the file cannot be read; `target` is then cleared.
void replacePrintText(PrintFrame &target, const QString &path);

// Saves `source` as `path`, then replaces `target`'s print text by it.
// Throws PrintTextFileError when the file cannot be written or read back.
void copyPrintTextThroughFile(PrintFrame &source, PrintFrame &target, const QString &path);

} // namespace tamrix
