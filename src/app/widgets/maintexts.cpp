#include "app/widgets/maintexts.h"

#include "lang/textregistry.h"

namespace tamrix::mainkeys {

void defineMainWindowTexts()
{
    TextRegistry &r = TextRegistry::instance();
    auto d = [&r](const QString &key, const QString &text) { r.define(key, text); };
    auto m = [&d](const char *name, const QString &title, const QString &text) {
        d(msg(name, true), title);
        d(msg(name, false), text);
    };
    const QString notSaved = QStringLiteral("Gruppe ist noch nicht gespeichert.");

    d(caption, QStringLiteral("Tamrix - Verlano AG"));
    // Printer state and link texts of the caption.
    d(k("AnsiString_OnlineAufstarten"), QStringLiteral("Drucker im Zustand 'Aufstarten'"));
    d(k("AnsiString_OnlineUpdateDatum"), QStringLiteral("Drucker im Zustand 'Update Datum'"));
    d(k("AnsiString_OnlinePC"), QStringLiteral("Drucker im Zustand 'PC'"));
    d(k("AnsiString_OnlineStop"), QStringLiteral("Drucker im Zustand 'Stop'"));
    d(k("AnsiString_OnlineDrucken"), QStringLiteral("Drucker im Zustand 'Drucken'"));
    d(k("AnsiString_OnlineFehler"), QStringLiteral("Drucker im Zustand 'Fehler'"));
    d(k("AnsiString_OnlineStatusUnbekannt"), QStringLiteral("Drucker im Zustand ?"));
    d(k("AnsiString_OfflineComNichtVorhanden"), QStringLiteral("Verbindung zum Drucker unterbrochen"));
    d(k("AnsiString_OfflineDruckerNichtVorhanden"), QStringLiteral("Drucker wird gesucht"));
    d(k("AnsiString_OfflineUSBGeraetEntfernt"), QStringLiteral("USB Verbindung zum Drucker entfernt"));
    d(k("AnsiString_OfflineDrava20"), QStringLiteral("Drucker ist mit 'Drava20' ausgerüstet"));
    // Messages.
    m("96DPI", QStringLiteral("Bildschirmeinstellung"),
      QStringLiteral("Für 'Tamrix' wird eine Bildschirmeinstellung von 96 DPI verlangt.\n\n"
                     "Bitte ändern Sie die Bildschirmeinstellung und starten Sie 'Tamrix' neu."));
    m("Update", QStringLiteral("Update"),
      QStringLiteral("Eine neue Version von 'Tamrix' ist verfügbar.\n\nBitte führen Sie ein Update durch."));
    m("DatumUpdateAktiv", QStringLiteral("Tamrix"),
      QStringLiteral("Der Drucker ist mit dem 'Datum Update' beschäftigt.\n\nBitte warten Sie, bis dies beendet ist."));
    m("Benutzerhandbuch", QStringLiteral("Benutzerhandbuch"), QStringLiteral("Benutzerhandbuch konnte nicht geöffnet werden."));
    m("GruppeInOrdnerSpeichern", QStringLiteral("Speichern Gruppe"), QStringLiteral("Gruppe in einem Ordner speichern?"));
    m("NeueGruppeGruppeNichtGespeichert", QStringLiteral("Neue Gruppe"),
      notSaved + QStringLiteral("\n\nSoll dennoch eine neue Gruppe erzeugt werden?"));
    m("LadenGruppeGruppeNichtGespeichert", QStringLiteral("Öffnen Gruppe"),
      notSaved + QStringLiteral("\n\nSoll dennoch eine neue Gruppe geöffnet werden?"));
    m("ExitGruppeNichtGespeichert", QStringLiteral("Beenden"),
      notSaved + QStringLiteral("\n\nSoll 'Tamrix' dennoch beendet werden?"));
    m("ExportGruppeGruppeNichtGespeichert", QStringLiteral("Exportieren Gruppe"), notSaved);
    m("ImportGruppeGruppeNichtGespeichert", QStringLiteral("Importieren Gruppe"),
      notSaved + QStringLiteral("\n\nSoll dennoch eine Gruppe importiert werden?"));
    m("DruckerGefunden", QStringLiteral("Drucker suchen"), QStringLiteral("Es wurde ein Drucker gefunden."));
    m("DruckerNichtGefunden", QStringLiteral("Drucker suchen"), QStringLiteral("Es wurde kein Drucker gefunden."));
    // A print-text or group file that cannot be written ("%1" is the file).
    m("SpeichernFehler", QStringLiteral("Speichern Gruppe"),
      QStringLiteral("Die Datei '%1' konnte nicht gespeichert werden.\n\nDie Gruppe wurde nicht gespeichert."));
    // A print text of a group that could not be read ("%1" its number, "%2" its file).
    m("LadenFehler", QStringLiteral("Öffnen Gruppe"),
      QStringLiteral("Der Drucktext %1 ('%2') konnte nicht gelesen werden.\n\n"
                     "Die Gruppe wurde nur bis dahin geöffnet und wird beim Speichern nicht über die alten Dateien "
                     "geschrieben."));
    // Save as onto a group that exists in its own folder ("%1" the group file).
    m("GruppeErsetzen", QStringLiteral("Speichern Gruppe"),
      QStringLiteral("Die Gruppe '%1' ist bereits vorhanden.\n\nSoll sie ersetzt werden?"));
    // Managing groups in the file dialog ("%1" a file).
    m("GruppeNameTmg", QStringLiteral("Verwalten Gruppen"), QStringLiteral("Der Name einer Gruppe muss auf '.tmg' enden."));
    m("GruppeUmbenennenFehler", QStringLiteral("Verwalten Gruppen"),
      QStringLiteral("Die Gruppe konnte nicht umbenannt werden.\n\n"
                     "Die Datei '%1' ist bereits vorhanden oder kann nicht umbenannt werden."));
    m("GruppeLoeschen", QStringLiteral("Verwalten Gruppen"),
      QStringLiteral("Soll die Gruppe '%1' mit ihren Drucktexten gelöscht werden?"));
    m("DateiLoeschen", QStringLiteral("Verwalten Gruppen"), QStringLiteral("Soll '%1' gelöscht werden?"));
    m("LoeschenFehler", QStringLiteral("Verwalten Gruppen"), QStringLiteral("'%1' konnte nicht gelöscht werden."));
    // Checks at the process start, shown before any language file is read.
    d(k("AnsiString_Start_NichtNT"),
      QStringLiteral("Microsoft Windows 95/98/Me wird nicht unterstützt...\n\nMicrosoft Windows 95/98/Me not supported...\n\n"));
    d(k("AnsiString_Start_BereitsAusgefuehrt"),
      QStringLiteral("Das Programm 'Tamrix' wird bereits ausgeführt...\n\nThe 'Tamrix' program is already running...\n\n"));
    d(k("AnsiString_Start_96DPI"),
      QStringLiteral("Für Tamrix wird eine Bildschirmeinstellung von 96 DPI verlangt...\n\n"
                     "For Tamrix a screen setting of 96 DPI is required...\n\n"));
    // Progress captions.
    d(k("AnsiString_Label_DruckerSuchen1"), QStringLiteral("Drucker wird gesucht..."));
    d(k("AnsiString_Label_DruckerSuchen2"), QStringLiteral("Neue Einstellung wird auf den Drucker übertragen..."));
    d(k("AnsiString_Label_DruckerSuchen3"), QStringLiteral("Gruppe wird exportiert..."));
    d(k("AnsiString_Label_DruckerSuchen4"), QStringLiteral("Gruppe wird importiert..."));
    // File dialog titles.
    d(k("OpenDialog_TMG->Title"), QStringLiteral("Öffnen Gruppe"));
    d(k("OpenDialog_ZTMG->Title"), QStringLiteral("Importieren Gruppe"));
    d(k("OpenDialog_TMO->Title"), QStringLiteral("Importieren Drucktext von alten Tamrix-Versionen"));
    d(k("SaveDialog_TMG->Title"), QStringLiteral("Speichern Gruppe"));
    d(k("SaveDialog_ZTMG->Title"), QStringLiteral("Exportieren Gruppe"));
    d(k("OpenDialog_Manual->Title"), QStringLiteral("Öffnen Benutzerhandbuch"));
    d(k("SavePictureDialog->Title"), QStringLiteral("Exportieren Objekt als Grafik"));
    d(k("AnsiString_FileDialog_VerwaltenGruppen"), QStringLiteral("Verwalten Gruppen"));
    d(k("AnsiString_FileDialog_VerwaltenGrafiken"), QStringLiteral("Verwalten Grafiken"));
    // Places of the group file dialogs.
    d(k("AnsiString_FileDialog_OrtTamrix"), QStringLiteral("Tamrix"));
    d(k("AnsiString_FileDialog_OrtTamrix20"), QStringLiteral("Tamrix20"));

    // Controls.
    d(k("Label_LinksOben->Caption"), QStringLiteral("..."));
    d(k("SpeedButton_LadenGruppe->Caption"), QStringLiteral("Öffnen"));
    d(k("SpeedButton_SpeichernGruppe->Caption"), QStringLiteral("Speichern"));
    d(k("SpeedButton_Bearbeiten->Caption"), QStringLiteral("Bearbeiten"));
    d(k("SpeedButton_Drucker->Caption"), QStringLiteral("Drucker"));
    d(k("SpeedButton_Service->Caption"), QStringLiteral("Service"));
    d(k("SpeedButton_Hilfe->Caption"), QStringLiteral("Hilfe"));
    d(k("SpeedButton_Kaufen->Caption"), QStringLiteral("Shop"));
    d(k("SpeedButton_DrucktextgruppeSpeichern->Hint"), QStringLiteral("Speichern Gruppe"));
    d(k("SpeedButton_Exportieren->Hint"), QStringLiteral("Exportieren Objekt als Grafik"));
    d(k("SpeedButton_ShowParameterX->Hint"), QStringLiteral("Ansicht Parameter X"));
    d(k("SpeedButton_ShowDatum->Hint"), QStringLiteral("Ansicht Datum Objekte"));
    d(k("SpeedButton_ShowVorschau->Hint"), QStringLiteral("Ansicht Druckvorschau"));
    d(k("Label_Gruppenname->Caption"), QStringLiteral("Tamrix"));
    d(k("Label_XCOM->Caption"), QStringLiteral("0%"));
    // Menu entries.
    d(k("DrucktextgruppeNeu->Caption"), QStringLiteral("Neue Gruppe"));
    d(k("DrucktextgruppeLaden->Caption"), QStringLiteral("Öffnen Gruppe"));
    d(k("DrucktextgruppeImportieren->Caption"), QStringLiteral("Importieren Gruppe"));
    d(k("ImportOldDrucktext->Caption"), QStringLiteral("Importieren Drucktext von alten Tamrix-Versionen"));
    d(k("DrucktextgruppeSpeichern->Caption"), QStringLiteral("Speichern Gruppe"));
    d(k("DrucktextgruppeSpeichernUnter->Caption"), QStringLiteral("Speichern Gruppe unter..."));
    d(k("DrucktextgruppeExportierenNach->Caption"), QStringLiteral("Exportieren Gruppe"));
    d(k("DrucktextgruppeDownload->Caption"), QStringLiteral("Speichern Gruppe auf Drucker"));
    d(k("DrucktextgruppeUpload->Caption"), QStringLiteral("Öffnen Gruppe von Drucker"));
    d(k("DrucktextDownload->Caption"), QStringLiteral("Speichern Drucktext auf Drucker"));
    d(k("DrucktextUpload->Caption"), QStringLiteral("Öffnen Drucktext von Drucker"));
    d(k("DrucktextBearbeiten->Caption"), QStringLiteral("Bearbeiten"));
    d(k("DrucktextParameterUebernehmen->Caption"), QStringLiteral("Übernehme Parameter für alle"));
    d(k("DrucktextAusschneiden->Caption"), QStringLiteral("Ausschneiden"));
    d(k("DrucktextKopieren->Caption"), QStringLiteral("Kopieren"));
    d(k("DrucktextEinfuegen->Caption"), QStringLiteral("Einfügen"));
    d(k("DrucktextEinfuegenObjekte->Caption"), QStringLiteral("Einfügen Objekte"));
    d(k("DrucktextEinfuegenParameter->Caption"), QStringLiteral("Einfügen Parameter"));
    d(k("PrintRapport->Caption"), QStringLiteral("Rapport drucken"));
    d(k("PrintScreen->Caption"), QStringLiteral("Bildschirm drucken"));
    d(k("PopupMenu_Service_EinstellungenUndDiagnose->Caption"), QStringLiteral("Einstellungen und Diagnose"));
    d(k("PopupMenu_Service_Bedienungsmodus->Caption"), QStringLiteral("Bedienungsmodus"));
    d(k("PopupMenu_Service_Sprache->Caption"), QStringLiteral("Sprache"));
    d(k("PopupMenu_Service_Update->Caption"), QStringLiteral("Update"));
    d(k("PopupMenu_Hilfe_Benutzerhandbuch->Caption"), QStringLiteral("Benutzerhandbuch"));
    d(k("PopupMenu_Hilfe_TeamViewer->Caption"), QStringLiteral("TeamViewer"));
    d(k("PopupMenu_Hilfe_Email->Caption"), QStringLiteral("E-Mail"));
    d(k("PopupMenu_Hilfe_Info->Caption"), QStringLiteral("Info"));
    d(k("PopupMenu_Algemein_Bedienungsmodus->Caption"), QStringLiteral("Bedienungsmodus"));
    d(k("PopupMenu_Algemein_Sprache->Caption"), QStringLiteral("Sprache"));

    r.defineGroup(QStringLiteral("PopupMenu_Algemein"),
                  {k("PopupMenu_Algemein_Bedienungsmodus->Caption"), k("PopupMenu_Algemein_Sprache->Caption"),
                   k("PrintScreen->Caption")});
    r.defineGroup(QStringLiteral("PopupMenu_Hilfe"),
                  {k("PopupMenu_Hilfe_Benutzerhandbuch->Caption"), k("PopupMenu_Hilfe_TeamViewer->Caption"),
                   k("PopupMenu_Hilfe_Email->Caption"), k("PopupMenu_Hilfe_Info->Caption")});
    r.defineGroup(QStringLiteral("Einkaufen"), {k("SpeedButton_Kaufen->Caption")});
}

} // namespace tamrix::mainkeys
