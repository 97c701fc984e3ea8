#pragma once
// Qt's notes about its own set-up that say nothing to the user.

namespace tamrix {

// Passes Qt's messages on as before, except its note about a session
// without a runtime folder (as under root or cron), which Qt repeats for
// every file dialog and timer.
void quietenQtSetupNotes();

} // namespace tamrix
