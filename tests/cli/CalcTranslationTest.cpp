// discplan-calc in the user's language, as a whole program: the plain lines, the help and
// standard error are translated; JSON, read by scripts, stays English; C, POSIX and English
// give the English texts byte for byte.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Programs.h"

namespace {

struct Output {
    std::string out;
    std::string err;
};

// The program with nothing of the caller's environment but the language settings given.
Output RunCalc(const std::string &environment, const std::string &args) {
    testsupport::RunOptions options;
    options.clearEnvironment = true;
    options.environment = testsupport::Settings(environment);
    std::vector<std::string> arguments = testsupport::Words(args);
    arguments.insert(arguments.begin(), DISCPLAN_CALC_EXE);
    const testsupport::Ran ran = testsupport::RunProgram(arguments, options);
    return {ran.out, ran.err};
}

// A file that exists on every machine that runs the tests: the program itself.
const std::string kExisting = std::string("'") + DISCPLAN_CALC_EXE + "'";

const std::vector<std::string> kArgs = {
    "--help",
    "--source /nonexistent/film.mkv",
    "--source /nonexistent/film.mkv --json",
    "--media DVD --duration 120 --check-fit " + kExisting,
    "--media DivX --discs 1 --size 1 --unit MB --check-fit " + kExisting,
    "--media DVD --duration 120 --check-fit " + kExisting + " --json",
    "--media DVD --duration 120 --check-fit /nonexistent/a.mpg",
    "--media DVD --duration 120 --ffmpeg",
    "--media DVD --duration 120 --ffmpeg --tv secam",
    "--media DVD --duration 120",
    "--media SVCD --explain",
    "--media DVD --duration abc",
    "--media DVD --tracks 99999999999",
    "--media Blu-ray",
    "--solve discs --bitrate 9000 --duration 600",
    "--media DVD --duration 120 --json",
    "--media DVD --duration abc --json",
};

// Without any language setting the program is English; these settings must change nothing.
TEST(CalcTranslation, CPosixAndEnglishAreTheEnglishTextsByteForByte) {
    for (const std::string &args : kArgs) {
        const Output english = RunCalc("", args);
        EXPECT_FALSE(english.out.empty() && english.err.empty()) << args;
        for (const char *environment :
             {"LANG=C", "LANG=POSIX", "LANG=C.UTF-8", "LC_ALL=C LANG=de_DE.UTF-8",
              "LANG=C LANGUAGE=de", "LANG=en_US.UTF-8", "LANG=en_GB.UTF-8 LANGUAGE=en:de",
              "LANG=pt_PT.UTF-8"}) {
            const Output output = RunCalc(environment, args);
            EXPECT_EQ(output.out, english.out) << environment << " " << args;
            // Standard error, for a person, speaks the language: a warning there or none.
            EXPECT_EQ(output.err.empty(), english.err.empty()) << environment << " " << args;
        }
    }
}

struct TranslatedCase {
    const char *environment;
    const char *args;
    const char *out;  // a line of standard output
    const char *err;  // a line of standard error
};

class CalcTranslationCase : public ::testing::TestWithParam<TranslatedCase> {};

TEST_P(CalcTranslationCase, SpeaksTheLanguage) {
    const TranslatedCase &c = GetParam();
    const Output output = RunCalc(c.environment, c.args);
    EXPECT_NE(output.out.find(c.out), std::string::npos) << output.out;
    EXPECT_NE(output.err.find(c.err), std::string::npos) << output.err;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CalcTranslationCase,
    ::testing::Values(
        TranslatedCase{"LANG=de_DE.UTF-8", "--media DVD --duration 120",
                       "\nNötige Bitrate: 4853 Kilobit/Sekunde.\nNötige Bitrate: 4853887 "
                       "Bit/Sekunde.\nAudiogröße = 201600 KB (196 MB)\n",
                       ""},
        TranslatedCase{"LANG=de_DE.UTF-8", "--help",
                       "\n  --duration TEXT             Laufzeit in Minuten\n", ""},
        TranslatedCase{"LANG=de_DE.UTF-8", "--media DVD --duration abc",
                       "MPEG/Authoring-Overhead: 92 MB\n",
                       "„abc“ ist keine gültige Kommazahl.\nBitrate kann nicht berechnet werden.\n"
                       "discplan-calc: --duration: „abc“ ist keine gültige Kommazahl.\n"},
        TranslatedCase{
            "LANG=C LC_MESSAGES=fr_FR.UTF-8", "--media Blu-ray", "",
            "discplan-calc: type de support\u00a0: valeur inconnue «\u00a0Blu-ray\u00a0» (voir "
            "discplan-calc --help)\n"},
        TranslatedCase{"LANG=de_DE.UTF-8 LANGUAGE=ru:de", "--media SVCD",
                       "Общий размер ISO = 10 МБ\n", ""},
        TranslatedCase{"LC_ALL=pt_BR.UTF-8", "--solve discs --bitrate 9000 --duration 600",
                       "Menor número de discos: 10\n", ""},
        TranslatedCase{"LANG=pl_PL.UTF-8", "--media DVD --tracks 99999999999", "",
                       "discplan-calc: --tracks: „99999999999” nie jest poprawną liczbą "
                       "całkowitą.\n"},
        // JSON stays English for scripts; standard error speaks the language.
        TranslatedCase{"LANG=de_DE.UTF-8", "--media DVD --duration abc --json",
                       "\"message\": \"'abc' is not a valid floating point value.\"",
                       "discplan-calc: --duration: „abc“ ist keine gültige Kommazahl.\n"},
        TranslatedCase{"LANG=nl_NL.UTF-8", "--media DVD --duration 120 --json",
                       "\"AudioFileSizeLbl\": \"Audio size = 201600 KB (196 MB)\"", ""},
        TranslatedCase{"LANG=it_IT.UTF-8", "--media DVD --json --solve discs", "",
                       "discplan-calc: --solve richiede --bitrate KBPS (vedere discplan-calc "
                       "--help)\n"}),
    [](const auto &info) { return std::to_string(info.index); });

#ifdef DISCPLAN_HAVE_MEDIA
constexpr const char *kMissingSource =
    "discplan-calc: --source: \"/nonexistent/film.mkv\" existiert nicht.\n";
constexpr const char *kMissingSourceJson = "\"/nonexistent/film.mkv\\\" does not exist.\"";
#else
constexpr const char *kMissingSource =
    "discplan-calc: --source: diese Version von discplan-calc kann keine Videodateien lesen";
constexpr const char *kMissingSourceJson = "this build of discplan-calc cannot read video files";
#endif

// --source, --check-fit and --ffmpeg: the sentences for a person speak the language, JSON stays
// English.
INSTANTIATE_TEST_SUITE_P(
    HandOffs, CalcTranslationCase,
    ::testing::Values(
        TranslatedCase{"LANG=de_DE.UTF-8", "--source /nonexistent/film.mkv", "", kMissingSource},
        TranslatedCase{"LANG=de_DE.UTF-8", "--source /nonexistent/film.mkv --json",
                       kMissingSourceJson, kMissingSource},
        TranslatedCase{"LANG=de_DE.UTF-8",
                       "--media DVD --duration 120 --check-fit '" DISCPLAN_CALC_EXE "'",
                       "Disc 1 von 1: ", ""},
        TranslatedCase{"LANG=de_DE.UTF-8",
                       "--media DVD --duration 120 --check-fit '" DISCPLAN_CALC_EXE "'",
                       "\nDie Dateien passen: sie belegen ", ""},
        // A 1 KB disc: the program file is larger even where it is the emulator's small script.
        TranslatedCase{"LANG=de_DE.UTF-8",
                       "--media DivX --discs 1 --size 1 --unit KB --check-fit "
                       "'" DISCPLAN_CALC_EXE "'",
                       "Die Dateien passen nicht: keine Disc hat Platz für „",
                       "discplan-calc: --check-fit: Die Dateien passen nicht: keine Disc hat "
                       "Platz für „"},
        TranslatedCase{"LANG=de_DE.UTF-8",
                       "--media DVD --duration 120 --check-fit '" DISCPLAN_CALC_EXE "' --json",
                       "\"fits\": true", ""},
        TranslatedCase{"LANG=de_DE.UTF-8",
                       "--media DVD --duration 120 --check-fit /nonexistent/a.mpg", "",
                       "discplan-calc: --check-fit: „/nonexistent/a.mpg“ existiert nicht.\n"},
        TranslatedCase{"LANG=fr_FR.UTF-8", "--media DVD --duration 120 --ffmpeg --tv secam", "",
                       "discplan-calc: --tv accepte pal ou ntsc, pas «\u00a0secam\u00a0» (voir "
                       "discplan-calc --help)\n"},
        TranslatedCase{"LANG=ru_RU.UTF-8",
                       "--media DVD --duration 120 --check-fit '" DISCPLAN_CALC_EXE "'",
                       "Диск 1 из 1: файлы ", ""}),
    [](const auto &info) { return "HandOff" + std::to_string(info.index); });

// --explain's steps and --check-fit's sizes speak the language, with its units, and a number
// takes the form the language gives it: Polish has three.
INSTANTIATE_TEST_SUITE_P(
    StepsAndPlurals, CalcTranslationCase,
    ::testing::Values(
        TranslatedCase{"LANG=de_DE.UTF-8", "--media SVCD --explain",
                       "\nSchritte:\n  Discs: 2 Discs\n", ""},
        TranslatedCase{"LANG=pl_PL.UTF-8", "--discs 1 --explain", "\n  płyty: 1 płyta\n", ""},
        TranslatedCase{"LANG=pl_PL.UTF-8", "--discs 2 --explain", "\n  płyty: 2 płyty\n", ""},
        TranslatedCase{"LANG=pl_PL.UTF-8", "--discs 5 --explain", "\n  płyty: 5 płyt\n", ""},
        TranslatedCase{"LANG=ru_RU.UTF-8", "--discs 22 --explain", "\n  диски: 22 диска\n", ""},
        TranslatedCase{"LANG=fr_FR.UTF-8",
                       "--media DVD --duration 120 --check-fit '" DISCPLAN_CALC_EXE "'",
                       " Mo pour le système de fichiers", ""}),
    [](const auto &info) { return "Steps" + std::to_string(info.index); });

// How many columns a UTF-8 line takes on a terminal: one per character.
std::size_t Columns(const std::string &line) {
    std::size_t columns = 0;
    for (const char c : line) {
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return columns;
}

// The help fits a terminal of 80 columns in every language: no line reaches the last column,
// where a terminal would wrap it back to column 0, and in the option table a description goes
// on under its own column, whether it starts beside its option or, for a wide one, below it.
TEST(CalcTranslation, HelpFitsEightyColumnsInEveryLanguage) {
    constexpr std::size_t kWidth = 79;
    constexpr std::size_t kColumn = 30;
    for (const char *environment :
         {"LANG=C", "LANG=de_DE.UTF-8", "LANG=es_ES.UTF-8", "LANG=fr_FR.UTF-8", "LANG=it_IT.UTF-8",
          "LANG=nl_NL.UTF-8", "LANG=pl_PL.UTF-8", "LANG=pt_BR.UTF-8", "LANG=ru_RU.UTF-8"}) {
        const Output output = RunCalc(environment, "--help");
        ASSERT_NE(output.out.find("\n  --media "), std::string::npos) << environment;
        std::istringstream lines(output.out);
        bool inTable = false;
        bool awaitingDescription = false;
        int options = 0;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(Columns(line), kWidth) << environment << ": " << line;
            if (line.rfind("  -", 0) == 0) {
                inTable = true;
                ++options;
                // The names and their argument end where two spaces start.
                const std::size_t gap = line.find("  ", 2);
                if (gap == std::string::npos) {
                    awaitingDescription = true;  // a wide option: its description is below
                } else {
                    EXPECT_EQ(Columns(line.substr(0, line.find_first_not_of(' ', gap))), kColumn)
                        << environment << ": " << line;
                    awaitingDescription = false;
                }
            } else if (inTable && !line.empty()) {
                // A continuation line starts exactly at the description column.
                EXPECT_EQ(line.find_first_not_of(' '), kColumn) << environment << ": " << line;
                awaitingDescription = false;
            } else {
                EXPECT_FALSE(awaitingDescription) << environment << ": an option has no text";
                inTable = false;
            }
        }
        EXPECT_GT(options, 20) << environment;
    }
}

// Each language's own words and unit symbols: one term for each thing, as its glossary keeps it.
INSTANTIATE_TEST_SUITE_P(
    Wording, CalcTranslationCase,
    ::testing::Values(
        TranslatedCase{"LANG=pl_PL.UTF-8", "--media DVD --duration 120",
                       "\nWymagany bitrate to 4853 kbit/s.\nWymagany bitrate to 4853887 bit/s.\n",
                       ""},
        TranslatedCase{"LANG=ru_RU.UTF-8", "--media DVD --duration 120",
                       "Служебные данные MPEG/авторинга: 92 МБ\nНужен битрейт 4853 кбит/с.\n", ""},
        TranslatedCase{"LANG=fr_FR.UTF-8", "--help",
                       "Utilisation\u00a0: discplan-calc [OPTION]...\n", ""},
        TranslatedCase{"LANG=es_ES.UTF-8", "--help", " la forma --name=TEXT,", ""},
        TranslatedCase{"LANG=de_DE.UTF-8", "--solve discs --bitrate 9000 --duration 600",
                       "Geringste Anzahl Discs: 10\n", ""}),
    [](const auto &info) { return "Wording" + std::to_string(info.index); });

// The two commands go straight to a shell: no language may change a byte of them.
TEST(CalcTranslation, FfmpegCommandsAreTheSameInEveryLanguage) {
    for (const std::string args :
         {"--media DVD --duration 120 --ffmpeg", "--media SVCD --tracks 2 --ffmpeg --tv ntsc",
          "--media DivX --duration 90 --ffmpeg --output film.avi --overwrite",
          "--media DVD --duration 120 --ffmpeg --json"}) {
        const Output english = RunCalc("LANG=C", args);
        ASSERT_NE(english.out.find("-nostdin"), std::string::npos) << english.out;
        for (const char *environment :
             {"LANG=de_DE.UTF-8", "LANG=fr_FR.UTF-8", "LANG=es_ES.UTF-8", "LANG=it_IT.UTF-8",
              "LANG=pt_BR.UTF-8", "LANG=pl_PL.UTF-8", "LANG=nl_NL.UTF-8", "LANG=ru_RU.UTF-8"}) {
            const Output output = RunCalc(environment, args);
            EXPECT_EQ(output.out, english.out) << environment << " " << args;
            // Standard error, for a person, speaks the language: a warning there or none.
            EXPECT_EQ(output.err.empty(), english.err.empty()) << environment << " " << args;
        }
    }
}

// A --make that fails ends standard output with one result object for scripts, in English in
// every language, while standard error speaks the user's.
#ifdef DISCPLAN_HAVE_MEDIA
// (A build without libavformat says another sentence, tested with the missing reader.)
TEST(CalcTranslation, MakeJsonFailureIsEnglishOnStandardOutput) {
    const std::string args = "--make /nonexistent/discs --source /nonexistent/film.mkv --json";
    const Output english = RunCalc("LANG=C", args);
    EXPECT_EQ(
        english.out,
        "{\"event\":\"result\",\"ok\":false,\"error\":\"--source: \\\"/nonexistent/film.mkv\\\" "
        "does not exist.\"}\n");
    EXPECT_EQ(english.err, "discplan-calc: --source: \"/nonexistent/film.mkv\" does not exist.\n");
    const Output german = RunCalc("LANGUAGE=de LANG=de_DE.UTF-8", args);
    EXPECT_EQ(german.out, english.out);
    EXPECT_NE(german.err, english.err);
    EXPECT_NE(german.err.find("/nonexistent/film.mkv"), std::string::npos) << german.err;
}
#endif

}  // namespace
