#pragma once
// Drawing of text and date objects into their pictures.
namespace tamrix {

class PrintText;

// Draws every text and date object of a print text that was just read from a
// file again, so that pictures, sizes and margins follow the fonts here.
void redrawAfterLoad(PrintText &text);

} // namespace tamrix
