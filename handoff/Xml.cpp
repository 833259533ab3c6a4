/*
 * Copies text byte by byte, replacing what XML markup would trip over.
 */
#include "handoff/Xml.h"

namespace handoff {

std::string XmlEscaped(const std::string &text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                // Where char is signed, the bytes of UTF-8 letters are negative; without the cast
                // they would pass the test and become spaces. Tabs and newlines do become spaces.
                escaped += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return escaped;
}

}  // namespace handoff
