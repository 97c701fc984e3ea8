/*
 * Holds the fixed table of language keys, each with a value form, its German value lines and, for
 * groups, the registry keys it fills, together with the lookups built on it. The table is built
 * once on the first call to languageKeys(); findLanguageKey indexes it by key string and returns
 * pointers into it. registryText turns a key's value lines into the one text the registry stores,
 * and valueLinesOf splits such a text into lines again. defineBuiltInTexts defines every table key
 * in a registry with its German texts, plus the application title, which no file can change.
 */
#include "lang/languagekeys.h"

#include "lang/textregistry.h"

#include <QHash>

namespace tamrix::lang {
namespace {

using namespace Qt::StringLiterals;

// Order matters: languageFileBytes writes the keys in this order and opens a new section heading
// each time the part before the first "->" changes, and defineBuiltInTexts walks the same order.
QList<LanguageKey> buildTable()
{
    QList<LanguageKey> table;
    // add makes a key with its German value lines and no members; the form decides how the value
    // lines become one registry text.
    auto add = [&table](ValueForm form, const QString &key, const QStringList &german) {
        table.append(LanguageKey{key, form, german, {}});
    };
    // group makes a Group key: members are the registry keys it fills and german their texts,
    // paired by position, so both lists have to stay in step.
    auto group = [&table](const QString &key, const QStringList &members, const QStringList &german) {
        table.append(LanguageKey{key, ValueForm::Group, german, members});
    };

    // Single keys hold one value line; registryText takes the first value, so the registry text is
    // that line as it stands.
    add(ValueForm::Single, u"Form_Main->SpeedButton_LadenGruppe->Caption"_s, {u"Öffnen"_s});
    add(ValueForm::Single, u"Form_Main->SpeedButton_SpeichernGruppe->Caption"_s, {u"Speichern"_s});
    // The same German text sits under many keys, e.g. "Bearbeiten" here, under DrucktextBearbeiten
    // and under the edit frame's heading and tab; each key is translated on its own, so one
    // translation leaves the others as they were.
    add(ValueForm::Single, u"Form_Main->SpeedButton_Bearbeiten->Caption"_s, {u"Bearbeiten"_s});
    add(ValueForm::Single, u"Form_Main->SpeedButton_Service->Caption"_s, {u"Service"_s});
    add(ValueForm::Single, u"Form_Main->SpeedButton_Hilfe->Caption"_s, {u"Hilfe"_s});
    add(ValueForm::Single, u"Form_Main->SpeedButton_Drucker->Caption"_s, {u"Drucker"_s});
    // Keys are compared as whole strings, so the last part, "Hint" here and "Caption" above, is
    // part of the key a file has to name exactly.
    add(ValueForm::Single, u"Form_Main->SpeedButton_ShowParameterX->Hint"_s, {u"Ansicht Parameter X"_s});
    add(ValueForm::Single, u"Form_Main->SpeedButton_ShowDatum->Hint"_s, {u"Ansicht Datum Objekte"_s});
    add(ValueForm::Single, u"Form_Main->SpeedButton_ShowVorschau->Hint"_s, {u"Ansicht Druckvorschau"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextgruppeNeu->Caption"_s, {u"Neue Gruppe"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextgruppeLaden->Caption"_s, {u"Öffnen Gruppe"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextgruppeImportieren->Caption"_s, {u"Importieren Gruppe"_s});
    add(ValueForm::Single, u"Form_Main->ImportOldDrucktext->Caption"_s, {u"Importieren Drucktext von alten Tamrix-Versionen"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextgruppeSpeichern->Caption"_s, {u"Speichern Gruppe"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextgruppeSpeichernUnter->Caption"_s, {u"Speichern Gruppe unter..."_s});
    add(ValueForm::Single, u"Form_Main->DrucktextgruppeExportierenNach->Caption"_s, {u"Exportieren Gruppe"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextgruppeDownload->Caption"_s, {u"Speichern Gruppe auf Drucker"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextgruppeUpload->Caption"_s, {u"Öffnen Gruppe von Drucker"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextBearbeiten->Caption"_s, {u"Bearbeiten"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextParameterUebernehmen->Caption"_s, {u"Übernehme Parameter für alle"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextAusschneiden->Caption"_s, {u"Ausschneiden"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextKopieren->Caption"_s, {u"Kopieren"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextEinfuegen->Caption"_s, {u"Einfügen"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextEinfuegenObjekte->Caption"_s, {u"Einfügen Objekte"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextEinfuegenParameter->Caption"_s, {u"Einfügen Parameter"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextDownload->Caption"_s, {u"Speichern Drucktext auf Drucker"_s});
    add(ValueForm::Single, u"Form_Main->DrucktextUpload->Caption"_s, {u"Öffnen Drucktext von Drucker"_s});
    // Menu entries of the service menu are plain Single keys, unlike the entries of
    // PopupMenu_Algemein, which form a group further down.
    add(ValueForm::Single, u"Form_Main->PopupMenu_Service_EinstellungenUndDiagnose->Caption"_s, {u"Einstellungen und Diagnose"_s});
    add(ValueForm::Single, u"Form_Main->PopupMenu_Service_Bedienungsmodus->Caption"_s, {u"Bedienungsmodus"_s});
    add(ValueForm::Single, u"Form_Main->PopupMenu_Service_Sprache->Caption"_s, {u"Sprache"_s});
    add(ValueForm::Single, u"Form_Main->PopupMenu_Service_Update->Caption"_s, {u"Update"_s});
    // A Title key and its Text key are separate entries; a file can translate one and leave the
    // other German.
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_96DPI_Title"_s, {u"Bildschirmeinstellung"_s});
    // TwoParagraphs: two value lines in a file, one registry text with an empty line between.
    // Example: values "A" and "B" give "A\n\nB", and valueLinesOf splits it back at that first
    // blank line.
    add(ValueForm::TwoParagraphs, u"Form_Main->AnsiString_MessageBox_96DPI_Text"_s, {u"Für 'Tamrix' wird eine Bildschirmeinstellung von 96 DPI verlangt."_s, u"Bitte ändern Sie die Bildschirmeinstellung und starten Sie 'Tamrix' neu."_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_DatumUpdateAktiv_Title"_s, {u"Tamrix"_s});
    add(ValueForm::TwoParagraphs, u"Form_Main->AnsiString_MessageBox_DatumUpdateAktiv_Text"_s, {u"Der Drucker ist mit dem 'Datum Update' beschäftigt."_s, u"Bitte warten Sie, bis dies beendet ist."_s});
    // The state texts from here through OnlineStatusUnbekannt are Single strings; the quotes
    // inside them are ordinary characters of the text.
    add(ValueForm::Single, u"Form_Main->AnsiString_OnlineAufstarten"_s, {u"Drucker im Zustand 'Aufstarten'"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_OnlineUpdateDatum"_s, {u"Drucker im Zustand 'Update Datum'"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_OnlinePC"_s, {u"Drucker im Zustand 'PC'"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_OnlineStop"_s, {u"Drucker im Zustand 'Stop'"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_OnlineDrucken"_s, {u"Drucker im Zustand 'Drucken'"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_OnlineFehler"_s, {u"Drucker im Zustand 'Fehler'"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_OnlineStatusUnbekannt"_s, {u"Drucker im Zustand ?"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_OfflineComNichtVorhanden"_s, {u"Verbindung zum Drucker unterbrochen"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_OfflineDruckerNichtVorhanden"_s, {u"Drucker wird gesucht"_s});
    // Adjacent literals are joined by the compiler before _s applies, so this is one value line
    // holding the marker %1; in a language file it has to stay one line, or the rest would be
    // examined as a key line of its own.
    add(ValueForm::Single, u"Form_Main->AnsiString_Hinweis_KeineBerechtigung"_s,
        {u"Keine Berechtigung für %1: nur Mitglieder der Gruppe dialout dürfen serielle Anschlüsse "
         u"öffnen. Abhilfe: sudo adduser $USER dialout, dann neu anmelden."_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_OfflineUSBGeraetEntfernt"_s, {u"USB Verbindung zum Drucker entfernt"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_OfflineDrava20"_s, {u"Drucker ist mit 'Drava20' ausgerüstet"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_Label_DruckerSuchen1"_s, {u"Drucker wird gesucht..."_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_Label_DruckerSuchen2"_s, {u"Neue Einstellung wird auf den Drucker übertragen..."_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_Label_DruckerSuchen3"_s, {u"Gruppe wird exportiert..."_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_Label_DruckerSuchen4"_s, {u"Gruppe wird importiert..."_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_DruckerGefunden_Title"_s, {u"Drucker suchen"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_DruckerGefunden_Text"_s, {u"Es wurde ein Drucker gefunden."_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_DruckerNichtGefunden_Title"_s, {u"Drucker suchen"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_DruckerNichtGefunden_Text"_s, {u"Es wurde kein Drucker gefunden."_s});
    // The dialog Title keys sit among the message keys; table order, not the key name, decides
    // where they appear in a generated file.
    add(ValueForm::Single, u"Form_Main->OpenDialog_TMG->Title"_s, {u"Öffnen Gruppe"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_NeueGruppeGruppeNichtGespeichert_Title"_s, {u"Neue Gruppe"_s});
    add(ValueForm::TwoParagraphs, u"Form_Main->AnsiString_MessageBox_NeueGruppeGruppeNichtGespeichert_Text"_s, {u"Gruppe ist noch nicht gespeichert."_s, u"Soll dennoch eine neue Gruppe erzeugt werden?"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_LadenGruppeGruppeNichtGespeichert_Title"_s, {u"Öffnen Gruppe"_s});
    add(ValueForm::TwoParagraphs, u"Form_Main->AnsiString_MessageBox_LadenGruppeGruppeNichtGespeichert_Text"_s, {u"Gruppe ist noch nicht gespeichert."_s, u"Soll dennoch eine neue Gruppe geöffnet werden?"_s});
    add(ValueForm::Single, u"Form_Main->OpenDialog_ZTMG->Title"_s, {u"Importieren Gruppe"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_ImportGruppeGruppeNichtGespeichert_Title"_s, {u"Importieren Gruppe"_s});
    add(ValueForm::TwoParagraphs, u"Form_Main->AnsiString_MessageBox_ImportGruppeGruppeNichtGespeichert_Text"_s, {u"Gruppe ist noch nicht gespeichert."_s, u"Soll dennoch eine Gruppe importiert werden?"_s});
    // The German text repeats the menu caption of ImportOldDrucktext, yet the two keys are
    // translated separately.
    add(ValueForm::Single, u"Form_Main->OpenDialog_TMO->Title"_s, {u"Importieren Drucktext von alten Tamrix-Versionen"_s});
    add(ValueForm::Single, u"Form_Main->SaveDialog_TMG->Title"_s, {u"Speichern Gruppe"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_GruppeInOrdnerSpeichern_Title"_s, {u"Speichern Gruppe"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_GruppeInOrdnerSpeichern_Text"_s, {u"Gruppe in einem Ordner speichern?"_s});
    add(ValueForm::Single, u"Form_Main->SaveDialog_ZTMG->Title"_s, {u"Exportieren Gruppe"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_ExportGruppeGruppeNichtGespeichert_Title"_s, {u"Exportieren Gruppe"_s});
    // This Text key is Single while the other "not saved" messages are TwoParagraphs; a file gives
    // it one value line, not two.
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_ExportGruppeGruppeNichtGespeichert_Text"_s, {u"Gruppe ist noch nicht gespeichert."_s});
    add(ValueForm::Single, u"Form_Main->SpeedButton_Exportieren->Hint"_s, {u"Exportieren Objekt als Grafik"_s});
    add(ValueForm::Single, u"Form_Main->OpenDialog_Manual->Title"_s, {u"Öffnen Benutzerhandbuch"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_ExitGruppeNichtGespeichert_Title"_s, {u"Beenden"_s});
    add(ValueForm::TwoParagraphs, u"Form_Main->AnsiString_MessageBox_ExitGruppeNichtGespeichert_Text"_s, {u"Gruppe ist noch nicht gespeichert."_s, u"Soll 'Tamrix' dennoch beendet werden?"_s});
    // The only Form_Vorschau key in this part of the table; a generated file gets a
    // "Form_Vorschau" heading here and a second "Form_Main" heading at the next entry.
    add(ValueForm::Single, u"Form_Vorschau->Caption"_s, {u"Druckvorschau"_s});
    // Keys may nest several windows deep; the heading uses only the part before the first "->", so
    // these Frame_Bearbeiten keys stay under "Form_Main".
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->AnsiString_ObenElse"_s, {u"Bearbeiten"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->TabSheet_Einfuegen->Caption"_s, {u"Einfügen"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->TabSheet_Verschieben->Caption"_s, {u"Verschieben"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->TabSheet_Bearbeiten->Caption"_s, {u"Bearbeiten"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->TabSheet_Entfernen->Caption"_s, {u"Entfernen"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->TabSheet_Parameter->Caption"_s, {u"Parameter"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->TabSheet_Druckkopf->Caption"_s, {u"Druckkopf"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->BitBtn_OK->Caption"_s, {u"OK"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->BitBtn_Cancel->Caption"_s, {u"Abbrechen"_s});
    // The same key name exists under Frame_Drucker; the whole path is the key, so they are two
    // independent texts.
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Output_Gesamtlaenge"_s, {u"Gesamtlänge"_s});
    // Items keys are not always of Lines form: this one is Single with one item, so a file gives
    // exactly one value line for it.
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->RadioGroup_Druckkopf->Items"_s, {u"1 Farbe"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenText->GroupBox_Text->Caption"_s, {u"Text Objekt"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenText->Label_Eingabe->Caption"_s, {u"Eingabe:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenText->SpeedButton_Schriftart->Caption"_s, {u"Öffnen"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenText->Label_Hoehe->Caption"_s, {u"Höhe:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenText->Label_Breite->Caption"_s, {u"Breite:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenText->Label_TextWinkel->Caption"_s, {u"Winkel:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenText->Label_TextWinkelEinheit->Caption"_s, {u"Grad"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenText->CheckBox_Proportional->Caption"_s, {u"Proportional"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenText->Output_Schriftart"_s, {u"Schrift"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenText->Output_Schriftschnitt_Standard"_s, {u"Standard"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenText->Output_Schriftschnitt_Kursiv"_s, {u"Kursiv"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenText->Output_Schriftschnitt_Fett"_s, {u"Fett"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->GroupBox_Datum->Caption"_s, {u"Datum Objekt"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->Label_Format->Caption"_s, {u"Format:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->Label_Wechsel->Caption"_s, {u"Wechsel:"_s});
    // Lines: each value line is one entry, joined by registryText with a single '\n' and split
    // again by valueLinesOf at each '\n'; here four entries.
    add(ValueForm::Lines, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->ComboBox_Wechsel->Items"_s, {u"täglich"_s, u"Montag/Donnerstag"_s, u"Dienstag/Freitag"_s, u"Mittwoch/Samstag"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->Label_Datierung->Caption"_s, {u"Datierung:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->Label_DatierungEinheit->Caption"_s, {u"Tage"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->SpeedButton_Schriftart->Caption"_s, {u"Öffnen"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->Label_Hoehe->Caption"_s, {u"Höhe:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->Label_Breite->Caption"_s, {u"Breite:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->Label_DatumWinkel->Caption"_s, {u"Winkel:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->Label_DatumWinkelEinheit->Caption"_s, {u"Grad"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->CheckBox_Proportional->Caption"_s, {u"Proportional"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->Output_Schriftart"_s, {u"Schrift"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->Output_Schriftschnitt_Standard"_s, {u"Standard"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->Output_Schriftschnitt_Kursiv"_s, {u"Kursiv"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->Output_Schriftschnitt_Fett"_s, {u"Fett"_s});
    // A Caption of Lines form: its registry text is the two German lines joined by one '\n'.
    add(ValueForm::Lines, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->GroupBox_Grafik->Caption"_s, {u"Grafik Objekt"_s, u"Bearbeiten"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->SpeedButton_Laden->Caption"_s, {u"Öffnen"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->OpenPictureDialog->Title"_s, {u"Öffnen Grafik"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->Label_Hoehe->Caption"_s, {u"Höhe:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->Label_Breite->Caption"_s, {u"Breite:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->Label_GrafikWinkel->Caption"_s, {u"Winkel:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->Label_GrafikWinkelEinheit->Caption"_s, {u"Grad"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->CheckBox_Proportional->Caption"_s, {u"Proportional"_s});
    // The Frame_BearbeitenParameter labels repeat, key for key, the Frame_Drucker labels further
    // down; a file has to translate both sets.
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->Label_Vorlauf->Caption"_s, {u"Vorlauf:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->Label_VorlaufEinheit->Caption"_s, {u"mm"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->Label_DrucktextLaenge->Caption"_s, {u"Drucklänge:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->Label_DrucktextLaengeEinheit->Caption"_s, {u"mm"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->Label_Abstand->Caption"_s, {u"Abstand:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->Label_AbstandEinheit->Caption"_s, {u"mm"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->Label_Anzahl->Caption"_s, {u"Anzahl:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->Label_AnzahlEinheit->Caption"_s, {u"Stk."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->Label_Nachlauf->Caption"_s, {u"Nachlauf:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->Label_NachlaufEinheit->Caption"_s, {u"mm"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->RadioGroup_Lage->Caption"_s, {u"Lage"_s});
    // Two entries; the key with the same name under Frame_Drucker is a separate key.
    add(ValueForm::Lines, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->RadioGroup_Lage->Items"_s, {u"0°"_s, u"180°"_s});
    // AnsiString_ObenElse keys exist for three frames, each with its own text.
    add(ValueForm::Single, u"Form_Main->Frame_Service->AnsiString_ObenElse"_s, {u"Einstellungen und Diagnose"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->TabSheet_Drucker20->Caption"_s, {u"Drucker"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->TabSheet_Drava20->Caption"_s, {u"Drava++"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->TabSheet_PC->Caption"_s, {u"PC"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->BitBtn_OK->Caption"_s, {u"OK"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->GroupBox_Geraet->Caption"_s, {u"Gerät"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_GeraetTyp->Caption"_s, {u"Typ:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->GroupBox_Ausrichtung->Caption"_s, {u"Druckrichtung"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_Ausrichtung->Caption"_s, {u"Richtung:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->AnsiString_GroupBox_Druckgeschwindigkeit"_s, {u"Druckgeschwindigkeit"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_DruckgeschwindigkeitTaktquelle->Caption"_s, {u"Taktquelle:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_DruckgeschwindigkeitIst->Caption"_s, {u"Ist:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->GroupBox_Einlauferkennung->Caption"_s, {u"Druckstart"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_EinlauferkennungModus->Caption"_s, {u"Modus:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->AnsiString_GroupBox_Druckqualitaet"_s, {u"Druckqualität"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_DruckqualitaetHorizontal->Caption"_s, {u"Horizontal:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_DruckqualitaetVertikal->Caption"_s, {u"Vertikal:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->GroupBox_Bedienteil->Caption"_s, {u"Bedienteil"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_BedienteilIst->Caption"_s, {u"Typ:"_s});
    // Four entries under one Output key, written as four value lines in this order in a generated
    // file.
    add(ValueForm::Lines, u"Form_Main->Frame_Service->Output_BedienteilIst"_s, {u"Kein"_s, u"Schalter"_s, u"Pultor"_s, u"Pultor+Buzzer"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->GroupBox_VersionDrava20->Caption"_s, {u"Version"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_DeviceDrava20->Caption"_s, {u"Device:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_FirmwareDrava20->Caption"_s, {u"Firmware:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->GroupBox_Clock->Caption"_s, {u"Uhr"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_Zeit->Caption"_s, {u"Zeit:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_Datum->Caption"_s, {u"Datum:"_s});
    add(ValueForm::Ignored, u"Form_Main->Frame_Service->Edit_Sprache->Text"_s, {u"."_s, u"."_s, u"."_s, u"."_s, u"."_s});
    // From here the service frame's language messages come in Title and Text pairs, the Text keys
    // as TwoParagraphs.
    add(ValueForm::Single, u"Form_Main->Frame_Service->OpenDialog_Sprache->Title"_s, {u"Sprache einstellen"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->AnsiString_MessageBox_Geladen_Title"_s, {u"Sprache"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->AnsiString_MessageBox_Geladen_Text"_s, {u"Sprache wurde erfolgreich geladen."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->AnsiString_MessageBox_FileNichtOeffnen_Title"_s, {u"Sprache"_s});
    // The failure messages share their first paragraph but each Text key holds its own copy, so a
    // translation has to be given once per key.
    add(ValueForm::TwoParagraphs, u"Form_Main->Frame_Service->AnsiString_MessageBox_FileNichtOeffnen_Text"_s, {u"Sprache wurde nicht geladen."_s, u"File kann nicht geöffnet werden."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->AnsiString_MessageBox_FileNichtKompatibel_Title"_s, {u"Sprache"_s});
    add(ValueForm::TwoParagraphs, u"Form_Main->Frame_Service->AnsiString_MessageBox_FileNichtKompatibel_Text"_s, {u"Sprache wurde nicht geladen."_s, u"File ist nicht kompatibel mit Tamrix50."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->AnsiString_MessageBox_FileFehlerhaft_Title"_s, {u"Sprache"_s});
    add(ValueForm::TwoParagraphs, u"Form_Main->Frame_Service->AnsiString_MessageBox_FileFehlerhaft_Text"_s, {u"Sprache wurde nicht geladen."_s, u"File ist fehlerhaft."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->AnsiString_MessageBox_FehlerNichtBekannt_Title"_s, {u"Sprache"_s});
    add(ValueForm::TwoParagraphs, u"Form_Main->Frame_Service->AnsiString_MessageBox_FehlerNichtBekannt_Text"_s, {u"Sprache wurde nicht geladen."_s, u"Fehler nicht bekannt."_s});
    // The dialog keys begin with the window name and no "Form_Main->" prefix, so each dialog from
    // here to FormServiceModusTamrix20 gets its own section heading.
    add(ValueForm::Single, u"FormServiceRichtung->Caption"_s, {u"Druckrichtung einstellen"_s});
    add(ValueForm::Single, u"FormServiceRichtung->Label_Druckrichtung->Caption"_s, {u"Richtung:"_s});
    add(ValueForm::Single, u"FormServiceRichtung->AnsiString_MessageBox_DruckrichtungNichtUebertragen_Title"_s, {u"Druckrichtung einstellen"_s});
    // The same German message is the built-in text of four keys, one per dialog; each is
    // translated separately.
    add(ValueForm::Single, u"FormServiceRichtung->AnsiString_MessageBox_DruckrichtungNichtUebertragen_Text"_s, {u"Einstellung konnte nicht auf den Drucker übertragen werden."_s});
    add(ValueForm::Single, u"FormServiceRichtung->BitBtn_OK->Caption"_s, {u"OK"_s});
    add(ValueForm::Single, u"FormServiceRichtung->BitBtn_Cancel->Caption"_s, {u"Abbrechen"_s});
    add(ValueForm::Single, u"FormServiceGeschwindigkeit->Caption"_s, {u"Druckgeschwindigkeit einstellen"_s});
    add(ValueForm::Single, u"FormServiceGeschwindigkeit->Label_Taktquelle->Caption"_s, {u"Taktquelle:"_s});
    // Lines with two entries; its label and unit keys around it are Single.
    add(ValueForm::Lines, u"FormServiceGeschwindigkeit->ComboBox_Taktquelle->Items"_s, {u"Intern"_s, u"Extern TTL"_s});
    add(ValueForm::Single, u"FormServiceGeschwindigkeit->Label_DruckgeschwindigkeitSoll->Caption"_s, {u"Soll:"_s});
    add(ValueForm::Single, u"FormServiceGeschwindigkeit->Label_DruckgeschwindigkeitSollEinheit->Caption"_s, {u"mm/s"_s});
    add(ValueForm::Single, u"FormServiceGeschwindigkeit->AnsiString_MessageBox_TaktquelleNichtUebertragen_Title"_s, {u"Druckgeschwindigkeit einstellen"_s});
    add(ValueForm::Single, u"FormServiceGeschwindigkeit->AnsiString_MessageBox_TaktquelleNichtUebertragen_Text"_s, {u"Einstellung konnte nicht auf den Drucker übertragen werden."_s});
    add(ValueForm::Single, u"FormServiceGeschwindigkeit->BitBtn_OK->Caption"_s, {u"OK"_s});
    add(ValueForm::Single, u"FormServiceGeschwindigkeit->BitBtn_Cancel->Caption"_s, {u"Abbrechen"_s});
    add(ValueForm::Single, u"FormServiceEinlauf->Caption"_s, {u"Druckstart einstellen"_s});
    add(ValueForm::Single, u"FormServiceEinlauf->Label_Modus->Caption"_s, {u"Modus:"_s});
    // Lines with three entries.
    add(ValueForm::Lines, u"FormServiceEinlauf->ComboBox_Modus->Items"_s, {u"Aus"_s, u"Positiv"_s, u"Negativ"_s});
    add(ValueForm::Single, u"FormServiceEinlauf->AnsiString_MessageBox_EinlauferkennungNichtUebertragen_Title"_s, {u"Druckstart einstellen"_s});
    add(ValueForm::Single, u"FormServiceEinlauf->AnsiString_MessageBox_EinlauferkennungNichtUebertragen_Text"_s, {u"Einstellung konnte nicht auf den Drucker übertragen werden."_s});
    add(ValueForm::Single, u"FormServiceEinlauf->BitBtn_OK->Caption"_s, {u"OK"_s});
    add(ValueForm::Single, u"FormServiceEinlauf->BitBtn_Cancel->Caption"_s, {u"Abbrechen"_s});
    // FormServiceDruckqualitaetInfo has no Cancel key, only BitBtn_OK, unlike most dialogs here.
    add(ValueForm::Single, u"FormServiceDruckqualitaetInfo->Caption"_s, {u"Druckqualität"_s});
    add(ValueForm::Single, u"FormServiceDruckqualitaetInfo->Label_Horizontal->Caption"_s, {u"Horizontal"_s});
    add(ValueForm::Single, u"FormServiceDruckqualitaetInfo->Label_Vertikal->Caption"_s, {u"Vertikal"_s});
    add(ValueForm::Single, u"FormServiceDruckqualitaetInfo->Label_DruckqualitaetReihen->Caption"_s, {u"Düsenreihen:"_s});
    add(ValueForm::Single, u"FormServiceDruckqualitaetInfo->Label_DruckqualitaetProzent->Caption"_s, {u"Tintenverbrauch:"_s});
    add(ValueForm::Single, u"FormServiceDruckqualitaetInfo->BitBtn_OK->Caption"_s, {u"OK"_s});
    add(ValueForm::Single, u"FormServiceDrava20->Caption"_s, {u"Drava++"_s});
    add(ValueForm::Single, u"FormServiceDrava20->GroupBox_IO->Caption"_s, {u"Digitale Ein-/Ausgänge"_s});
    add(ValueForm::Single, u"FormServiceDrava20->GroupBox_Stromversorgung->Caption"_s, {u"Stromversorgung"_s});
    add(ValueForm::Single, u"FormServiceDrava20->Label_PowerHead->Caption"_s, {u"Head Power"_s});
    add(ValueForm::Single, u"FormServiceDrava20->Label_PowerLogik->Caption"_s, {u"Logik Power"_s});
    add(ValueForm::Single, u"FormServiceDrava20->BitBtn_OK->Caption"_s, {u"OK"_s});
    add(ValueForm::Single, u"FormServiceZeit->Caption"_s, {u"Zeit einstellen"_s});
    add(ValueForm::Single, u"FormServiceZeit->Label_Stunden->Caption"_s, {u"Stunden:"_s});
    add(ValueForm::Single, u"FormServiceZeit->Label_Minuten->Caption"_s, {u"Minuten:"_s});
    add(ValueForm::Single, u"FormServiceZeit->Label_Sekunden->Caption"_s, {u"Sekunden:"_s});
    add(ValueForm::Single, u"FormServiceZeit->CheckBox_ZeitVonPC->Caption"_s, {u"Zeit von PC übernehmen."_s});
    add(ValueForm::Single, u"FormServiceZeit->AnsiString_MessageBox_ZeitNichtUebertragen_Title"_s, {u"Zeit einstellen"_s});
    add(ValueForm::Single, u"FormServiceZeit->AnsiString_MessageBox_ZeitNichtUebertragen_Text"_s, {u"Einstellung konnte nicht auf den Drucker übertragen werden."_s});
    add(ValueForm::Single, u"FormServiceZeit->BitBtn_OK->Caption"_s, {u"OK"_s});
    add(ValueForm::Single, u"FormServiceZeit->BitBtn_Cancel->Caption"_s, {u"Abbrechen"_s});
    add(ValueForm::Single, u"FormServiceDatum->Caption"_s, {u"Datum einstellen"_s});
    add(ValueForm::Single, u"FormServiceDatum->Label_Tag->Caption"_s, {u"Tag:"_s});
    add(ValueForm::Single, u"FormServiceDatum->Label_Monat->Caption"_s, {u"Monat:"_s});
    add(ValueForm::Single, u"FormServiceDatum->Label_Jahr->Caption"_s, {u"Jahr:"_s});
    add(ValueForm::Single, u"FormServiceDatum->CheckBox_DatumVonPC->Caption"_s, {u"Datum von PC übernehmen."_s});
    add(ValueForm::Single, u"FormServiceDatum->AnsiString_MessageBox_DatumNichtUebertragen_Title"_s, {u"Datum einstellen"_s});
    add(ValueForm::Single, u"FormServiceDatum->AnsiString_MessageBox_DatumNichtUebertragen_Text"_s, {u"Einstellung konnte nicht auf den Drucker übertragen werden."_s});
    add(ValueForm::Single, u"FormServiceDatum->BitBtn_OK->Caption"_s, {u"OK"_s});
    add(ValueForm::Single, u"FormServiceDatum->BitBtn_Cancel->Caption"_s, {u"Abbrechen"_s});
    add(ValueForm::Single, u"FormServiceModusTamrix20->Caption"_s, {u"Bedienungsmodus einstellen"_s});
    add(ValueForm::Single, u"FormServiceModusTamrix20->Label_Modus->Caption"_s, {u"Modus:"_s});
    add(ValueForm::Single, u"FormServiceModusTamrix20->Label_Passwort->Caption"_s, {u"Passwort:"_s});
    // Five Output keys, one per mode, each Single rather than one Lines key, so each mode text is
    // named separately in a file.
    add(ValueForm::Single, u"FormServiceModusTamrix20->Output_ModusTamrix20_User"_s, {u"Benutzer Modus"_s});
    add(ValueForm::Single, u"FormServiceModusTamrix20->Output_ModusTamrix20_Master"_s, {u"Master Modus"_s});
    add(ValueForm::Single, u"FormServiceModusTamrix20->Output_ModusTamrix20_Admin"_s, {u"Administrator Modus"_s});
    add(ValueForm::Single, u"FormServiceModusTamrix20->Output_ModusTamrix20_Service"_s, {u"Service Modus"_s});
    add(ValueForm::Single, u"FormServiceModusTamrix20->Output_ModusTamrix20_Engineering"_s, {u"Entwicklungs Modus"_s});
    add(ValueForm::Single, u"FormServiceModusTamrix20->AnsiString_MessageBox_PasswortFalsch_Title"_s, {u"Bedienungsmodus"_s});
    add(ValueForm::Single, u"FormServiceModusTamrix20->AnsiString_MessageBox_PasswortFalsch_Text"_s, {u"Passwort ist nicht bekannt."_s});
    add(ValueForm::Single, u"FormServiceModusTamrix20->BitBtn_OK->Caption"_s, {u"OK"_s});
    add(ValueForm::Single, u"FormServiceModusTamrix20->BitBtn_Cancel->Caption"_s, {u"Abbrechen"_s});
    // Back to Form_Main after the dialog keys: a generated file opens another "Form_Main" section
    // here.
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_ObenElse"_s, {u"Drucker"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->BitBtn_OK->Caption"_s, {u"OK"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->Label_Vorlauf->Caption"_s, {u"Vorlauf:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->Label_VorlaufEinheit->Caption"_s, {u"mm"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->Label_DrucktextLaenge->Caption"_s, {u"Drucklänge:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->Label_DrucktextLaengeEinheit->Caption"_s, {u"mm"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->Label_Abstand->Caption"_s, {u"Abstand:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->Label_AbstandEinheit->Caption"_s, {u"mm"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->Label_Anzahl->Caption"_s, {u"Anzahl:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->Label_AnzahlEinheit->Caption"_s, {u"Stk."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->Label_Nachlauf->Caption"_s, {u"Nachlauf:"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->Label_NachlaufEinheit->Caption"_s, {u"mm"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->RadioGroup_Lage->Caption"_s, {u"Lage"_s});
    add(ValueForm::Lines, u"Form_Main->Frame_Drucker->RadioGroup_Lage->Items"_s, {u"0°"_s, u"180°"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->Output_Gesamtlaenge"_s, {u"Gesamtlänge"_s});
    // Each of the upload and download results has Title, Text and, where present, Zeiteinheit
    // keys; the unit "s" is thus translated once per message.
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_UploadErfolgreich_Title"_s, {u"Upload"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_UploadErfolgreich_Text"_s, {u"Upload erfolgreich beendet."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_UploadErfolgreich_Zeiteinheit"_s, {u"s"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_UploadNichtErfolgreich_Title"_s, {u"Upload"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_UploadNichtErfolgreich_Text"_s, {u"Upload war nicht erfolgreich."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_UploadNichtErfolgreich_Zeiteinheit"_s, {u"s"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_UploadDatumZeitUnterschied_Title"_s, {u"Upload"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_UploadDatumZeitUnterschied_Text"_s, {u"Datum und Zeit von Computer und Drucker stimmen nicht überein."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadErfolgreich_Title"_s, {u"Download"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadErfolgreich_Text"_s, {u"Download erfolgreich beendet."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadErfolgreich_Zeiteinheit"_s, {u"s"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadNichtErfolgreich_Title"_s, {u"Download"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadNichtErfolgreich_Text"_s, {u"Download war nicht erfolgreich."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadNichtErfolgreich_Zeiteinheit"_s, {u"s"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadDatumZeitUnterschied_Title"_s, {u"Download"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadDatumZeitUnterschied_Text"_s, {u"Datum und Zeit von Computer und Drucker stimmen nicht überein."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadDatierung_Title"_s, {u"Download"_s});
    // The range in the text is only text; nothing here tests it.
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadDatierung_Text"_s, {u"Drucker unterstützt nur Datierung von -28..+28 Tagen."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadDatumswechsel_Title"_s, {u"Download"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadDatumswechsel_Text"_s, {u"Drucker unterstützt den Datumswechselmodus nicht."_s});
    // Group keys have no "->" and so share the heading "Gruppen" in a generated file.
    // defineBuiltInTexts defines each member with the text at the same position and then the group
    // key with its members; here three of each.
    group(u"PopupMenu_Algemein"_s, {u"Form_Main->PopupMenu_Algemein_Bedienungsmodus->Caption"_s, u"Form_Main->PopupMenu_Algemein_Sprache->Caption"_s, u"Form_Main->PrintScreen->Caption"_s},
          {u"Bedienungsmodus"_s, u"Sprache"_s, u"Bildschirm drucken"_s});
    // Four members paired with four texts.
    group(u"PopupMenu_Hilfe"_s, {u"Form_Main->PopupMenu_Hilfe_Benutzerhandbuch->Caption"_s, u"Form_Main->PopupMenu_Hilfe_TeamViewer->Caption"_s, u"Form_Main->PopupMenu_Hilfe_Email->Caption"_s, u"Form_Main->PopupMenu_Hilfe_Info->Caption"_s},
          {u"Benutzerhandbuch"_s, u"TeamViewer"_s, u"E-Mail"_s, u"Info"_s});
    // Six members paired with six texts; the OK and Cancel members belong to the group, not to
    // separate Single keys.
    group(u"Bearbeiten_Schriftauswahl"_s, {u"Form_Font->Caption"_s, u"Form_Font->CheckBox_Bolt->Caption"_s, u"Form_Font->CheckBox_Italic->Caption"_s, u"Form_Font->Label_Vorschau->Caption"_s, u"Form_Font->BitBtn_OK->Caption"_s, u"Form_Font->BitBtn_Cancel->Caption"_s},
          {u"Schrift"_s, u"Fett"_s, u"Kursiv"_s, u"Vorschau:"_s, u"OK"_s, u"Abbrechen"_s});
    // The group key holds a non-ASCII letter, so a file's bracket line must decode to the same
    // character for the lookup to match. The text "[Text Objekt]" is a value; within a key's value
    // lines it is read as a value, not as a key line.
    group(u"Bearbeiten_Einfügen"_s, {u"Form_Main->Frame_Bearbeiten->RadioGroup_Einfuegen->Caption"_s, u"Form_Main->Frame_Bearbeiten->RadioButton_TextObjekt->Caption"_s, u"Form_Main->Frame_Bearbeiten->RadioButton_DatumObjekt->Caption"_s, u"Form_Main->Frame_Bearbeiten->RadioButton_GrafikObjekt->Caption"_s, u"Form_Main->Frame_Bearbeiten->Output_TextObjekt"_s, u"Form_Main->Frame_Bearbeiten->Output_MaximalEinDatum"_s},
          {u"Objekt"_s, u"Text Objekt"_s, u"Datum Objekt"_s, u"Grafik Objekt"_s, u"[Text Objekt]"_s, u"Maximal 1 Datum möglich."_s});
    // Twelve members and twelve texts; "Zentriert" appears twice, once per axis, and stays two
    // separate member texts.
    group(u"Bearbeiten_Verschieben"_s, {u"Form_Main->Frame_Bearbeiten->GroupBox_Modus->Caption"_s, u"Form_Main->Frame_Bearbeiten->RadioButton_VerschiebenModus0->Caption"_s, u"Form_Main->Frame_Bearbeiten->RadioButton_VerschiebenModus1->Caption"_s, u"Form_Main->Frame_Bearbeiten->GroupBox_Tasten->Caption"_s, u"Form_Main->Frame_Bearbeiten->GroupBox_Horizontal->Caption"_s, u"Form_Main->Frame_Bearbeiten->SpeedButton_AusrichtenLinks->Caption"_s, u"Form_Main->Frame_Bearbeiten->SpeedButton_AusrichtenMitteH->Caption"_s, u"Form_Main->Frame_Bearbeiten->SpeedButton_AusrichtenRechts->Caption"_s, u"Form_Main->Frame_Bearbeiten->GroupBox_Vertikal->Caption"_s, u"Form_Main->Frame_Bearbeiten->SpeedButton_AusrichtenOben->Caption"_s, u"Form_Main->Frame_Bearbeiten->SpeedButton_AusrichtenMitteV->Caption"_s, u"Form_Main->Frame_Bearbeiten->SpeedButton_AusrichtenUnten->Caption"_s},
          {u"Modus"_s, u"Maus"_s, u"Ausrichten"_s, u"Tasten"_s, u"Horizontal"_s, u"Links"_s, u"Zentriert"_s, u"Rechts"_s, u"Vertikal"_s, u"Oben"_s, u"Zentriert"_s, u"Unten"_s});
    // The group key contains a blank; key lines are compared whole, so "[Service PC]" has to keep
    // it. Eleven members, eleven texts.
    group(u"Service PC"_s, {u"Form_Main->Frame_Service->GroupBox_VersionTamrix->Caption"_s, u"Form_Main->Frame_Service->Label_VersionTamrix->Caption"_s, u"Form_Main->Frame_Service->Label_Sprache->Caption"_s, u"Form_Main->Frame_Service->SpeedButton_Sprache->Hint"_s, u"Form_Main->Frame_Service->GroupBox_Kommunikation->Caption"_s, u"Form_Main->Frame_Service->Label_Kommunikation->Caption"_s, u"Form_Main->Frame_Service->SpeedButton_Kommunikation->Hint"_s, u"Form_Main->Frame_Service->GroupBox_Verwalten->Caption"_s, u"Form_Main->Frame_Service->Output_VerwaltenGruppen"_s, u"Form_Main->Frame_Service->Output_VerwaltenGrafiken"_s, u"Form_Main->Frame_Service->BitBtn_Rapport->Caption"_s},
          {u"Version"_s, u"Tamrix:"_s, u"Sprache:"_s, u"Sprache einstellen"_s, u"Kommunikation"_s, u"Schnittstelle:"_s, u"Kommunikation einstellen"_s, u"Verwalten"_s, u"Gruppen"_s, u"Grafiken"_s, u"Rapport"_s});
    // Four members, four texts.
    group(u"Service Fenster Kommunikation"_s, {u"FormServiceKommunikation->Caption"_s, u"FormServiceKommunikation->CheckBox_RS232USB->Caption"_s, u"FormServiceKommunikation->CheckBox_Bluetooth->Caption"_s, u"FormServiceKommunikation->CheckBox_LANWAN->Caption"_s},
          {u"Kommunikation einstellen"_s, u"RS232 + USB"_s, u"Bluetooth"_s, u"LAN + WAN"_s});
    // Twenty-eight members paired by position with twenty-eight texts; inserting a member without
    // its text shifts every later pairing, and a member past the end of the texts is defined
    // empty, since value(i) gives an empty string there.
    group(u"Form_FileDialog"_s, {u"Form_FileDialog->Button_Oeffnen->Caption"_s, u"Form_FileDialog->Button_Speichern->Caption"_s, u"Form_FileDialog->Button_Abbrechen->Caption"_s, u"Form_FileDialog->Label_Dateiname->Caption"_s, u"Form_FileDialog->Label_Dateityp->Caption"_s, u"Form_FileDialog->Label_SuchenIn->Caption"_s, u"Form_FileDialog->Label_SpeichernIn->Caption"_s, u"Form_FileDialog->Output_Ordner"_s, u"Form_FileDialog->Output_SpalteName"_s, u"Form_FileDialog->Output_SpalteGroesse"_s, u"Form_FileDialog->Output_SpalteTyp"_s, u"Form_FileDialog->Output_SpalteGeaendert"_s, u"Form_FileDialog->MenuItem_NeuerOrdner->Caption"_s, u"Form_FileDialog->MenuItem_Umbenennen->Caption"_s, u"Form_FileDialog->MenuItem_Loeschen->Caption"_s, u"Form_FileDialog->MenuItem_Kopieren->Caption"_s, u"Form_FileDialog->MenuItem_Ausschneiden->Caption"_s, u"Form_FileDialog->MenuItem_Einfuegen->Caption"_s, u"Form_FileDialog->MenuItem_Aktualisieren->Caption"_s, u"Form_FileDialog->SpeedButton_Zurueck->Hint"_s, u"Form_FileDialog->SpeedButton_Hoch->Hint"_s, u"Form_FileDialog->SpeedButton_Ansicht->Hint"_s, u"Form_FileDialog->MenuItem_Liste->Caption"_s, u"Form_FileDialog->MenuItem_Details->Caption"_s, u"Form_FileDialog->Label_Vorschau->Caption"_s, u"Form_FileDialog->Output_DateiErsetzen"_s, u"Form_FileDialog->Output_DateiNichtGefunden"_s, u"Form_FileDialog->Output_AlleDateien"_s},
          {u"Öffnen"_s, u"Speichern"_s, u"Abbrechen"_s, u"Dateiname:"_s, u"Dateityp:"_s, u"Suchen in:"_s, u"Speichern in:"_s, u"Ordner"_s, u"Name"_s, u"Größe"_s, u"Typ"_s, u"Geändert am"_s, u"Neuer Ordner"_s, u"Umbenennen"_s, u"Löschen"_s, u"Kopieren"_s, u"Ausschneiden"_s, u"Einfügen"_s, u"Aktualisieren"_s, u"Zurück"_s, u"Übergeordneter Ordner"_s, u"Ansicht"_s, u"Liste"_s, u"Details"_s, u"Vorschau"_s, u"Datei existiert bereits. Ersetzen?"_s, u"Datei nicht gefunden."_s, u"Alle Dateien"_s});
    // Twenty-seven members paired with twenty-seven texts.
    group(u"Paint"_s, {u"Form_Paint->SpeedButton_Zeichnen->Hint"_s, u"Form_Paint->SpeedButton_Pinsel->Hint"_s, u"Form_Paint->SpeedButton_Linie->Hint"_s, u"Form_Paint->SpeedButton_Rechteck->Hint"_s, u"Form_Paint->SpeedButton_RechteckGefuellt->Hint"_s, u"Form_Paint->SpeedButton_Kreis->Hint"_s, u"Form_Paint->SpeedButton_KreisGefuellt->Hint"_s, u"Form_Paint->SpeedButton_Fuellen->Hint"_s, u"Form_Paint->SpeedButton_Kopieren->Hint"_s, u"Form_Paint->SpeedButton_Ausschneiden->Hint"_s, u"Form_Paint->SpeedButton_Einfuegen->Hint"_s, u"Form_Paint->SpeedButton_SW->Hint"_s, u"Form_Paint->SpeedButton_WS->Hint"_s, u"Form_Paint->CheckBox_Transparent->Caption"_s, u"Form_Paint->Label_Zoom->Caption"_s, u"Form_Paint->CheckBox_Raster->Caption"_s, u"Form_Paint->Label_Dicke->Caption"_s, u"Form_Paint->SpeedButton_Invertieren->Hint"_s, u"Form_Paint->SpeedButton_RasternH->Hint"_s, u"Form_Paint->SpeedButton_RasternV->Hint"_s, u"Form_Paint->SpeedButton_Rastern->Hint"_s, u"Form_Paint->SpeedButton_SpiegelnH->Hint"_s, u"Form_Paint->SpeedButton_SpiegelnV->Hint"_s, u"Form_Paint->SpeedButton_UndoBwd->Hint"_s, u"Form_Paint->SpeedButton_UndoFwd->Hint"_s, u"Form_Paint->BitBtn_OK->Caption"_s, u"Form_Paint->BitBtn_Cancel->Caption"_s},
          {u"Zeichnen"_s, u"Pinsel"_s, u"Linie"_s, u"Rechteck"_s, u"Rechteck gefüllt"_s, u"Kreis"_s, u"Kreis gefüllt"_s, u"Füllen"_s, u"Kopieren"_s, u"Ausschneiden"_s, u"Einfügen"_s, u"Schwarz Weiss"_s, u"Weiss Schwarz"_s, u"Transparent"_s, u"Zoom"_s, u"Raster"_s, u"Strichdicke"_s, u"Invertieren"_s, u"Rastern Horizontal"_s, u"Rastern Vertikal"_s, u"Rastern"_s, u"Spiegeln Horizontal"_s, u"Spiegeln Vertikal"_s, u"Rückgängig"_s, u"Wiederherstellen"_s, u"OK"_s, u"Abbrechen"_s});
    // Two members, two texts.
    group(u"Update"_s, {u"FormUpdate->Output_Bereit"_s, u"FormUpdate->Output_Frage"_s},
          {u"Eine neue Version ist auf dem PC bereit."_s, u"Möchten Sie die Express-Installation jetzt starten?"_s});
    group(u"Browser"_s, {u"FormBrowser->Output_KeineVerbindung"_s, u"FormBrowser->Output_KeineDaten"_s, u"FormBrowser->Output_DatenLaden"_s},
          {u"Keine Verbindung zum Internet..."_s, u"Keine Daten verfügbar..."_s, u"Daten werden geladen..."_s});
    // A group may have a single member.
    group(u"Einkaufen"_s, {u"Form_Main->SpeedButton_Kaufen->Caption"_s},
          {u"Shop"_s});
    // Nine members and nine texts; Output_Seite holds the markers %1 and %2, stored as written,
    // nothing here fills them. Caption and PrintRapport share one German text yet stay two
    // members.
    group(u"Rapport"_s, {u"FormRapport->Caption"_s, u"FormRapport->CheckBox_Drucktext->Caption"_s, u"FormRapport->CheckBox_Parameter->Caption"_s, u"FormRapport->CheckBox_Datum->Caption"_s, u"FormRapport->CheckBox_Info->Caption"_s, u"FormRapport->Output_Seite"_s, u"FormRapport->BitBtn_OK->Caption"_s, u"FormRapport->BitBtn_Cancel->Caption"_s, u"Form_Main->PrintRapport->Caption"_s},
          {u"Rapport drucken"_s, u"Drucktext"_s, u"Parameter"_s, u"Datum Objekt"_s, u"Info"_s, u"Seite %1 von %2"_s, u"OK"_s, u"Abbrechen"_s, u"Rapport drucken"_s});
    // Keys after the 283 of the older files: the check of a download (the
    // setting on the service frame's PC page and its messages), then the
    // texts of this program's windows that the older files leave German
    // (messages, file dialog places, the preview's hints, report errors).
    // A file without them keeps the German texts.
    add(ValueForm::Single, u"Form_Main->Frame_Service->CheckBox_Pruefen->Caption"_s, {u"Nach dem Download prüfen"_s});
    // These keys follow the groups, so a generated file opens another "Form_Main" section before
    // them and the Frame_Drucker keys stay in it.
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadErfolgreichGeprueft_Text"_s, {u"Download erfolgreich beendet und geprüft."_s});
    // Two markers, %1 and %2, kept as written in the German value.
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadPruefungAbweichung_Text"_s, {u"Drucktext %1 auf dem Drucker stimmt nicht mit dem gesendeten überein (%2)."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadPruefungNichtGelesen_Text"_s, {u"Drucktext %1 konnte zur Prüfung nicht gelesen werden."_s});
    // The Verwalten texts exist both here and as members of the "Service PC" group, under
    // different keys.
    add(ValueForm::Single, u"Form_Main->AnsiString_FileDialog_VerwaltenGruppen"_s, {u"Verwalten Gruppen"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_FileDialog_VerwaltenGrafiken"_s, {u"Verwalten Grafiken"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_FileDialog_OrtEigeneDateien"_s, {u"Eigene Dateien"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_FileDialog_OrtDesktop"_s, {u"Desktop"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_FileDialog_OrtArbeitsplatz"_s, {u"Arbeitsplatz"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_FileDialog_OrtNetzwerkumgebung"_s, {u"Netzwerkumgebung"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_Benutzerhandbuch_Text"_s, {u"Benutzerhandbuch konnte nicht geöffnet werden."_s});
    // Two value lines in a file, one text with an empty line between in the registry.
    add(ValueForm::TwoParagraphs, u"Form_Main->AnsiString_MessageBox_Update_Text"_s, {u"Eine neue Version von 'Tamrix' ist verfügbar."_s, u"Bitte führen Sie ein Update durch."_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_ExpressNichtGestartet_Text"_s, {u"Die Express-Installation wurde nicht gestartet."_s});
    // The four Express keys each hold the marker %1 in a single line.
    add(ValueForm::Single, u"Form_Main->AnsiString_ExpressGrundFehlt"_s, {u"Die neue Version liegt nicht mehr im Update-Ordner %1."_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_ExpressGrundVeraendert"_s, {u"Die neue Version im Update-Ordner %1 wurde verändert oder ist beschädigt: ihre Signatur oder Prüfsumme stimmt nicht."_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_ExpressGrundNichtNeuer"_s, {u"Die Version im Update-Ordner %1 ist nicht neuer als diese."_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_ExpressGrundStart"_s, {u"Das Installationsprogramm %1 konnte nicht gestartet werden."_s});
    // The marker %1 sits in the first paragraph; the second is plain text.
    add(ValueForm::TwoParagraphs, u"Form_Main->AnsiString_MessageBox_SpeichernFehler_Text"_s, {u"Die Datei '%1' konnte nicht gespeichert werden."_s, u"Die Gruppe wurde nicht gespeichert."_s});
    // Both markers are in the first paragraph, which valueLinesOf keeps apart from the second at
    // the first blank line.
    add(ValueForm::TwoParagraphs, u"Form_Main->AnsiString_MessageBox_LadenFehler_Text"_s, {u"Der Drucktext %1 ('%2') konnte nicht gelesen werden."_s, u"Die Gruppe wurde nur bis dahin geöffnet und wird beim Speichern nicht über die alten Dateien geschrieben."_s});
    add(ValueForm::TwoParagraphs, u"Form_Main->AnsiString_MessageBox_GruppeErsetzen_Text"_s, {u"Die Gruppe '%1' ist bereits vorhanden."_s, u"Soll sie ersetzt werden?"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_GruppeNameTmg_Text"_s, {u"Der Name einer Gruppe muss auf '.tmg' enden."_s});
    // Here the marker is in the second paragraph.
    add(ValueForm::TwoParagraphs, u"Form_Main->AnsiString_MessageBox_GruppeUmbenennenFehler_Text"_s, {u"Die Gruppe konnte nicht umbenannt werden."_s, u"Die Datei '%1' ist bereits vorhanden oder kann nicht umbenannt werden."_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_GruppeLoeschen_Text"_s, {u"Soll die Gruppe '%1' mit ihren Drucktexten gelöscht werden?"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_DateiLoeschen_Text"_s, {u"Soll '%1' gelöscht werden?"_s});
    add(ValueForm::Single, u"Form_Main->AnsiString_MessageBox_LoeschenFehler_Text"_s, {u"'%1' konnte nicht gelöscht werden."_s});
    add(ValueForm::Single, u"Form_Main->SavePictureDialog->Title"_s, {u"Exportieren Objekt als Grafik"_s});
    add(ValueForm::Single, u"Form_Main->SpeedButton_DrucktextgruppeSpeichern->Hint"_s, {u"Speichern Gruppe"_s});
    // The same four place texts as the Form_Main keys above, under the picture frame's path, so
    // each set is translated separately.
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->AnsiString_FileDialog_OrtEigeneDateien"_s, {u"Eigene Dateien"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->AnsiString_FileDialog_OrtDesktop"_s, {u"Desktop"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->AnsiString_FileDialog_OrtArbeitsplatz"_s, {u"Arbeitsplatz"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->AnsiString_FileDialog_OrtNetzwerkumgebung"_s, {u"Netzwerkumgebung"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->Label_SpracheCRC->Caption"_s, {u"Prüfwert:"_s});
    // Three markers, %1, %2 and %3, in one Single line.
    add(ValueForm::Single, u"Form_Main->Frame_Service->AnsiString_MessageBox_GeladenAnzahl_Text"_s, {u"%1 Texte geladen, %2 fehlen (sie bleiben, wie sie waren), %3 Schlüssel unbekannt."_s});
    // The markers %1 and %2 sit in the second paragraph.
    add(ValueForm::TwoParagraphs, u"Form_Main->Frame_Service->AnsiString_MessageBox_FileZuGross_Text"_s, {u"Sprache wurde nicht geladen."_s, u"Das File ist zu gross: %1 Bytes, erlaubt sind höchstens %2 Bytes."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Service->AnsiString_EinstellungUebertragen"_s, {u"Neue Einstellung wird auf den Drucker übertragen..."_s});
    // Form_Vorschau again: a generated file opens a further "Form_Vorschau" heading here.
    add(ValueForm::Single, u"Form_Vorschau->ComboBox_DPI->Hint"_s, {u"Druckauflösung"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedButton_Koordinaten->Hint"_s, {u"Koordinaten"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedButton_PrintPlay->Hint"_s, {u"Drucksimulation starten"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedButton_PrintPause->Hint"_s, {u"Drucksimulation anhalten"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedButton_PrintStop->Hint"_s, {u"Drucksimulation beenden"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedButton_PrintScreen->Hint"_s, {u"Bildschirm drucken"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedButton_RasterGitter->Hint"_s, {u"Raster Gitter"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedButton_RasterPunkte->Hint"_s, {u"Raster Punkte"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedButton_ShowDatum->Hint"_s, {u"Datum anzeigen"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedButton_ShowParameter->Hint"_s, {u"Parameter anzeigen"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedButton_Size11->Hint"_s, {u"1:1 (ein Punkt je Bildpunkt)"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedButton_SizeHorizontalFit->Hint"_s, {u"Auf Fensterbreite"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedButton_SizeVertikalFit->Hint"_s, {u"Auf Fensterhöhe"_s});
    // The speed texts are Single keys; their German values are the same words as the key names'
    // last part.
    add(ValueForm::Single, u"Form_Vorschau->SpeedHigh->Caption"_s, {u"High"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedMedium->Caption"_s, {u"Medium"_s});
    add(ValueForm::Single, u"Form_Vorschau->SpeedLow->Caption"_s, {u"Low"_s});
    // FormRapport keys after the group "Rapport": they get their own section heading, since groups
    // head "Gruppen".
    add(ValueForm::Single, u"FormRapport->AnsiString_FehlerStart"_s, {u"Der Ausdruck konnte nicht begonnen werden."_s});
    add(ValueForm::Single, u"FormRapport->AnsiString_Fehler"_s, {u"Der Ausdruck ist fehlgeschlagen: Seite %1 konnte nicht gedruckt werden."_s});
    add(ValueForm::Single, u"FormRapport->AnsiString_ErrorSize"_s, {u"Error size."_s});
    add(ValueForm::Single, u"FormRapport->GroupBox_Inhalt->Caption"_s, {u"Inhalt"_s});
    // A one-key Form_Paint section; the Paint group covers the rest of that window's texts.
    add(ValueForm::Single, u"Form_Paint->AnsiString_NoImage"_s, {u"No Image..."_s});
    // FormServiceKommunikation opens a section of its own; the group "Service Fenster
    // Kommunikation" holds the window's other texts.
    add(ValueForm::Single, u"FormServiceKommunikation->GroupBox_Netzwerkdrucker->Caption"_s, {u"Netzwerkdrucker (LAN + WAN)"_s});
    add(ValueForm::Single, u"FormServiceKommunikation->Output_SpalteAdresse"_s, {u"Adresse"_s});
    add(ValueForm::Single, u"FormServiceKommunikation->Output_SpalteName"_s, {u"Name"_s});
    add(ValueForm::Single, u"FormServiceKommunikation->SpeedButton_NetzwerkdruckerNeu->Caption"_s, {u"Hinzufügen"_s});
    add(ValueForm::Single, u"FormServiceKommunikation->SpeedButton_NetzwerkdruckerEntfernen->Caption"_s, {u"Entfernen"_s});
    // Two literals joined into one value line, with %1 as the only marker; the colons and slashes
    // are ordinary text, since only a whole line in square brackets is a key line.
    add(ValueForm::Single, u"FormServiceKommunikation->AnsiString_AdresseUngueltig"_s,
        {u"'%1' ist keine Netzwerkadresse. Möglich sind tcp://HOST:PORT (Bytes unverändert) und "
         u"rfc2217://HOST:PORT (RFC 2217)."_s});
    // The last section returns to Form_Main; the four slot words after this key are separate
    // Single keys.
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_Speicherplaetze_Text"_s, {u"Speicherplätze danach: %1."_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_SpeicherplatzNeu_Text"_s, {u"neu"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_SpeicherplatzAlt_Text"_s, {u"alt"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_SpeicherplatzLeer_Text"_s, {u"leer"_s});
    add(ValueForm::Single, u"Form_Main->Frame_Drucker->AnsiString_MessageBox_SpeicherplatzUnbekannt_Text"_s, {u"unbekannt"_s});
    // Built once through languageKeys(), which keeps it in a static, so pointers into it stay
    // valid.
    return table;
}

} // namespace

// Initialised on the first call, once even with concurrent first calls, and never changed after,
// so references and pointers into it stay valid for the rest of the program.
const QList<LanguageKey> &languageKeys()
{
    static const QList<LanguageKey> table = buildTable();
    return table;
}

const LanguageKey *findLanguageKey(const QString &line)
{
    // Maps each key string to its entry in languageKeys(); if two entries shared a key, insert
    // would keep the later one.
    static const QHash<QString, const LanguageKey *> index = [] {
        QHash<QString, const LanguageKey *> h;
        for (const LanguageKey &k : languageKeys())
            h.insert(k.key, &k);
        return h;
    }();
    // A key line is the key in square brackets, nothing before or after.
    if (line.size() < 3 || !line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')))
        return nullptr;
    // Exact, case-sensitive lookup of the text between the brackets: "[Paint]" finds the group,
    // "[]" and " [Paint]" give null, and "[paint]" gives null.
    return index.value(line.mid(1, line.size() - 2), nullptr);
}

QString registryText(const LanguageKey &key, const QStringList &values)
{
    switch (key.form) {
    // Values "A" and "B" give "A\n\nB"; more than two values are all joined with blank lines.
    case ValueForm::TwoParagraphs: return values.join(QStringLiteral("\n\n"));
    // Values "A" and "B" give "A\nB".
    case ValueForm::Lines: return values.join(QLatin1Char('\n'));
    // Only the first value counts; an empty list gives an empty text.
    case ValueForm::Single: return values.value(0);
    case ValueForm::Ignored:
    // Ignored and Group keys have no single registry text and fall through to the empty string
    // below.
    case ValueForm::Group: break;
    }
    return QString();
}

QStringList valueLinesOf(const LanguageKey &key, const QString &text)
{
    switch (key.form) {
    case ValueForm::TwoParagraphs: {
        // Split at the first blank line only: "A\n\nB\n\nC" gives "A" and "B\n\nC"; a text without
        // one gives the whole text and an empty second line.
        const qsizetype split = text.indexOf(QStringLiteral("\n\n"));
        if (split < 0)
            return {text, QString()};
        return {text.left(split), text.mid(split + 2)};
    }
    // Each '\n' starts a new line; an empty text gives one empty line, and a trailing '\n' an
    // empty last line.
    case ValueForm::Lines: return text.split(QLatin1Char('\n'));
    // Line breaks inside a Single text stay within the one line.
    case ValueForm::Single: return {text};
    case ValueForm::Ignored:
    case ValueForm::Group: break;
    }
    // An empty list for Ignored and Group keys.
    return {};
}

QString applicationTitleKey()
{
    // Not in the table, so findLanguageKey never returns it and no language file can set it.
    return QStringLiteral("Application->Title");
}

QString languageNameKey()
{
    // The same key as the table's Ignored entry; applyLanguage writes the file's language name
    // here after its assignments.
    return QStringLiteral("Form_Main->Frame_Service->Edit_Sprache->Text");
}

void defineBuiltInTexts(TextRegistry &registry)
{
    // Defines every table key in table order.
    for (const LanguageKey &k : languageKeys()) {
        switch (k.form) {
        case ValueForm::Group:
            // Members are paired with German texts by index; value(i) gives an empty text for a
            // member past the end of german.
            for (qsizetype i = 0; i < k.members.size(); ++i)
                registry.define(k.members[i], k.german.value(i));
            // Defined after its members.
            registry.defineGroup(k.key, k.members);
            break;
        case ValueForm::Ignored:
            // The language field shows the name of the loaded file.
            registry.define(k.key, QString());
            break;
        default:
            // Single, TwoParagraphs and Lines keys get their German lines joined the way
            // registryText joins a file's values, so built-in and loaded texts have the same
            // shape.
            registry.define(k.key, registryText(k, k.german));
            break;
        }
    }
    // Defined here only, outside the table, so generated files leave it out.
    registry.define(applicationTitleKey(), QStringLiteral("Tamrix - Verlano AG"));
}

} // namespace tamrix::lang
