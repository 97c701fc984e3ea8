#pragma once
// The JSON description of a print text, as tamrixctl compose reads it:
//
//   {"parameters": {"copies": 2, "lead": 5, "trail": 10, "orientation": 0,
//                   "printLength": 42, "gap": 3},
//    "objects": [{"kind": 1000, "left": 0, "top": 10, "text": "A",
//                 "font": {"face": "Arial", "size": 20, "style": 0, "charset": 1}},
//                {"kind": 3000, "left": 200, "top": 0, "format": 1, "offset": 28},
//                {"kind": 2000, "left": 100, "picture": ["#..#", ".##."]}]}
//
// Every number is checked against the range its field holds; a graphic's
// picture is rows of '#' and '.' or the path of a picture file (relative to
// `base`).
#include "model/printtext.h"

#include <QByteArray>
#include <QDir>
#include <QJsonObject>
#include <QString>

namespace tamrix {

// A description that cannot become a print text.
struct DescriptionError {
    enum class Kind {
        CannotRead,
        Invalid
    };
    Kind kind;
    QString message;
};

// The print text a description object describes, drawn as after loading a
// file. Throws DescriptionError (and PrintTextError for a print text the
// model refuses).
PrintText printTextFromDescription(const QJsonObject &json, const QDir &base);

// The same from the bytes of a description file named `name`.
PrintText readPrintTextDescription(const QByteArray &bytes, const QString &name, const QDir &base);

} // namespace tamrix
