#include "edit/parameterlogic.h"

#include <algorithm>

namespace tamrix::edit {

const ParamFieldInfo &paramFieldInfo(ParamField field)
{
    for (const ParamFieldInfo &info : kParamFields)
        if (info.field == field)
            return info;
    return kParamFields.front();
}

int paramValue(const PrintParameters &p, ParamField field)
{
    switch (field) {
    case ParamField::Vorlauf: return p.Vorlauf;
    case ParamField::DrucktextLaenge: return p.DrucktextLaenge;
    case ParamField::Abstand: return p.Abstand;
    case ParamField::Anzahl: return p.Anzahl;
    case ParamField::Nachlauf: return p.Nachlauf;
    }
    return 0;
}

void setParamValue(PrintParameters &p, ParamField field, int value)
{
    const ParamFieldInfo &info = paramFieldInfo(field);
    const int v = std::clamp(value, info.minimum, info.maximum);
    switch (field) {
    case ParamField::Vorlauf: p.Vorlauf = static_cast<std::int16_t>(v); break;
    case ParamField::DrucktextLaenge: p.DrucktextLaenge = static_cast<std::uint16_t>(v); break;
    case ParamField::Abstand: p.Abstand = static_cast<std::int16_t>(v); break;
    case ParamField::Anzahl: p.Anzahl = static_cast<std::uint8_t>(v); break;
    case ParamField::Nachlauf: p.Nachlauf = static_cast<std::int16_t>(v); break;
    }
}

QString parameterGroupCaption(const PrintParameters &p, const QString &totalWord)
{
    return QStringLiteral("X (%1 %2 mm)").arg(totalWord).arg(p.total());
}

QString initialParameterGroupCaption(const QString &totalWord)
{
    return QStringLiteral("X (%1 ? mm)").arg(totalWord);
}

} // namespace tamrix::edit
