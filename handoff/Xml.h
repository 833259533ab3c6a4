#pragma once

// Text inside the XML descriptions the authoring tools read (dvdauthor, spumux, vcdxbuild).

#include <string>

namespace handoff {

// Text as XML character data or an attribute value: the five markup characters as entities,
// and the control characters XML 1.0 has no place for as spaces.
std::string XmlEscaped(const std::string &text);

}  // namespace handoff
