#pragma once
// A DVD viewer for the encode tests: libdvdnav driven as a person with a remote drives a player.
// It reads every block as a player does (no skipping), with a bound on blocks so that a disc
// whose commands loop fails a test instead of hanging it.

#include <string>
#include <vector>

struct dvdnav_s;

namespace encodetest {

enum class Landing {
    Menu,   // a menu with buttons is showing
    Stop,   // the player stopped
    Bound,  // the bound on blocks was reached first
};

// What a stretch of playing showed.
struct Played {
    std::vector<int> titles;         // each title entered, in order
    std::vector<std::string> audio;  // the language of the active audio stream in each
    std::vector<std::string> spu;    // the language of the active subpicture stream in each
    Landing landing = Landing::Bound;
};

class DvdViewer {
  public:
    // Opens an image; throws std::runtime_error when libdvdnav cannot.
    explicit DvdViewer(const std::string &image);
    ~DvdViewer();
    DvdViewer(const DvdViewer &) = delete;
    DvdViewer &operator=(const DvdViewer &) = delete;

    // The player's language settings ("de"); before FirstPlay, as a player's set-up menu.
    void PreferAudio(const std::string &language);
    void PreferSubtitles(const std::string &language);

    // Plays from the start until a menu shows, the player stops or `maxBlocks` are read.
    Played FirstPlay(long maxBlocks = 20'000);
    // Selects and presses a button of the menu showing, then plays on as FirstPlay does.
    Played Activate(int button, long maxBlocks = 20'000);

    bool InMenu() const { return m_buttons > 0; }
    int Buttons() const { return m_buttons; }
    int Highlighted() const;
    // The remote's arrows on the menu showing.
    void Up();
    void Down();
    void Left();
    void Right();

  private:
    Played PlayOn(long maxBlocks);
    void Entered(Played &played);

    dvdnav_s *m_nav = nullptr;
    int m_buttons = 0;  // of the menu showing; 0 outside menus
    int m_current = 0;  // the title playing; 0 outside titles
};

// Copies a title's picture and sound as a player reads them (the title's cells, in order,
// through libdvdread) into an MPEG program stream at `out`; returns the blocks copied.
long PullTitle(const std::string &image, int title, const std::string &out);

}  // namespace encodetest
