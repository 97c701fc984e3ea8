#pragma once
// The print parameter editor without its window: the five numeric fields
// with their ranges, and the caption that shows the total length.
#include "model/printtext.h"

#include <QString>

#include <array>

namespace tamrix::edit {

// The numeric fields in the order the editor loads them.
enum class ParamField {
    Lead,
    PrintLength,
    Gap,
    Copies,
    Trail
};

struct ParamFieldInfo {
    ParamField field;
    const char *name; // "Vorlauf" ... (control names Edit_<name>, Label_<name>)
    int minimum;
    int maximum;
};

inline constexpr std::array<ParamFieldInfo, 5> kParamFields = {{
    {ParamField::Lead, "Vorlauf", 0, 500},
    {ParamField::PrintLength, "DrucktextLaenge", 1, 42},
    {ParamField::Gap, "Abstand", 0, 500},
    {ParamField::Copies, "Anzahl", 1, 50},
    {ParamField::Trail, "Nachlauf", 0, 500},
}};

const ParamFieldInfo &paramFieldInfo(ParamField field);

// The field's value in a parameter block, and a block with the field set
// (the value clamped to the field's range).
int paramValue(const PrintParameters &p, ParamField field);
void setParamValue(PrintParameters &p, ParamField field, int value);

// "X (<word> <total> mm)"; the total as PrintParameters::total().
QString parameterGroupCaption(const PrintParameters &p, const QString &totalWord);
// The caption before the editor was first loaded.
QString initialParameterGroupCaption(const QString &totalWord);

} // namespace tamrix::edit
