/*
 * Stands in for the main window by keeping each control's text in one map and each list's chosen
 * index in another. SetItemIndex writes both, so a list's text follows its index, while SetText
 * leaves the index alone. The two error calls build up reports in pairs, message first and
 * sentence second.
 */
#include "calc/TextControls.h"

#include "calc/Conversions.h"
#include "calc/Media.h"

#include <utility>

namespace calc {

namespace {

// All three lookups run for any list, which is harmless because RowAt gives null outside a table:
// index 3 is "Bytes" for SizeBox but "" for BitsPerKiloBox.
const char *ItemText(Control list, int index) {
    const char *const *kilobit = RowAt(kBitsPerKilobit, index);
    const MediaType *media = MediaTypeAt(index);
    const SizeUnit *unit = SizeUnitAt(index);
    switch (list) {
        case Control::TypeBox:
            return media != nullptr ? media->name : "";
        case Control::SizeBox:
            return unit != nullptr ? unit->name : "";
        case Control::BitsPerKiloBox:
            return kilobit != nullptr ? *kilobit : "";
        default:
            return "";
    }
}

}  // namespace

// m_separator is declared before m_texts and so is ready when the SizeEdit text needs it; the
// parameter has been moved from by then.
TextControls::TextControls(std::string decimalSeparator)
    : m_separator(std::move(decimalSeparator)),
      m_texts{
          {Control::DurationEdit, "90"},
          {Control::AudioBox, "224"},
          {Control::NumTracksEdit, "1"},
          {Control::SizeEdit, WithDecimalSeparator("4.375", m_separator)},
          {Control::NumDisksEdit, "1"},
          {Control::FreeSpaceEdit, "25"},
          {Control::DVDMaxLbl, "9570"},
          {Control::cDVDMaxLbl, "9570"},
          {Control::SVCDMaxLbl, "2556"},
          {Control::OverheadEdit, "92"},
          {Control::BitrateEdit, "5000"},
          {Control::BitrateBitsEdit, "5000000"},
          {Control::AudioFileSizeLbl, "Audio size = 150 MB"},
          {Control::DiskSpaceLbl, "Video size = 150 MB"},
          {Control::TotalISOSizeLbl, "Total ISO size = 25 MB"},
      } {
    SetItemIndex(Control::TypeBox, 0);
    SetItemIndex(Control::SizeBox, 0);
    SetItemIndex(Control::BitsPerKiloBox, 0);
}

std::string TextControls::Text(Control control) const {
    const auto it = m_texts.find(control);
    return it == m_texts.end() ? std::string() : it->second;
}

// A list never set answers -1, which the table lookups treat as no choice.
int TextControls::ItemIndex(Control control) const {
    const auto it = m_indices.find(control);
    return it == m_indices.end() ? -1 : it->second;
}

void TextControls::SetText(Control control, const std::string &text) {
    m_texts[control] = text;
}

void TextControls::ShowErrorMessageBox(const std::string &message) {
    reports.push_back({message, ""});
}

void TextControls::ShowErrorDialog(const std::string &sentence) {
    // A sentence completes the last report only while that one has none; otherwise it starts a
    // report with an empty message.
    if (reports.empty() || !reports.back().sentence.empty()) {
        reports.push_back({"", sentence});
    } else {
        reports.back().sentence = sentence;
    }
}

void TextControls::SetItemIndex(Control control, int index) {
    m_indices[control] = index;
    m_texts[control] = ItemText(control, index);
}

// An index outside the media table is still stored, with an empty text, and the other inputs keep
// their values.
void TextControls::LoadPreset(int mediaType) {
    SetItemIndex(Control::TypeBox, mediaType);
    if (const MediaType *media = MediaTypeAt(mediaType)) {
        // The qualification is needed because the member of the same name hides the free function.
        calc::LoadPreset(*this, *media, m_separator);
    }
}

}  // namespace calc
