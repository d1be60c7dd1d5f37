#pragma once

#include <QString>

// The fonts the program names (宋体, 楷体_GB2312, Arial) are mapped once at start onto
// installed faces with Chinese glyphs, so every text renders with real characters.
namespace Fonts {

// Installs the substitutions. Call once after the application object exists.
void install();

// The face the printed page uses for text items.
QString printFace();

} // namespace Fonts
