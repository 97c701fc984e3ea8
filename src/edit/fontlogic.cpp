/*
 * Builds the caption of the font group, steps the preview through its sample texts, picks the
 * message for a face that is not installed by the dialog caption's language, and lists the
 * installed faces. SampleCycle keeps its state between clicks: reset stores the caller's sample
 * and returns to state 0, and each next returns the text of the current state before moving the
 * state on, wrapping at kStates.
 */
#include "edit/fontlogic.h"

#include "model/renderfont.h"

#include <QFontDatabase>

namespace tamrix::edit {

QString fontCaption(const FontSpec &font, const FontCaptionWords &words)
{
    QString style;
    // "Standard" is added only when neither bold nor italic is set. Each word brings its own
    // leading space, so bold and italic give "Arial, Fett Kursiv" after the comma.
    if (!font.bold && !font.italic)
        style += QLatin1Char(' ') + words.standard;
    if (font.bold)
        style += QLatin1Char(' ') + words.bold;
    if (font.italic)
        style += QLatin1Char(' ') + words.italic;
    return words.font + QStringLiteral(" (") + font.face + QLatin1Char(',') + style + QLatin1Char(')');
}

void SampleCycle::reset(const QString &callerSample)
{
    m_sample = callerSample;
    m_state = 0;
}

QString SampleCycle::next()
{
    QString text;
    switch (m_state) {
    case 0: text = upperSample(); break;
    case 1: text = lowerSample(); break;
    case 2: text = digitSample(); break;
    case 3: text = symbolSample(); break;
    default: text = m_sample; break;
    }
    // The state wraps from 4 back to 0. After a reset, clicks one to four show the four fixed
    // samples, click five shows the caller's sample, and click six starts again with the capitals.
    m_state = (m_state + 1) % kStates;
    return text;
}

QString SampleCycle::marks() const
{
    // next has already moved the state on, so this counts the text the next click will show: state
    // 0 gives "." and state 4 gives ".....".
    return QString(m_state + 1, QLatin1Char('.'));
}

QString SampleCycle::upperSample()
{
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ ÄÖÜ ÉÈÊË");
}

QString SampleCycle::lowerSample()
{
    return QStringLiteral("abcdefghijklmnopqrstuvwxyz äöü éèêë");
}

QString SampleCycle::digitSample()
{
    return QStringLiteral("0123456789");
}

QString SampleCycle::symbolSample()
{
    return QStringLiteral("°%&=^~_-+€£$*/|\\.,:;#@()[]{}!?");
}

QString missingFaceMessage(const QString &dialogCaption, const QString &face)
{
    QString format;
    // The caption is compared exactly, with case, so any other caption or spelling gets the
    // English text.
    if (dialogCaption == QLatin1String("Schrift"))
        format = QStringLiteral("Die Schrift '%1' ist auf diesem PC nicht vorhanden!\n\n");
    else if (dialogCaption == QLatin1String("Police"))
        format = QStringLiteral("La police '%1' n'est pas disponibles sur ce PC!\n\n");
    else
        format = QStringLiteral("The font '%1' is not available on this PC!\n\n");
    return format.arg(face);
}

QStringList installedFaceNames()
{
    QStringList names;
    // Families the database marks as private are left out of the list.
    for (const QString &family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family))
            names << family;
    static const char *const windowsFaces[] = {"Arial", "Arial Narrow", "Courier New", "Times New Roman"};
    for (const char *face : windowsFaces) {
        const QString name = QString::fromLatin1(face);
        // A face is added only when it is not yet listed under any letter case and isInstalledFace
        // accepts it.
        if (faceIndex(names, name) < 0 && isInstalledFace(name))
            names << name;
    }
    return names;
}

int faceIndex(const QStringList &names, const QString &face)
{
    // A linear scan that returns the first match, so with duplicate names the earlier one wins.
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(face, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace tamrix::edit
