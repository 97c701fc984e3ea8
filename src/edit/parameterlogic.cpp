/*
 * Reads and writes the five print parameter fields and builds the caption for their group box.
 * Every write looks up the field's range in kParamFields, clamps the value to it and only then
 * narrows it to the field's own storage type.
 */
#include "edit/parameterlogic.h"

#include <algorithm>

namespace tamrix::edit {

const ParamFieldInfo &paramFieldInfo(ParamField field)
{
    // Linear search of the five-entry table; a field missing from it falls back to the first
    // entry, Lead with its range 0 ... 500.
    for (const ParamFieldInfo &info : kParamFields)
        if (info.field == field)
            return info;
    return kParamFields.front();
}

int paramValue(const PrintParameters &p, ParamField field)
{
    switch (field) {
    case ParamField::Lead: return p.lead;
    case ParamField::PrintLength: return p.printLength;
    case ParamField::Gap: return p.gap;
    case ParamField::Copies: return p.copies;
    case ParamField::Trail: return p.trail;
    }
    // Reached only for a value outside the enum's five names.
    return 0;
}

void setParamValue(PrintParameters &p, ParamField field, int value)
{
    const ParamFieldInfo &info = paramFieldInfo(field);
    // Clamping first keeps the narrowing casts below in range: 600 for Gap becomes 500, and 0 for
    // Copies becomes 1, so the uint8_t never wraps.
    const int v = std::clamp(value, info.minimum, info.maximum);
    switch (field) {
    case ParamField::Lead: p.lead = static_cast<std::int16_t>(v); break;
    case ParamField::PrintLength: p.printLength = static_cast<std::uint16_t>(v); break;
    case ParamField::Gap: p.gap = static_cast<std::int16_t>(v); break;
    case ParamField::Copies: p.copies = static_cast<std::uint8_t>(v); break;
    case ParamField::Trail: p.trail = static_cast<std::int16_t>(v); break;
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
