#pragma once
// What a DVD player shows of a DVD-Video image: where the disc starts, its menus and their
// buttons, its titles with chapters and running times, each title set's picture shape and
// streams, and where pressing the first button (or doing nothing, on a disc without a menu)
// leads. Read with libdvdread and libdvdnav, the libraries players use, which are loaded when
// an image is first read.
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "text/Message.h"

namespace disc {

enum class Shape {
    Standard,  // 4:3
    Wide,      // 16:9
    Other,     // a value DVD-Video does not define
};

struct AudioTrack {
    std::string language;  // two letters ("en"); empty when the disc does not say
    std::string codec;     // "ac3", "mpeg", "lpcm", "dts", or "other"
    int channels = 0;
};

struct Subpicture {
    std::string language;  // two letters; empty when the disc does not say
    bool forced = false;   // marked as forced captions
};

struct TitleSet {
    int number = 0;  // 1-based, as the disc's files are numbered
    Shape shape = Shape::Standard;
    // On a 4:3 television a 16:9 picture may be letterboxed, panned and scanned, or both.
    bool letterbox = false;
    bool panScan = false;
    std::vector<AudioTrack> audio;
    std::vector<Subpicture> subpictures;
};

struct Title {
    int number = 0;    // 1-based, as a player's title search numbers them
    int titleSet = 0;  // TitleSet::number
    int chapters = 0;
    std::chrono::milliseconds length{0};
};

// How following the disc ended.
enum class Ending {
    Menu,        // back in a menu
    Stop,        // the player stopped
    Unfinished,  // still going when the reading's bound was reached
};

struct DvdInfo {
    std::string name;           // the image's file name, for sentences
    bool startsInMenu = false;  // first play lands in a menu
    int firstMenuButtons = 0;   // the buttons of that menu
    // The buttons of each menu page (a menu with at least one button): the disc's own menus,
    // then each title set's.
    std::vector<int> menuPages;
    std::vector<Title> titles;
    std::vector<TitleSet> titleSets;
    // The titles entered, in order, after pressing the first button of the menu first play
    // lands in, or from first play on a disc that starts in no menu; and where that ended.
    std::vector<int> firstButtonPlays;
    Ending ending = Ending::Unfinished;
};

class DvdError : public std::runtime_error {
  public:
    explicit DvdError(text::Message sentence)
        : std::runtime_error(sentence.English()), m_sentence(std::move(sentence)) {}
    const text::Message &Sentence() const { return m_sentence; }

  private:
    text::Message m_sentence;
};

// Reads the image at path (a regular file or a folder holding VIDEO_TS). Throws DvdError.
DvdInfo ReadDvd(const std::string &path);

// True when the first button plays every title in order and then comes back to the menu: a
// "Play all" button.
bool HasPlayAll(const DvdInfo &info);

// One line of what a player shows: "disc-1.iso: menu with Play all and 3 titles; 3 titles,
// 9 chapters; audio en, de".
text::Message Summary(const DvdInfo &info);

}  // namespace disc
