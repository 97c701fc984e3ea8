#pragma once
// What a report may ask of the service frame (the main window's work frame
// WorkFrameKind::Service): which pages a service report prints, their
// captions, showing one of them for a copy, and holding the frame's reading
// while anything prints. The service frame implements it; others find it with
// dynamic_cast<ServicePages *>(main.workFrame(WorkFrameKind::Service)).
#include <QList>
#include <QString>

namespace tamrix {

class ServicePages {
public:
    virtual ~ServicePages() = default;

    // The pages of a service report, in order.
    virtual QList<int> reportPages() const = 0;
    // The page shown.
    virtual int currentPage() const = 0;
    // Shows `page` (ignored when there is no such page); only the shown page
    // changes: no reading starts and no question is asked.
    virtual void showPageOnly(int page) = 0;
    // The caption of the page's tab, with its mnemonic '&'.
    virtual QString pageCaption(int page) const = 0;
    // While held, the frame does not read from the printer.
    virtual void hold(bool held) = 0;
};

} // namespace tamrix
