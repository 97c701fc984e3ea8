#pragma once
// Puts the preview window behind the main window's preview button: from the
// group view it shows the current print text with the number selector, from
// the edit frame the working print text without it.
namespace tamrix {

class MainWindow;
class PreviewWindow;

PreviewWindow *installPreviewWindow(MainWindow &main);

} // namespace tamrix
