#include "app/widgets/maintexts.h"

#include "lang/textregistry.h"

namespace tamrix::mainkeys {

void defineMainWindowTexts()
{
    // The other texts of the main window are keys of the language-file table;
    // the registry holds their German texts (lang/languagekeys.cpp).
    TextRegistry &r = TextRegistry::instance();
    auto d = [&r](const QString &key, const QString &text) { r.define(key, text); };

    // Checks at the process start, shown before any language file is read.
    d(k("AnsiString_Start_NichtNT"),
      QStringLiteral("Microsoft Windows 95/98/Me wird nicht unterstützt...\n\nMicrosoft Windows 95/98/Me not supported...\n\n"));
    d(k("AnsiString_Start_BereitsAusgefuehrt"),
      QStringLiteral("Das Programm 'Tamrix' wird bereits ausgeführt...\n\nThe 'Tamrix' program is already running...\n\n"));
    d(k("AnsiString_Start_96DPI"),
      QStringLiteral("Für Tamrix wird eine Bildschirmeinstellung von 96 DPI verlangt...\n\n"
                     "For Tamrix a screen setting of 96 DPI is required...\n\n"));
    // Places of the group file dialogs.
    d(k("AnsiString_FileDialog_OrtTamrix"), QStringLiteral("Tamrix"));
    d(k("AnsiString_FileDialog_OrtTamrix20"), QStringLiteral("Tamrix20"));
    // Controls.
    d(k("Label_LinksOben->Caption"), QStringLiteral("..."));
    d(k("Label_Gruppenname->Caption"), QStringLiteral("Tamrix"));
    d(k("Label_XCOM->Caption"), QStringLiteral("0%"));
}

} // namespace tamrix::mainkeys
