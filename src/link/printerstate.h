#pragma once
// The texts of the printer link that the main window shows: the state
// texts of the caption, the search caption, the link-quality label and the
// refusal of a transfer during the date update. The built-in texts are
// German; a language file replaces them by assigning the members.
#include <QString>

#include <cstdint>

namespace tamrix::link {

struct PrinterStateTexts {
    QString appCaption = QStringLiteral("Tamrix - Verlano AG");
    QString searching = QStringLiteral("Drucker wird gesucht");
    QString startingUp = QStringLiteral("Drucker im Zustand 'Aufstarten'");
    QString dateUpdate = QStringLiteral("Drucker im Zustand 'Update Datum'");
    QString stop = QStringLiteral("Drucker im Zustand 'Stop'");
    QString printing = QStringLiteral("Drucker im Zustand 'Drucken'");
    QString pcMode = QStringLiteral("Drucker im Zustand 'PC'");
    QString error = QStringLiteral("Drucker im Zustand 'Fehler'");
    QString unknown = QStringLiteral("Drucker im Zustand ?");
    QString transferRefused = QStringLiteral("Der Drucker ist mit dem 'Datum Update' beschäftigt.\n\n"
                                             "Bitte warten Sie, bis dies beendet ist.");

    // The built-in texts.
    static const PrinterStateTexts &defaults();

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
