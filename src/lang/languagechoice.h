#pragma once
// Which language the texts built into the program in several languages use
// (help pages, info window, installer messages): the one of the language
// file in force (base/uilanguage.h holds the rule and the text choice).
#include "base/uilanguage.h"

namespace tamrix {

// The language of the loaded language file (German for the built-in texts).
UiLanguage currentUiLanguage();

} // namespace tamrix
