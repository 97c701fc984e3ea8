#pragma once
// What the program update may ask of the service frame (the main window's
// work frame WorkFrameKind::Service): its version field shows the state of
// the update by its colour, and a click on the version or the interface
// field while an update is ready leaves the frame and starts the update. The
// service frame implements it; others find it with
// dynamic_cast<VersionFields *>(main.workFrame(WorkFrameKind::Service)).
#include <QList>

class QColor;
class QWidget;

namespace tamrix {

class VersionFields {
public:
    virtual ~VersionFields() = default;

    // The fields whose click starts an update that is ready: the program's
    // version and the interface.
    virtual QList<QWidget *> updateFields() const = 0;
    // Shows the state of the update on the version field, in `colour`.
    virtual void showUpdateColour(const QColor &colour) = 0;
    // Leaves the frame as its OK button does; answers false, and does
    // nothing, while that button is disabled.
    virtual bool leaveAsByOk() = 0;
};

} // namespace tamrix
