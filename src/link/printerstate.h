#pragma once
// The texts of the printer link that the main window shows: the state
// texts of the caption, the search caption, the link-quality label and the
// refusal of a transfer during the date update. They are texts of the
// registry (the main window's keys); current() takes them as a loaded
// language file left them.
#include <QString>

#include <cstdint>

namespace tamrix::link {

struct PrinterStateTexts {
    QString appCaption;
    QString searching;
    QString startingUp;
    QString dateUpdate;
    QString stop;
    QString printing;
    QString pcMode;
    QString error;
    QString unknown;
    QString transferRefused;

    // The built-in (German) texts of the registry.
    static const PrinterStateTexts &defaults();
    // The texts in force: those of the loaded language file.
    static PrinterStateTexts current();

    // The text of a state, without brackets ("Drucker im Zustand 'Stop'").
    QString stateText(int state) const;
    // The window caption for a state:
    // "Tamrix - Verlano AG    [Drucker im Zustand 'Fehler' - E53]".
    QString stateCaption(int state) const;
    // The caption while the search runs: the search text followed by 0..3
    // dots, one more each half second ("…    [Drucker wird gesucht..]").
    QString searchCaption(std::int64_t msSinceStart) const;
};

// The error suffix of states 6..12 (" - E53]" … " - E21]"); "]" otherwise.
QString stateCaptionEnd(int state);
// The error number of states 6..12 ("E53" … "E21"); empty otherwise.
QString stateErrorCode(int state);
// True for the states that should catch the user's eye (all but 3 and 4).
bool stateNeedsAttention(int state);
// Transfer guard: no transfer while the printer updates its date (state 2).
bool transferAllowed(int state);

// The port hint shown once the printer is found: "COM" and the port number.
QString portHint(int portNumber);

} // namespace tamrix::link
