// rangesum on a terminal, where the standard output is line buffered: a text that ends without
// a newline must still be readable as soon as it is written, not only when the next prompt
// flushes it.

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

#include "RunProgram.h"

namespace {

using Clock = std::chrono::steady_clock;

// rangesum started on the slave side of a new pseudo-terminal, without echo.
class TerminalSession {
  public:
    TerminalSession() {
        termios settings{};
        cfmakeraw(&settings);
        settings.c_lflag |= ICANON;  // lines, as typed on a terminal, but no echo
        settings.c_iflag |= ICRNL;
        settings.c_oflag |= OPOST;
        m_pid = forkpty(&m_master, nullptr, &settings, nullptr);
        if (m_pid == 0) {
            execl(RangesumProgram(), RangesumProgram(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    ~TerminalSession() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_master >= 0) {
            close(m_master);
        }
    }
    TerminalSession(const TerminalSession &) = delete;
    TerminalSession &operator=(const TerminalSession &) = delete;

    bool Started() const { return m_pid > 0; }

    void Type(std::string_view text) {
        while (!text.empty()) {
            const ssize_t n = write(m_master, text.data(), text.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            ASSERT_GT(n, 0);
            text.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // Reads what the program writes, one read at a time, until `text` has arrived; returns
    // whether it did within the bound. `seenAlone` is set when `alone` was readable while
    // `before` was not yet written.
    bool ReadUntil(std::string_view text, std::string_view alone = {}, std::string_view before = {},
                   bool *seenAlone = nullptr) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (m_output.find(text, m_consumed) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd pending{m_master, POLLIN, 0};
            if (poll(&pending, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            m_output.append(buffer, static_cast<std::size_t>(n));
            if (seenAlone != nullptr && !alone.empty() &&
                m_output.find(alone, m_consumed) != std::string::npos &&
                m_output.find(before, m_consumed) == std::string::npos) {
                *seenAlone = true;
            }
        }
        m_consumed = m_output.find(text, m_consumed) + text.size();
        return true;
    }

    const std::string &Output() const { return m_output; }

  private:
    int m_master = -1;
    pid_t m_pid = -1;
    std::string m_output;
    std::size_t m_consumed = 0;
};

TEST(RangesumTerminalTest, ReturningIsReadableBeforeThePauseEnds) {
    TerminalSession session;
    ASSERT_TRUE(session.Started());
    constexpr std::string_view kMenuEnd = " Press 2 and enter to return. ";
    constexpr std::string_view kInfoEnd = "we won't go there :) ";
    constexpr std::string_view kReturning = "...Returning...";
    constexpr std::string_view kPrompt = "Enter two numbers";

    // The pause is a count, not a time; seen alone in at least one of several rounds shows the
    // text was written at once (unflushed, it only ever arrives together with the prompt).
    bool seenAlone = false;
    ASSERT_TRUE(session.ReadUntil("First: "));
    for (int round = 0; round < 5 && !seenAlone; ++round) {
        session.Type("1 10\n");
        ASSERT_TRUE(session.ReadUntil(kMenuEnd)) << Printable(session.Output());
        session.Type("1\n");
        ASSERT_TRUE(session.ReadUntil(kInfoEnd)) << Printable(session.Output());
        session.Type("\n");
        ASSERT_TRUE(session.ReadUntil(kPrompt, kReturning, kPrompt, &seenAlone))
            << Printable(session.Output());
        ASSERT_TRUE(session.ReadUntil("First: "));
    }
    EXPECT_TRUE(seenAlone) << Printable(session.Output());
}

}  // namespace
