#pragma once
// The texts tamrixctl prints about the printer and its transfers, keyed on
// the result codes and states of the link. tamrixctl speaks English; the
// application's texts (German unless a language file says otherwise) stay
// the application's.
#include "link/slotverifier.h"
#include "link/transfercheck.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tamrixctl {

// The result of a send (kDownload...) or a fetch (kUpload...).
QString downloadResultText(int result);
QString uploadResultText(int result);
// The printer's state (1 ... 12) as a word for JSON ("stop", "error") and
// as a phrase for people ("stopped", "showing error E21").
QString stateName(int state);
QString stateText(int state);
// What a slot read back differs in ("raster, parameters").
QString slotPartsText(const std::vector<tamrix::SlotPart> &parts);
QString slotPartName(tamrix::SlotPart part);
// Why a print text cannot be sent.
QString refusalText(const tamrix::TransferRefusal &refusal);

// The set-up paragraph on serial ports and the group dialout.
QString dialoutHint();
// The reason a port cannot be opened, as the system gave it, with the way
// out where the user lacks the permission.
QString openFailureText(const QString &device, int errorNumber, const QString &systemText);
// The ports the user may not open, with the way out.
QString permissionDeniedText(const QStringList &devices);

} // namespace tamrixctl
