// Command-line texts typed into the CAD command line, built so that a name taken from the
// drawing cannot end the command early or start another one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cad {

// Escape, "_CLAYER ", the layer name and a carriage return: sets the current layer back. A blank
// ends a word on the command line and a leading apostrophe starts a transparent command, so a
// name holding a blank or beginning with an apostrophe is typed in double quotes, as the command
// line takes names with blanks. None for a name that cannot be typed safely: empty, malformed
// UTF-8, holding a control character or a double quote (which no quoting can carry).
std::optional<std::string> LayerRestoreText(std::string_view layerName);

// A coordinate with a fixed number of decimals and a full stop whatever the locale: a decimal
// comma would split the coordinate on the command line. Throws for a value that cannot be
// written (not finite).
std::string CommandLineNumber(double value, int decimals);

}  // namespace cad
