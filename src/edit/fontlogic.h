#pragma once
// Font choice without windows: the caption of the editors' font group, the
// sample texts of the font dialog's preview, the message for a face that is
// not installed, and the list of installed faces.
#include "model/printtext.h"

#include <QString>
#include <QStringList>

namespace tamrix::edit {

// Words of the font caption (a language file may replace them).
struct FontCaptionWords {
    QString font = QStringLiteral("Schrift");
    QString standard = QStringLiteral("Standard");
    QString bold = QStringLiteral("Fett");
    QString italic = QStringLiteral("Kursiv");
};

// "Schrift (Arial, Standard)", "Schrift (Verdana, Fett Kursiv)".
QString fontCaption(const FontSpec &font, const FontCaptionWords &words = {});

// The preview's sample cycle: each click shows the next text; the fifth
// click brings the caller's sample back.
class SampleCycle {
public:
    static constexpr int kStates = 5;

    // A new showing: state 0 with the caller's sample.
    void reset(const QString &callerSample);
    // One click: the text to show now.
    QString next();
    int state() const { return m_state; }
    // The number label of the current state: "." ... ".....".
    QString marks() const;
    QString callerSample() const { return m_sample; }

    static QString upperSample();
    static QString lowerSample();
    static QString digitSample();
    static QString symbolSample();

private:
    int m_state = 0;
    QString m_sample;
};

// The message for a face that is not installed, in the language of the
// dialog's caption ("Schrift" German, "Police" French, else English).
QString missingFaceMessage(const QString &dialogCaption, const QString &face);

// Names of the installed screen fonts, in the font database's order,
// followed by the common Windows faces that this system draws with a
// metric-compatible twin (they count as installed for the objects too).
QStringList installedFaceNames();

// Index of `face` in `names` (case-insensitive), -1 when missing.
int faceIndex(const QStringList &names, const QString &face);

} // namespace tamrix::edit
