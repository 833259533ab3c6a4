#include "calc/TextControls.h"

#include "calc/Presets.h"

namespace calc {

namespace {

const char *ItemText(Control list, int index) {
    switch (list) {
        case Control::TypeBox:
            return index >= 0 && index < 4 ? kMediaPresets[index].name : "";
        case Control::SizeBox:
            return index >= 0 && index < 4 ? kSizeUnits[index] : "";
        case Control::BitsPerKiloBox:
            return index >= 0 && index < 2 ? kBitsPerKilobit[index] : "";
        default:
            return "";
    }
}

}  // namespace

TextControls::TextControls()
    : texts_{
          {Control::DurationEdit, "90"},
          {Control::AudioBox, "224"},
          {Control::NumTracksEdit, "1"},
          {Control::SizeEdit, "4.375"},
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
    const auto it = texts_.find(control);
    return it == texts_.end() ? std::string() : it->second;
}

int TextControls::ItemIndex(Control control) const {
    const auto it = indices_.find(control);
    return it == indices_.end() ? -1 : it->second;
}

void TextControls::SetText(Control control, const std::string &text) {
    texts_[control] = text;
}

void TextControls::ShowErrorMessageBox(const std::string &message) {
    reports.push_back({message, ""});
}

void TextControls::ShowErrorDialog(const std::string &sentence) {
    if (reports.empty() || !reports.back().sentence.empty()) {
        reports.push_back({"", sentence});
    } else {
        reports.back().sentence = sentence;
    }
}

void TextControls::SetItemIndex(Control control, int index) {
    indices_[control] = index;
    texts_[control] = ItemText(control, index);
}

void TextControls::LoadPreset(int mediaType) {
    SetItemIndex(Control::TypeBox, mediaType);
    if (mediaType < 0 || mediaType >= static_cast<int>(kMediaPresets.size())) {
        return;
    }
    const MediaPreset &preset = kMediaPresets[mediaType];
    texts_[Control::DurationEdit] = preset.duration;
    texts_[Control::AudioBox] = preset.audio;
    texts_[Control::NumTracksEdit] = preset.tracks;
    SetItemIndex(Control::SizeBox, preset.sizeUnit);
    texts_[Control::SizeEdit] = preset.size;
    texts_[Control::NumDisksEdit] = preset.discs;
    SetItemIndex(Control::BitsPerKiloBox, preset.bitsPerKilobit);
    texts_[Control::FreeSpaceEdit] = preset.freeSpace;
}

}  // namespace calc
